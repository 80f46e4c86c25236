// The queue commands of the main window: queuing from the compose panel, by
// directory name and for a group member, the send commands and the
// hand-over of the queue to a send run, saving and restoring queue.dat, the
// queue list with its pop-up menu, and the debug window's lifetime.
//
// What the commands do to the queue (numbering, the move into the SendList,
// queue.dat, outbox records) is the QueueService's; this file reads the
// compose panel, asks the user, and shows the service's events in the queue
// list and on the status line.
#include "app/frmmain.h"

#include "diagnostics/debugpanes.h"
#include "diagnostics/frmdebug.h"
#include "platform/clock.h"
#include "platform/datalocation.h"
#include "queue/queueservice.h"
#include "store/datafiles.h"
#include "queue/textprep.h"
#include "ui/progressbar.h"
#include "ui/showmessage.h"
#include "ui/waitcursor.h"
#include "ui/keyboardmenu.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>

namespace {
const QString kNoMoreMessages = QStringLiteral("There are no more messages in the queue  ");
const QString kWaitingToSend = QStringLiteral("Waiting to Send  ");
}

void frmMain::setupQueueCommands()
{
    if (!m_debugPanes)
        m_debugPanes = new DebugPanes(this);
    // Created now and kept hidden: the log is kept whether it is shown or
    // not, and as a child window of the main window it stays above it.
    m_frmDebug = new frmDebug(m_debugPanes, this);
    m_frmDebug->hide();
    // Debug > Show: the log window, without blocking the main window.
    connect(mnuShow, &QAction::triggered, this, [this] {
        m_frmDebug->show();
        m_frmDebug->raise();
        m_frmDebug->activateWindow();
    });

    // Only the single-message send arms the restore check: running from
    // start-up, it would pour queue.dat back into the queue at the end of
    // the first ordinary send run, duplicating messages already queued.
    timCheckSingleMessageSent->stop();

    connect(mnuQueue, &QAction::triggered, this, &frmMain::mnuQueue_Click);
    connect(mnuSend, &QAction::triggered, this, &frmMain::mnuSend_Click);
    connect(mnuSendSingle, &QAction::triggered, this, &frmMain::mnuSendSingle_Click);
    connect(mnuViewQueue, &QAction::triggered, this, &frmMain::mnuViewQueue_Click);
    connect(mnuEdit, &QAction::triggered, this, &frmMain::editSelectedQueueEntry);
    connect(mnuRemove, &QAction::triggered, this, &frmMain::mnuRemove_Click);
    connect(mnuClear, &QAction::triggered, this, &frmMain::mnuClear_Click);

    connect(MessageQueue, &QListWidget::currentRowChanged, this, &frmMain::MessageQueue_Click);
    connect(MessageQueue, &QListWidget::itemClicked, this,
            [this] { MessageQueue_Click(); });
    connect(MessageQueue, &QListWidget::itemDoubleClicked, this,
            [this] { editSelectedQueueEntry(); });
    MessageQueue->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(MessageQueue, &QWidget::customContextMenuRequested, this,
            &frmMain::MessageQueue_PopUp);
    menuFromKeyboard(MessageQueue);

    connect(m_queue, &QueueService::queued, this, [this](const QueueEntry &entry) {
        MessageQueue->addItem(QueueTable::lineText(entry));
        MessageQueue->setCurrentRow(MessageQueue->count() - 1);
        txtMessageQueue->setPlainText(entry.Message);
        setQueueCountText(m_queue->count());
    });
    connect(m_queue, &QueueService::statusChanged, this, &frmMain::showStatus);
    connect(m_queue, &QueueService::recordWritten, this,
            [this](const QString &, const QueueEntry &, const Outbox::WriteResult &r) {
                if (!r.ok)
                    showStatus(r.error);
            });
    connect(m_queue, &QueueService::entriesLeftQueue, this, [this](int count) {
        for (int i = 0; i < count && MessageQueue->count() > 0; ++i)
            delete MessageQueue->takeItem(0);
        txtMessageQueue->clear();
    });
    connect(m_queue, &QueueService::queueReplaced, this, &frmMain::showQueueList);

    connect(timCheckSingleMessageSent, &QTimer::timeout, this,
            &frmMain::timCheckSingleMessageSent_Timer);
}

