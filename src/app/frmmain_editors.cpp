// The main window's editing commands: service centres (Settings > Service
// Centers) and the telephone directory (File > Telephone Directory, icons 7
// to 9); the group panel's are in frmmain_groups.cpp.
//
// The windows live in their rooms (centres/frmSMSCEdit,
// directory/frmDirectoryAdd, directory/frmGroupAdd) and the rules in the
// core (CentreChecks, DirectoryEdit, Groups). This file keeps the main
// window's lists in step with the tables and rewrites the data files when
// a table changes.
#include "app/frmmain.h"
#include "app/frmmain_lists.h"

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
#include "ui/keyboardmenu.h"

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

void frmMain::setupEditorCommands()
{
    for (QAction *a : {mnuNewSMSC, mnuEditSMSC, mnuDeleteSMSC, mnuNew, mnuEditPhone, mnuDelete,
                       mnuGroup, actAddToGroup, actUseGroup, actAddGroup, actDeleteGroup})
        a->setEnabled(true);

    connect(mnuNewSMSC, &QAction::triggered, this, &frmMain::mnuNewSMSC_Click);
    connect(mnuEditSMSC, &QAction::triggered, this, &frmMain::mnuEditSMSC_Click);
    connect(mnuDeleteSMSC, &QAction::triggered, this, &frmMain::mnuDeleteSMSC_Click);

    connect(mnuNew, &QAction::triggered, this, &frmMain::mnuNew_Click);
    connect(mnuEditPhone, &QAction::triggered, this, &frmMain::mnuEditPhone_Click);
    connect(mnuDelete, &QAction::triggered, this, &frmMain::mnuDelete_Click);

    connect(mnuGroup, &QAction::triggered, this, &frmMain::mnuGroup_Click);
    connect(cmbGroupName, &QComboBox::currentIndexChanged, this, &frmMain::LoadGroupMembers);
    cmbGroupName->setAccessibleName(QStringLiteral("Groups"));
    cmbGroupName->setWhatsThis(QStringLiteral(
        "Choose a group to see its members. The icons below add the name chosen in the "
        "directory to the group, queue the message for every member, add a group and "
        "delete the chosen group."));
    lstGroup->setAccessibleName(QStringLiteral("Group members"));
    lstGroup->setWhatsThis(QStringLiteral(
        "The members of the chosen group. Right-click a member (or press Shift+F10) to remove it "
        "from the group."));
    lstGroup->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lstGroup, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const bool selected = lstGroup->count() > 0 && lstGroup->currentRow() >= 0
                              && lstGroup->currentItem()->isSelected();
        mnuRemoveName->setEnabled(selected);
        mnuPopUp2->popup(lstGroup->viewport()->mapToGlobal(pos));
    });
    menuFromKeyboard(lstGroup);
    connect(mnuRemoveName, &QAction::triggered, this, &frmMain::mnuRemoveName_Click);

    connect(actAddToGroup, &QAction::triggered, this, &frmMain::addNameToGroup);
    connect(actUseGroup, &QAction::triggered, this, &frmMain::queueGroupMessages);
    connect(actAddGroup, &QAction::triggered, this, &frmMain::addGroup);
    connect(actDeleteGroup, &QAction::triggered, this, &frmMain::deleteGroup);
}

// ------------------------------------------------------- service centres

void frmMain::refillServices(int select)
{
    QSignalBlocker block(Services);
    Services->clear();
    for (const ServiceCentre &c : m_state.centres)
        Services->addItem(c.ProviderName);
    Services->setCurrentIndex(-1);
    block.unblock();
    if (select >= 0 && select < Services->count())
        Services->setCurrentIndex(select);
}

void frmMain::saveServiceCentres()
{
    const FileResult r = DataFiles::saveServiceCentres(m_state.folder.smsc(), m_state.centres);
    if (!r.ok())
        showStatus(QString::number(int(r.error)) + QStringLiteral(" Saving Service Centers ")
                   + r.message);
}

void frmMain::centreEdited(const frmSMSCEdit &editor)
{
    if (editor.stored()) {
        refillServices(editor.storedIndex());
        if (editor.chkDefaultSMSC->isChecked())
            m_state.settings.setDefaultCentre(editor.storedName());
    }
    // Written also after a cancel, as the table may have been sorted.
    saveServiceCentres();
}

void frmMain::mnuNewSMSC_Click()
{
    // After a restore the tables in memory are older than the files.
    if (refuseTableSave())
        return;
    frmSMSCEdit editor(m_state.centres, tapi(), this);
    // An empty smsc.dat gives one blank centre. A blank name matches every
    // name when a queued message looks its centre up, so a first centre
    // added beside it would never be dialled: it takes the blank's place.
    const bool onlyBlank = m_state.centres.size() == 1 && m_state.centres.at(0) == ServiceCentre();
    editor.ProviderAdd(onlyBlank ? 0 : Services->count());
    editor.exec();
    centreEdited(editor);
}

void frmMain::mnuEditSMSC_Click()
{
    // After a restore the tables in memory are older than the files.
    if (refuseTableSave())
        return;
    const int index = Services->currentIndex();
    if (index < 0)
        return;
    if (!m_state.settings.firstEditShown) {
        tell(CentreChecks::firstEditNotice());
        m_state.settings.setFirstEditShown();
    }
    frmSMSCEdit editor(m_state.centres, tapi(), this);
    if (Services->currentText() == m_state.settings.defaultCentre)
        editor.chkDefaultSMSC->setChecked(true);
    editor.ProviderEdit(index);
    editor.exec();
    centreEdited(editor);
}

