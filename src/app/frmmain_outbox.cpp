// The main window's side of the sent-messages browser: View > Sent Messages
// (and toolbar icon 3) opens frmFolders, and Send Again from its viewer
// comes back here to be queued like a message typed into the compose panel.
#include "app/frmmain.h"

#include "outbox/frmfolders.h"
#include "outbox/outboxrecord.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>

void frmMain::setupOutbox()
{
    mnuLog->setEnabled(true);
    connect(mnuLog, &QAction::triggered, this, &frmMain::mnuLog_Click);
}

void frmMain::mnuLog_Click()
{
    // The hourglass while the browser is built, not while the user works
    // in it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    frmFolders browser(m_state.folder.pager(),
                       [this](const Outbox::ResendFields &f) { resendRecord(f); }, this);
    QApplication::restoreOverrideCursor();
    browser.exec();
}

void frmMain::resendRecord(const Outbox::ResendFields &fields)
{
    setRecipient(fields.countryCode, fields.areaCode, fields.number);
    setMessageText(fields.message);
    {
        // The recipient is the record's, not a directory entry's.
        const QSignalBlocker block(Names);
        Names->setCurrentIndex(-1);
        Names->setEditText(QStringLiteral("Names"));
    }
    // The centre of that name (the last one when several share it). A name
    // that matches no centre selects none, so the queue's own check stops
    // it rather than sending it through whichever centre was chosen before.
    int centre = -1;
    for (int k = 0; k < Services->count(); ++k) {
        if (Services->itemText(k) == fields.centre)
            centre = k;
    }
    Services->setCurrentIndex(centre);
    RemoteQueue();
}
