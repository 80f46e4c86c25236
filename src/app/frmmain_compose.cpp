// The window's side of the compose panel, so that what the user typed is
// what is sent, to whom they meant:
//  - the queue commands resolve a name still being typed before they read
//    the number fields (a menu command or shortcut does not take the focus
//    away from Names, so its focus-out has not run yet);
//  - the keyboard: the desktop's quit shortcut ends the program as File >
//    Exit does, and the queue and send commands have shortcuts of their own;
//  - Insert Text File, which appends a file to the message up to the limit.
#include "app/frmmain.h"

#include "app/composepanel.h"
#include "ui/showmessage.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QKeySequence>
#include <QLineEdit>

void frmMain::setupCompose()
{
    // Ctrl+Q on every desktop, also where the platform names no quit key.
    QList<QKeySequence> quit = QKeySequence::keyBindings(QKeySequence::Quit);
    quit.removeAll(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit.prepend(QKeySequence(Qt::CTRL | Qt::Key_Q));
    mnuExit->setShortcuts(quit);
    // Ctrl+Enter finishes a message, as in mail and chat programs; the
    // message box itself refuses line breaks, so the keys are free.
    mnuQueue->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return),
                            QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    mnuSend->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Return),
                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Enter)});
    for (QAction *a : {mnuExit, mnuQueue, mnuSend})
        a->setShortcutContext(Qt::WindowShortcut);

    // Line edits and combo boxes draw their focus; the message box and the
    // lists (an empty list has no item to draw a focus rectangle on) get a
    // frame in the highlight colour while they hold it.
    for (QWidget *area : std::initializer_list<QWidget *>{txtMessage, txtMessageQueue, MessageQueue, lstGroup}) {
        const QString type = QString::fromLatin1(area->metaObject()->className());
        const QString id = type + u'#' + area->objectName();
        area->setStyleSheet(QStringLiteral("%1 { border: 1px solid palette(mid); }"
                                           " %1:focus { border: 2px solid palette(highlight); }")
                                .arg(id));
    }

    // Connected before the queue commands themselves, so this runs first.
    for (QAction *command : {mnuQueue, mnuSend, mnuSendSingle})
        connect(command, &QAction::triggered, m_compose, &ComposePanel::resolveTypedName);
}

void frmMain::insertTextFile()
{
    const QString path = insertFileChooser ? insertFileChooser(this, m_state.folder.root) : QString();
    if (path.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QApplication::restoreOverrideCursor();
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    const int limit = m_state.MaxMessageLength;
    const bool truncated = m_compose->appendFileText(bytes);
    QApplication::restoreOverrideCursor();
    if (truncated)
        ShowMessage(QStringLiteral("Too many characters for the selected Pager Network. File truncated to ")
                        + QString::number(limit),
                    MsgStyle::Information);
}