void frmMain::mnuDeleteSMSC_Click()
{
    // After a restore the tables in memory are older than the files.
    if (refuseTableSave())
        return;
    const int index = Services->currentIndex();
    if (index < 0)
        return;
    if (Services->count() == 1) {
        tell(QLatin1String(CentreChecks::kLeaveOneCentre), MsgStyle::Exclamation);
        return;
    }
    if (ask(QStringLiteral("Are you certain you want to delete ") + Services->currentText())
        != MsgResult::Yes)
        return;
    if (!CentreChecks::remove(m_state.centres, index))
        return;
    refillServices(0);
    saveServiceCentres();
}

// -------------------------------------------------------------- directory

int frmMain::selectedName() const
{
    // A name counts as chosen when the box shows one of its items exactly.
    return Names->findText(Names->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
}

void frmMain::openDirectoryItem(const DirectoryEntry &pending, int openedIndex, const QString &what)
{
    QStringList centres;
    for (const ServiceCentre &c : m_state.centres)
        centres << c.ProviderName;
    frmDirectoryAdd item(m_state.directory, m_state.folder.phones(), pending, openedIndex, centres, this);
    item.setWindowTitle(frmDirectoryAdd::caption(what));
    connect(&item, &frmDirectoryAdd::statusText, this, &frmMain::showStatus);
    connect(&item, &frmDirectoryAdd::entryAdded, this, [this](const QString &name) {
        const QSignalBlocker block(Names);
        Names->addItem(name);
        Names->setCurrentIndex(Names->count() - 1);
        Names->setEditText(name);
    });
    connect(&item, &frmDirectoryAdd::entryRenamed, this,
            [this](int, const QString &oldName, const QString &newName) {
                renameDirectoryName(oldName, newName);
            });
    connect(&item, &frmDirectoryAdd::entryStored, this, [this](const QString &name) {
        {
            const QSignalBlocker block(Names);
            Names->setCurrentIndex(Names->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
            Names->setEditText(name);
        }
        UsePhoneEntry();
    });
    item.exec();
}

void frmMain::renameDirectoryName(const QString &oldName, const QString &newName)
{
    const int line = Names->findText(oldName, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (line >= 0)
        Names->setItemText(line, newName);
    // The groups that held the old name hold the new one: a renamed entry is
    // still the same recipient.
    QStringList errors;
    const QStringList changed =
        Groups::renameMember(m_state.folder, itemsOf(cmbGroupName), oldName, newName, &errors);
    if (changed.contains(cmbGroupName->currentText()))
        LoadGroupMembers();
    if (!errors.isEmpty())
        showStatus(errors.join(QStringLiteral("; ")));
}

void frmMain::mnuNew_Click()
{
    // After a restore the tables in memory are older than the files.
    if (refuseTableSave())
        return;
    DirectoryEntry pending;
    pending.CountryCode = txtCountryCode->text();
    if (pending.CountryCode.isEmpty()) {
        QString country;
        if (GetLocationCodes(&country))
            pending.CountryCode = country.replace(QChar(0), u' ').trimmed();
    }
    pending.AreaCode = txtAreaCode->text();
    pending.Number = txtNumber->text();
    pending.Service = Services->currentText();
    const QString typed = Names->currentText();
    // A name typed but not yet in the directory is the new entry's name.
    if (selectedName() < 0 && typed != QLatin1String("Names"))
        pending.Name = typed;
    openDirectoryItem(pending, -1, QStringLiteral("Add New Entry"));
}

void frmMain::mnuEditPhone_Click()
{
    // After a restore the tables in memory are older than the files.
    if (refuseTableSave())
        return;
    if (selectedName() < 0) {
        if (Names->currentText().isEmpty()) {
            tell(QStringLiteral("Select Name"));
            Names->setFocus();
        } else {
            mnuNew_Click();
        }
        return;
    }
    const int i = DirectoryEdit::openedEntry(m_state.directory, Names->currentText());
    if (i < 0) {
        showStatus(QStringLiteral("9 Finding Name ") + Names->currentText()
                   + QStringLiteral(" is not in the Telephone Directory"));
        return;
    }
    openDirectoryItem(m_state.directory.at(i), i, QStringLiteral("Edit Current Entry"));
}

void frmMain::mnuDelete_Click()
{
    // After a restore the tables in memory are older than the files.
    if (refuseTableSave())
        return;
    const int line = selectedName();
    if (line < 0) {
        tell(QStringLiteral("Select Name To Delete"));
        Names->setFocus();
        return;
    }
    const QString name = Names->itemText(line);
    if (ask(QStringLiteral("Are you certain you want to delete ") + name) != MsgResult::Yes)
        return;
    const int i = DirectoryEdit::openedEntry(m_state.directory, name);
    if (i < 0) {
        // The stop icon: no confirmation box of the program uses it otherwise.
        tell(QStringLiteral("Unable to complete deletetion"), MsgStyle(16));
        return;
    }
    if (m_state.directory.size() == 1) {
        tell(QStringLiteral("It is not possible to delete the only entry in the Telephone Directory"),
             MsgStyle::Exclamation);
        return;
    }
    DirectoryEdit::remove(m_state.directory, i);
    {
        const QSignalBlocker block(Names);
        Names->removeItem(line);
        Names->setCurrentIndex(-1);
        Names->setEditText(QString());
    }
    if (Names->count() > 0) {
        {
            const QSignalBlocker block(Names);
            Names->setCurrentIndex(0);
        }
        UsePhoneEntry();
    }
    const FileResult r = DirectoryEdit::save(m_state.folder.phones(), m_state.directory);
    if (!r.ok())
        showStatus(DirectoryEdit::failureText(r, QStringLiteral(" Saving Pager Telephone Directory ")));
}
