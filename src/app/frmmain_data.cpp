// The data commands of the main window: the CSV wizard, backup and restore
// with the restart they call for, and the hidden debug mode (its unlock on
// toolbar icon 3 and mnuDisable). The work itself is done in directory/ and
// diagnostics/; this file opens the windows and keeps the main window's
// lists and menus in step.
#include "app/frmmain.h"

#include "diagnostics/debugreport.h"
#include "diagnostics/frmpassword.h"
#include "directory/frmbackup.h"
#include "directory/frmimport.h"
#include "platform/datalocation.h"
#include "store/datafiles.h"
#include "ui/showmessage.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

namespace {
bool g_restartRequested = false;

const QString kSettings = QStringLiteral("Settings");
}

bool frmMain::restartRequested()
{
    return g_restartRequested;
}

void frmMain::setupDataCommands()
{
    for (QAction *a : {mnuExport, mnuBackup, mnuRestore, mnuDisable})
        a->setEnabled(true);
    connect(mnuExport, &QAction::triggered, this, &frmMain::mnuExport_Click);
    connect(mnuBackup, &QAction::triggered, this, &frmMain::mnuBackup_Click);
    connect(mnuRestore, &QAction::triggered, this, &frmMain::mnuRestore_Click);
    connect(mnuDisable, &QAction::triggered, this, &frmMain::mnuDisable_Click);
}

bool frmMain::refuseTableSave()
{
    if (!m_restoredAwaitingRestart)
        return false;
    ShowMessage(QStringLiteral("Data was restored from a backup. Please restart Tellaro before "
                               "changing the Telephone Directory, Service Centers or Groups"),
                MsgStyle::Exclamation);
    return true;
}

void frmMain::mnuExport_Click()
{
    frmImport wizard(&m_state.directory, m_state.folder, this);
    wizard.mayReplaceDirectory = [this] { return !refuseTableSave(); };
    wizard.directoryReplaced = [this] {
        const QSignalBlocker block(Names);
        Names->clear();
        QStringList names;
        names.reserve(m_state.directory.size());
        for (const DirectoryEntry &e : m_state.directory)
            names << e.Name;
        Names->addItems(names);
        Names->setCurrentIndex(names.isEmpty() ? -1 : 0);
    };
    wizard.exec();
}

void frmMain::mnuBackup_Click()
{
    frmBackup window(m_state.folder, this);
    window.exec();
}

void frmMain::mnuRestore_Click()
{
    frmRestore window(m_state.folder, this);
    window.exec();
    // Also a restore that stopped after replacing some files leaves the
    // tables in memory older than the files.
    if (!window.result().copied.isEmpty())
        dataRestored();
}

void frmMain::dataRestored()
{
    // The tables in memory are now older than the files: writing any of
    // them would undo the restore.
    m_restoredAwaitingRestart = true;
    DataFiles::refuseTableSaves(m_state.folder.root);
    if (ShowMessage(QStringLiteral("Restart Tellaro now? The message queue is saved first."),
                    MsgStyle::YesNoQuestion) != MsgResult::Yes)
        return;
    // A queue that cannot be saved is not thrown away by a restart.
    if (!SaveQueue(true))
        return;
    g_restartRequested = true;
    close();
}

bool frmMain::debugUnlock()
{
    if (!DebugUnlock::isUnlockPair(txtMessage->toPlainText(), txtNumber->text()))
        return false;
    txtMessage->clear();
    txtNumber->clear();
    const QString entry = frmPassword::ask(this);
    // The two passwords live in the settings; the defaults are used unless
    // the user sets others there.
    const QString lasting =
        GetSetting(kSettings, QStringLiteral("DebugPassword"), QStringLiteral("saltmarsh"));
    const QString runOnly =
        GetSetting(kSettings, QStringLiteral("DebugRunPassword"), QStringLiteral("briarwood"));
    switch (DebugUnlock::judge(entry, lasting, runOnly)) {
    case DebugUnlock::Outcome::Lasting:
        m_state.settings.setDebugMode(true);
        mnuDebug->menuAction()->setVisible(true);
        break;
    case DebugUnlock::Outcome::RunOnly:
        mnuDebug->menuAction()->setVisible(true);
        break;
    case DebugUnlock::Outcome::Wrong:
        ShowMessage(QStringLiteral("Incorrect Password"), MsgStyle::Exclamation);
        break;
    case DebugUnlock::Outcome::Cancelled:
        break;
    }
    return true;
}

void frmMain::mnuDisable_Click()
{
    m_state.settings.setDebugMode(false);
    mnuDebug->menuAction()->setVisible(false);
}