void frmMain::unloadDebugWindow()
{
    if (m_frmDebug) {
        m_frmDebug->close();
        delete m_frmDebug;
        m_frmDebug = nullptr;
    }
}

// ---------------------------------------------------------------- queuing

void frmMain::setQueueCountText(int count)
{
    showStatus(QueueTable::countText(count));
}

bool frmMain::composeChecksPass()
{
    struct Check {
        bool failed;
        QString prompt;
        QWidget *focus;
        MsgStyle style;
    };
    const QString text = txtMessage->toPlainText();
    // Characters the line cannot carry would reach the pager as "?".
    const QString uncarried = uncarriedRefusal(text);
    const Check checks[] = {
        {text.isEmpty(), QStringLiteral("Please Enter Some Text For Your Message"), txtMessage,
         MsgStyle::Information},
        {!uncarried.isEmpty(), uncarried, txtMessage, MsgStyle::Exclamation},
        {Services->currentText().isEmpty(), QStringLiteral("Please Set Up Your Pager Network"),
         txtMessage, MsgStyle::Information},
        {txtCountryCode->text().isEmpty(), QStringLiteral("Please Enter A Country Code"),
         txtCountryCode, MsgStyle::Information},
        {txtAreaCode->text().isEmpty(), QStringLiteral("Please Enter A City Code"), txtAreaCode,
         MsgStyle::Information},
        {txtNumber->text().isEmpty(), QStringLiteral("Please Enter A Telephone Number"), txtNumber,
         MsgStyle::Information},
    };
    for (const Check &c : checks) {
        if (c.failed) {
            ShowMessage(c.prompt, c.style, QStringLiteral("Tellaro"));
            c.focus->setFocus();
            return false;
        }
    }
    return true;
}

void frmMain::showQueueList()
{
    const QVector<QueueEntry> &queue = m_state.queue.queue;
    MessageQueue->clear();
    for (int i = 1; i < queue.size(); ++i)
        MessageQueue->addItem(QueueTable::lineText(queue.at(i)));
    txtMessageQueue->clear();
}

void frmMain::mnuQueue_Click()
{
    queueComposedMessage();
}

bool frmMain::queueComposedMessage()
{
    if (!composeChecksPass())
        return false;
    WaitCursor wait;

    QueueEntry draft;
    draft.CountryCode = txtCountryCode->text();
    draft.AreaCode = txtAreaCode->text();
    draft.Number = txtNumber->text();
    draft.ServiceName = Services->currentText();
    draft.Message = txtMessage->toPlainText();
    if (!m_queue->queueMessage(draft))
        return false;
    txtMessage->clear();
    return true;
}

void frmMain::queueForName(QString &Name, NameQueueKind kind)
{
    const DirectoryEntry *found = m_queue->findRecipient(Name, txtMessage->toPlainText());
    if (!found)
        return;
    const DirectoryEntry person = *found;

    // Setting the centre box the way the window's own change does: the last
    // entry with that name is chosen, and typing goes on in the message.
    auto selectCentre = [this](const QString &name) {
        int chosen = -1;
        for (int c = 0; c < m_state.centres.size() && c < Services->count(); ++c) {
            if (m_state.centres.at(c).ProviderName == name)
                chosen = c;
        }
        if (chosen < 0)
            return false;
        Services->setCurrentIndex(chosen);
        txtMessage->setFocus();
        return true;
    };
    if (kind == NameQueueKind::Group && person.Service.isEmpty())
        selectCentre(m_state.settings.defaultCentre);
    else
        selectCentre(person.Service);

    txtCountryCode->setText(person.CountryCode);
    txtAreaCode->setText(person.AreaCode);
    txtNumber->setText(person.Number);
    const bool queued = queueComposedMessage();

    if (kind == NameQueueKind::Send && queued) {
        Clock::setInterval(timSendMessages, 4000);
        timSendMessages->start();
        showStatus(kWaitingToSend);
    }
}

