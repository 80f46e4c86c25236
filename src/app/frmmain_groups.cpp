// The group panel's commands (View > Group Directory, icons 10 to 13, the
// member list's pop-up menu, the group send): the window's lists are kept in
// step with the group tables and the files rewritten when a table changes.
#include "app/frmmain.h"
#include "app/frmmain_lists.h"
#include "queue/queueservice.h"
#include "ui/toolbar.h"
#include "centres/centrechecks.h"
#include "centres/frmsmscedit.h"
#include "directory/directoryedit.h"
#include "directory/frmdirectoryadd.h"
#include "directory/frmgroupadd.h"
#include "directory/groups.h"
#include "platform/datalocation.h"
#include "store/datafiles.h"
#include "ui/progressbar.h"
#include "ui/showmessage.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>

using namespace FrmMainLists;

void frmMain::mnuGroup_Click()
{
    // The action has toggled its own tick before this runs.
    const bool show = mnuGroup->isChecked();
    m_state.settings.setGroupView(show);
    setGroupPanelVisible(show);
}

void frmMain::LoadGroupMembers()
{
    lstGroup->clear();
    m_state.members.clear();
    if (cmbGroupName->currentIndex() < 0)
        return;
    const QString group = cmbGroupName->currentText();
    QStringList members;
    const FileResult r = Groups::loadMembers(m_state.folder, group, &members);
    lstGroup->addItems(members);
    m_state.members = recordsOf(members);
    if (!r.ok())
        showStatus(r.message);
}

void frmMain::SaveGroupMembers()
{
    const QString group = cmbGroupName->currentText();
    const QStringList members = itemsOf(lstGroup);
    m_state.members = recordsOf(members);
    // Written also when the list is empty: the last member removed must not
    // come back when the group is chosen again.
    const FileResult r = Groups::saveMembers(m_state.folder, group, members);
    if (!r.ok())
        showStatus(Groups::saveFailureText(r, group));
}

bool frmMain::SaveGroupNames(const QString &operation)
{
    const QStringList names = itemsOf(cmbGroupName);
    m_state.groupNames = recordsOf(names);
    const FileResult r = Groups::saveNames(m_state.folder, names);
    if (!r.ok())
        showStatus(QString::number(int(r.error)) + operation + r.message);
    return r.ok();
}

void frmMain::addNameToGroup()
{
    // After a restore the tables in memory are older than the files.
    if (refuseTableSave())
        return;
    const int line = selectedName();
    if (line < 0) {
        tell(QStringLiteral("Please select a name to add"));
        return;
    }
    if (cmbGroupName->currentIndex() < 0) {
        tell(QStringLiteral("Please select a group to add this name to"));
        return;
    }
    const QString name = Names->itemText(line);
    if (itemsOf(lstGroup).contains(name, Qt::CaseSensitive)) {
        tell(QStringLiteral("This name is already in the Group list and can not be added again"),
             MsgStyle::Exclamation);
        return;
    }
    lstGroup->addItem(name);
    SaveGroupMembers();
}

void frmMain::mnuRemoveName_Click()
{
    // After a restore the tables in memory are older than the files.
    if (refuseTableSave())
        return;
    const int row = lstGroup->currentRow();
    if (row < 0)
        return;
    delete lstGroup->takeItem(row);
    SaveGroupMembers();
}

void frmMain::addGroup()
{
    // After a restore the tables in memory are older than the files.
    if (refuseTableSave())
        return;
    frmGroupAdd dialog(itemsOf(cmbGroupName), this);
    dialog.exec();
    const QString NewGroupName = dialog.NewGroupName();
    if (NewGroupName.isEmpty())
        return;
    {
        const QSignalBlocker block(cmbGroupName);
        cmbGroupName->addItem(NewGroupName);
    }
    SaveGroupNames(QStringLiteral(" Adding Group Name "));
    int at = cmbGroupName->findText(NewGroupName, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at < 0)
        at = 0;
    if (cmbGroupName->currentIndex() == at)
        LoadGroupMembers();
    else
        cmbGroupName->setCurrentIndex(at);
}

void frmMain::deleteGroup()
{
    // After a restore the tables in memory are older than the files.
    if (refuseTableSave())
        return;
    const int index = cmbGroupName->currentIndex();
    if (index < 0) {
        tell(QStringLiteral("Please select a Group to delete"));
        return;
    }
    if (cmbGroupName->count() == 1) {
        tell(QStringLiteral("You must leave at least one Group Name in the directory"),
             MsgStyle::Exclamation);
        return;
    }
    const QString group = cmbGroupName->itemText(index);
    if (ask(QStringLiteral("Are you certain you want to remove ") + group + QStringLiteral(" group?"))
        != MsgResult::Yes)
        return;
    cmbGroupName->removeItem(index);
    if (cmbGroupName->currentIndex() == 0)
        LoadGroupMembers();
    else
        cmbGroupName->setCurrentIndex(0);
    Groups::removeMembersFile(m_state.folder, group);
    SaveGroupNames(QStringLiteral(" Deleting Group Name "));
}

void frmMain::queueGroupMessages()
{
    if (cmbGroupName->currentIndex() < 0) {
        tell(QStringLiteral("Please select a Group to send your message to"));
        cmbGroupName->setFocus();
        return;
    }
    if (txtMessage->toPlainText().isEmpty()) {
        tell(QStringLiteral("Please enter some text for your group message"));
        txtMessage->setFocus();
        return;
    }
    const QString text = txtMessage->toPlainText();
    if (lstGroup->count() == 0) {
        tell(QStringLiteral("There are no names in this Group List"), MsgStyle::Exclamation);
        return;
    }

    // The window is locked for the run: nothing may queue, send or change
    // the directory or the groups meanwhile. Icons 0, 1 and 7 to 13 follow
    // these actions; stop, sent messages, help and exit stay usable.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QList<QAction *> locked{mnuQueue, mnuSend, mnuTelephoneDir->menuAction(),
                                  mnuData->menuAction(), mnuViewQueue, mnuGroup,
                                  mnuNew, mnuEditPhone, mnuDelete, actAddToGroup,
                                  actUseGroup, actAddGroup, actDeleteGroup};
    QList<bool> wasEnabled;
    for (QAction *a : locked) {
        wasEnabled << a->isEnabled();
        a->setEnabled(false);
    }
    mnuInsert->setVisible(false);
    mnuSeparator11->setVisible(false);

    // The bar sits at the right end of the status line, which moves with
    // the two panels.
    ProgressBar bar;
    bar.setParent(this);
    const QPoint info = txtInfo->mapTo(this, QPoint(0, 0));
    bar.Create(info.x() + txtInfo->width() - 185 - 4, info.y() + (txtInfo->height() - 13) / 2, 185, 13,
               false);

    const QStringList members = itemsOf(lstGroup);
    const int c = members.size();
    {
        // The whole group reaches unsent.dat in one write at the end.
        const QueueService::Batch batch(*m_queue);
        for (int i = 0; i < c; ++i) {
            bar.SetProgBarPos(int(100.0 / c * i));
            txtMessage->setPlainText(text);
            QString name = members.at(i);
            QueueGroupMessage(name);
        }
    }

    bar.DestroyProgBar();
    for (int i = 0; i < locked.size(); ++i)
        locked.at(i)->setEnabled(wasEnabled.at(i));
    mnuInsert->setVisible(true);
    mnuSeparator11->setVisible(true);
    QApplication::restoreOverrideCursor();
}
