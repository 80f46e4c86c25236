// The Help menu: the guide, What's This, the support addresses, the
// disclaimer and About.
#include "app/frmmain.h"

#include "app/frmsplash.h"
#include "app/helpwindow.h"
#include "ui/externallink.h"
#include "ui/showmessage.h"

#include <QAction>
#include <QUrl>
#include <QWhatsThis>

// Help > Contents (F1 through QKeySequence::HelpContents) and Help > Search share showHelp and
// differ only in the flag, so both open the same guide window.
void frmMain::setupHelpCommands()
{
    mnuContents->setShortcut(QKeySequence::HelpContents);
    connect(mnuContents, &QAction::triggered, this, [this] { showHelp(false); });
    connect(mnuSearch, &QAction::triggered, this, [this] { showHelp(true); });
    mnuWhatsThis->setShortcut(QKeySequence::WhatsThis);
    // Qt's What's This mode makes the next click on a widget show that widget's setWhatsThis text,
    // such as the group list's, instead of acting on it.
    connect(mnuWhatsThis, &QAction::triggered, this, [] { QWhatsThis::enterWhatsThisMode(); });
    connect(mnuSupportEmail, &QAction::triggered, this,
            [] { ExternalLink::open(QUrl(QString::fromLatin1(ExternalLink::kSupportMail))); });
    connect(mnuSupportInternet, &QAction::triggered, this,
            [] { ExternalLink::open(QUrl(QString::fromLatin1(ExternalLink::kSupportWeb))); });
    connect(mnuReadme, &QAction::triggered, this, &frmMain::showReadme);
    // About reuses the splash window, shown modally; being a local, it is destroyed when the
    // lambda returns.
    connect(mnuAbout, &QAction::triggered, this, [this] {
        frmSplash about(this);
        about.exec();
    });
}

void frmMain::showReadme()
{
    // A blank line between paragraphs: the five paragraphs are joined with four separators.
    const QString sep = QStringLiteral("\r\n\r\n");
    const QStringList paragraphs = {
        QStringLiteral("This software is provided as-is and no warranty of any kind (including, but not "
                       "limited to, warranty for a particular purpose) is expressed or implied"),
        QStringLiteral("The author will not be liable for any damage, data loss etc. caused by this program"),
        QStringLiteral("This software controls external calling devices such as modems.  No liability is "
                       "admitted for any failure to set up or clear such calls"),
        QStringLiteral("Automatic repeat call attempts are made by this software.  The user is liable for "
                       "all call costs generated through the use of this software"),
        QStringLiteral("Please remember that calls to access many cellular network paging services are "
                       "charged at higher rates than standard telephone calls"),
    };
    ShowMessage(paragraphs.join(sep), MsgStyle::Information, QStringLiteral("Disclaimer"));
}

void frmMain::showHelp(bool search)
{
    // Looking only among frmMain's direct children finds a HelpWindow created earlier with this
    // parent, so a second trigger reuses it rather than opening another.
    HelpWindow *help = findChild<HelpWindow *>(QString(), Qt::FindDirectChildrenOnly);
    if (!help)
        help = new HelpWindow(this);
    // Search passes an empty string, so no query is filled in for the user.
    if (search)
        help->showSearch(QString());
    else
        help->showContents();
}