void frmMain::QueueMessage(QString &Name)
{
    queueForName(Name, NameQueueKind::Send);
}

void frmMain::RemoteQueueName(QString &Name)
{
    queueForName(Name, NameQueueKind::Plain);
}

void frmMain::QueueGroupMessage(QString &Name)
{
    queueForName(Name, NameQueueKind::Group);
}

// ------------------------------------------------------------------ sending

void frmMain::resetComposeForSend()
{
    QString countryCode;
    if (GetLocationCodes(&countryCode))
        txtCountryCode->setText(countryCode);
    // No name and no group chosen: the boxes fall back to their "Names" and
    // "Group Names" captions.
    Names->setCurrentIndex(-1);
    if (Names->isEditable())
        Names->setEditText(QString());
    cmbGroupName->setCurrentIndex(-1);
    txtAreaCode->clear();
    txtNumber->clear();
    MessageQueue->clearSelection();
    MessageQueue->setCurrentRow(-1, QItemSelectionModel::Clear);
    txtMessageQueue->clear();
}

void frmMain::armSendTimer()
{
    Clock::setInterval(timSendMessages, 4000);
    timSendMessages->start();
    showStatus(kWaitingToSend);
}

void frmMain::mnuSend_Click()
{
    if (m_state.queue.count() == 0) {
        mnuQueue_Click();
        if (m_state.queue.count() == 0)
            return;
    }
    resetComposeForSend();
    armSendTimer();
}

void frmMain::mnuSendSingle_Click()
{
    // A second single send would save the emptied queue over queue.dat,
    // which holds the messages the first one set aside.
    if (m_queue->singleSendInProgress()) {
        ShowMessage(QStringLiteral("A single message is being sent. Please wait until it has "
                                   "gone before sending another one on its own."),
                    MsgStyle::Information);
        return;
    }
    if (!composeChecksPass())
        return;
    // The rest of the queue waits in queue.dat until this one has gone.
    if (!SaveQueue())
        return;
    m_queue->setQueueAside();
    mnuQueue_Click();
    if (m_state.queue.count() == 0)
        return;
    resetComposeForSend();
    armSendTimer();
    Clock::setInterval(timCheckSingleMessageSent, 4000);
    timCheckSingleMessageSent->start();
}

bool frmMain::MoveQueueToSendList()
{
    return m_queue->moveQueueToSendList();
}

// ------------------------------------------------------ saving and restoring

bool frmMain::SaveQueue(bool atShutDown)
{
    const auto what = atShutDown ? QueueService::Saving::AllUnsent : QueueService::Saving::Queue;
    if ((atShutDown ? m_queue->unsentCount() : m_queue->count()) == 0) {
        m_queue->saveQueue({}, what); // an empty queue leaves no queue.dat
        if (atShutDown)
            m_queue->stopKeepingUnsent();
        return true;
    }

    WaitCursor wait;
    showStatus(atShutDown ? QStringLiteral("Saving Message Queue ...")
                          : QStringLiteral("Saving Current Message Queue ..."));
    ProgressBar bar;
    bar.setParent(this);
    const QRect at = txtInfo->geometry();
    bar.Create(txtInfo->mapTo(this, QPoint(0, 0)).x(), txtInfo->mapTo(this, QPoint(0, 0)).y(),
               at.width(), at.height());
    // The new file replaces the old one only once it is whole: a failed
    // save leaves the previous queue.dat, and the queue stays in memory.
    const FileResult r =
        m_queue->saveQueue([&bar](int percent) { bar.SetProgBarPos(percent); }, what);
    bar.DestroyProgBar();
    // Only a queue.dat that holds everything may replace unsent.dat; after a
    // failed save the next start finds the messages there.
    if (r.ok() && atShutDown)
        m_queue->stopKeepingUnsent();
    if (!r.ok()) {
        showStatus(QStringLiteral("Message Queue not saved, the previous queue.dat is kept: ")
                   + r.message);
        return false;
    }
    showStatus(QString());
    if (!atShutDown) {
        MessageQueue->clear();
        txtMessageQueue->clear();
    }
    return true;
}

bool frmMain::ClearQueue()
{
    m_queue->clear();
    return true;
}

void frmMain::timCheckSingleMessageSent_Timer()
{
    if (!m_queue->runIsOver())
        return;
    timCheckSingleMessageSent->stop();
    if (QFile::exists(m_state.folder.queue()) || m_queue->hasQueueAside()) {
        showStatus(QStringLiteral("Restoring saved message queue  "));
        FileResult r;
        m_queue->restoreSavedQueue(&r);
        setQueueCountText(m_queue->count());
        if (m_queue->count() > 0)
            MessageQueue->setCurrentRow(0);
        if (!r.ok())
            showStatus(r.message);
    }
    m_queue->endSingleSend();
}

// ------------------------------------------------------------ the queue list

int frmMain::selectedQueueIndex() const
{
    const int row = MessageQueue->currentRow();
    if (row < 0 || !MessageQueue->item(row)->isSelected() || row >= m_state.queue.count())
        return -1;
    return row + 1;
}

void frmMain::MessageQueue_Click()
{
    const int index = selectedQueueIndex();
    if (index > 0)
        txtMessageQueue->setPlainText(m_state.queue.queue.at(index).Message);
}

void frmMain::editSelectedQueueEntry()
{
    const int index = selectedQueueIndex();
    if (index < 1)
        return;
    const QueueEntry e = m_state.queue.queue.at(index);
    txtMessage->setPlainText(e.Message);
    txtCountryCode->setText(e.CountryCode);
    txtAreaCode->setText(e.AreaCode);
    txtNumber->setText(e.Number);
    const int line = Services->findText(e.ServiceName, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (line >= 0)
        Services->setCurrentIndex(line);
    removeQueueLine(index);
}

void frmMain::removeQueueLine(int index)
{
    m_queue->removeEntry(index);
    delete MessageQueue->takeItem(index - 1);
    txtMessageQueue->clear();
    setQueueCountText(MessageQueue->count());
}

void frmMain::mnuRemove_Click()
{
    const int index = selectedQueueIndex();
    if (index > 0)
        removeQueueLine(index);
}

void frmMain::mnuClear_Click()
{
    if (ShowMessage(QStringLiteral("Are you certain you want to delete all messages waiting "
                                   "in the Message Queue?"),
                    MsgStyle::YesNoQuestion, QStringLiteral("Tellaro"))
        != MsgResult::Yes)
        return;
    MessageQueue->clear();
    m_queue->clear();
    showStatus(QString());
    txtMessageQueue->clear();
}

void frmMain::MessageQueue_PopUp(const QPoint &pos)
{
    const bool hasLines = MessageQueue->count() > 0;
    const bool selected = hasLines && selectedQueueIndex() > 0;
    mnuClear->setEnabled(hasLines);
    mnuRemove->setEnabled(selected);
    mnuEdit->setEnabled(selected);
    for (QAction *a : mnuPopUp->actions()) {
        if (a->isSeparator())
            a->setEnabled(selected);
    }
    mnuPopUp->popup(MessageQueue->viewport()->mapToGlobal(pos));
}

void frmMain::mnuViewQueue_Click()
{
    // The action toggles its own tick before this runs; the panel layout
    // (1770 twips more or less, the status bar moved) is the window's own.
    const bool show = mnuViewQueue->isChecked();
    m_state.settings.setQueueView(show);
    setQueuePanelVisible(show);
}
