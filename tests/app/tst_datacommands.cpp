// The main window's data commands: the debug unlock on toolbar icon 3 and
// mnuDisable, the wizard's names list, and a restore with its restart offer
// and the refusal of table saves until the restart.
#include "app/frmmain.h"
#include "diagnostics/frmpassword.h"
#include "directory/frmbackup.h"
#include "directory/frmimport.h"
#include "outbox/frmfolders.h"
#include "platform/datalocation.h"
#include "store/datafiles.h"
#include "support/testenv.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTest>
#include <QTimer>

namespace {
// Gives back a marker text when the file cannot be opened, so a missing file never compares equal
// to real contents, an empty file included.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Succeeds only if the file opens and every byte is written, so a short write fails the QVERIFY
// around it; an empty array gives an empty file (as for smsc.dat below).
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Runs work on the next modal window of type T once it is shown.
template <typename T>
void onModal(const std::function<void(T *)> &work)
{
    // The zero-delay timer runs only once the event loop spins, which happens inside the exec of
    // the window that the next trigger or click opens, so onModal must be called before that
    // action and the lambdas' [&] captures stay alive while the window blocks.
    QTimer::singleShot(0, [work] {
        T *window = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!window) {
            // Closing whatever other modal window is up keeps its exec from blocking the test
            // forever before the failure is reported.
            if (auto *modal = QApplication::activeModalWidget())
                modal->close();
            QFAIL("the expected window is not shown");
            return;
        }
        work(window);
    });
}

// Sentinels for the entry column: kNoPrompt means the password window must not appear at all,
// kCancel means it appears and is cancelled.
const char *const kNoPrompt = "<no prompt>";
const char *const kCancel = "<cancel>";
}

class tst_DataCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void debugUnlock_data();
    void debugUnlock();
    void passwordsFromSettings();
    void disableAndNextStart();
    void importRebuildsNames();
    void restoreThenRestart_data();
    void restoreThenRestart();

private:
    std::unique_ptr<frmMain> open();
    // The menu's own action carries its visibility in the menu bar, so hiding the debug menu shows
    // up there.
    bool debugMenuVisible(frmMain *w) { return w->mnuDebug->menuAction()->isVisible(); }
    QString debugMode()
    {
        // The "unset" default tells an absent key apart from a stored "0" or "1": the run-only
        // password and failed unlocks leave the key absent, while mnuDisable writes "0".
        return GetSetting(QStringLiteral("Settings"), QStringLiteral("DebugMode"), QStringLiteral("unset"));
    }
    void clickIcon3(frmMain *w)
    {
        auto *icon = w->findChild<QWidget *>(QStringLiteral("picToolIcons_3"));
        QVERIFY(icon);
        QTest::mouseClick(icon, Qt::LeftButton);
    }

    // m_prompts records each message box the window shows, and m_answer is the reply each one
    // gets; both are handed over by address in initTestCase, so assigning m_answer later (init,
    // restoreThenRestart) changes the reply.
    TestEnv::Folders m_folders;
    QList<TestEnv::Prompt> m_prompts;
    MsgResult m_answer = MsgResult::Ok;
};

void tst_DataCommands::initTestCase()
{
    QVERIFY(TestEnv::useForWindowTests(m_folders, &m_prompts, &m_answer));
}

void tst_DataCommands::init()
{
    // A fresh start per test keeps settings from leaking between rows: the lasting-password row
    // stores DebugMode "1", which would otherwise make the next row's menu visible at start and
    // fail the first check in debugUnlock.
    QVERIFY(m_folders.freshStart());
    m_prompts.clear();
    m_answer = MsgResult::Ok;
}

void tst_DataCommands::cleanup()
{
    // Runs after every test so that a table-save refusal left by the "restart later" row of
    // restoreThenRestart cannot make saves in later tests fail.
    DataFiles::refuseTableSaves(QString());
}

std::unique_ptr<frmMain> tst_DataCommands::open()
{
    auto w = std::make_unique<frmMain>();
    w->show();
    // Returns null when the window is never exposed; every caller checks it with QVERIFY(w).
    if (!QTest::qWaitForWindowExposed(w.get()))
        return nullptr;
    return w;
}

void tst_DataCommands::debugUnlock_data()
{
    // message and number are typed into the main window's boxes; visible is the expected debug
    // menu state, setting the expected DebugMode value, and box the expected message-box text,
    // empty when no box may appear.
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("entry");       // kNoPrompt: the prompt must not show
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("box");
    QTest::newRow("lasting password") << "TrAce" << "5927" << "saltmarsh" << true << "1" << "";
    QTest::newRow("run-only password") << "TrAce" << "5927" << "briarwood" << true << "unset" << "";
    // The trailing space shows that the entry is compared exactly, not trimmed, and earns one
    // exclamation box.
    QTest::newRow("wrong password") << "TrAce" << "5927" << "saltmarsh " << false << "unset"
                                    << "Incorrect Password";
    QTest::newRow("cancelled") << "TrAce" << "5927" << kCancel << false << "unset" << "";
    // The pair must match exactly: a change in case ("Trace") or an extra digit ("59270") skips
    // the prompt, and the icon falls back to its normal window.
    QTest::newRow("other capitalisation") << "Trace" << "5927" << kNoPrompt << false << "unset" << "";
    QTest::newRow("other number") << "TrAce" << "59270" << kNoPrompt << false << "unset" << "";
}

void tst_DataCommands::debugUnlock()
{
    QFETCH(QString, message);
    QFETCH(QString, number);
    QFETCH(QString, entry);
    QFETCH(bool, visible);
    QFETCH(QString, setting);
    QFETCH(QString, box);
    auto w = open();
    QVERIFY(w);
    // Relies on init's fresh start: no DebugMode is stored, so the menu begins hidden.
    QVERIFY(!debugMenuVisible(w.get()));
    w->txtMessage->setPlainText(message);
    w->txtNumber->setText(number);

    bool prompted = false;
    if (entry != QLatin1String(kNoPrompt)) {
        onModal<frmPassword>([&](frmPassword *p) {
            prompted = true;
            // Masked while typed.
            QCOMPARE(p->txtPassword->echoMode(), QLineEdit::Password);
            if (entry == QLatin1String(kCancel)) {
                p->cmdProviderItemCancel->click();
                return;
            }
            QTest::keyClicks(p->txtPassword, entry);
            p->cmdOK->click();
        });
    }
    // Without the pair the icon opens the sent-messages browser instead.
    bool browsed = false;
    if (entry == QLatin1String(kNoPrompt)) {
        onModal<frmFolders>([&](frmFolders *f) {
            browsed = true;
            f->reject();
        });
    }
    // The click returns only after the modal window it opened has closed, so the flags set by the
    // handlers can be checked right after it.
    clickIcon3(w.get());
    QCOMPARE(prompted, entry != QLatin1String(kNoPrompt));
    QCOMPARE(browsed, entry == QLatin1String(kNoPrompt));
    QCOMPARE(debugMenuVisible(w.get()), visible);
    QCOMPARE(debugMode(), setting);
    QCOMPARE(m_prompts.size(), box.isEmpty() ? 0 : 1);
    if (!box.isEmpty()) {
        QCOMPARE(m_prompts.at(0).text, box);
        QCOMPARE(m_prompts.at(0).style, int(MsgStyle::Exclamation));
    }
    // The boxes are emptied when the pair opened the prompt, kept otherwise.
    QCOMPARE(w->txtMessage->toPlainText(), prompted ? QString() : message);
    QCOMPARE(w->txtNumber->text(), prompted ? QString() : number);
    // After the browser was rejected, nothing modal may be left open to block the next test.
    if (!prompted)
        QVERIFY(!QApplication::activeModalWidget());
}

void tst_DataCommands::passwordsFromSettings()
{
    // With a stored DebugPassword, the first loop entry (the lasting password of debugUnlock) is
    // refused with one box and the stored one is accepted, which writes DebugMode "1".
    SaveSetting(QStringLiteral("Settings"), QStringLiteral("DebugPassword"), QStringLiteral("heron"));
    auto w = open();
    QVERIFY(w);
    for (const char *entry : {"saltmarsh", "heron"}) {
        // Both boxes are refilled on each pass because an unlock that reached the prompt empties
        // them.
        w->txtMessage->setPlainText(QStringLiteral("TrAce"));
        w->txtNumber->setText(QStringLiteral("5927"));
        onModal<frmPassword>([entry](frmPassword *p) {
            QTest::keyClicks(p->txtPassword, QLatin1String(entry));
            p->cmdOK->click();
        });
        clickIcon3(w.get());
    }
    QCOMPARE(m_prompts.size(), 1);
    QCOMPARE(m_prompts.at(0).text, QStringLiteral("Incorrect Password"));
    QCOMPARE(debugMode(), QStringLiteral("1"));
    QVERIFY(debugMenuVisible(w.get()));
}

void tst_DataCommands::disableAndNextStart()
{
    {
        SaveSetting(QStringLiteral("Settings"), QStringLiteral("DebugMode"), QStringLiteral("1"));
        auto w = open();
        QVERIFY(w);
        QVERIFY(debugMenuVisible(w.get()));
        // With DebugMode "1" at start the menu shows; mnuDisable hides it and writes "0".
        w->mnuDisable->trigger();
        QVERIFY(!debugMenuVisible(w.get()));
        QCOMPARE(debugMode(), QStringLiteral("0"));
    }
    {
        // Run-only: shown now, hidden again at the next start.
        auto w = open();
        QVERIFY(w);
        w->txtMessage->setPlainText(QStringLiteral("TrAce"));
        w->txtNumber->setText(QStringLiteral("5927"));
        onModal<frmPassword>([](frmPassword *p) {
            QTest::keyClicks(p->txtPassword, QStringLiteral("briarwood"));
            p->cmdOK->click();
        });
        clickIcon3(w.get());
        QVERIFY(debugMenuVisible(w.get()));
    }
    // The third window proves that "0" keeps the menu hidden and that the run-only unlock stored
    // nothing.
    auto w = open();
    QVERIFY(w);
    QVERIFY(!debugMenuVisible(w.get()));
}

void tst_DataCommands::importRebuildsNames()
{
    const QString csv = m_folders.home() + QStringLiteral("/in.csv");
    // A header and two rows in the order Bea, Al, not sorted, so the checks below show that the
    // names list keeps file order and that the header row is not imported.
    QVERIFY(writeFile(csv, "\"Name\",\"CountryCode\",\"AreaCode\",\"PhoneNumber\"\r\n"
                           "\"Bea\",\"+44\",\"20\",\"1\"\r\n\"Al\",\"+1\",\"2\",\"3\"\r\n"));
    auto w = open();
    QVERIFY(w);
    QVERIFY(w->mnuExport->isEnabled());
    // The handler chooses import, replaces the file chooser with one that returns the CSV path,
    // loads and accepts it, then cancels to close the wizard.
    onModal<frmImport>([&](frmImport *wizard) {
        wizard->optImport->setChecked(true);
        wizard->openFileChooser = [&](QWidget *) { return csv; };
        wizard->cmdOpen->click();
        wizard->cmdOK->click();
        wizard->cmdCancel->click();
    });
    w->mnuExport->trigger();
    QCOMPARE(w->state().directory.size(), 2);
    QCOMPARE(w->Names->count(), 2);
    QCOMPARE(w->Names->itemText(0), QStringLiteral("Bea"));
    QCOMPARE(w->Names->itemText(1), QStringLiteral("Al"));
    QCOMPARE(w->Names->currentIndex(), 0);
}

void tst_DataCommands::restoreThenRestart_data()
{
    // restartNow picks the Yes or No reply to the restart question after the restore.
    QTest::addColumn<bool>("restartNow");
    QTest::newRow("restart later") << false;
    QTest::newRow("restart now") << true;
}

void tst_DataCommands::restoreThenRestart()
{
    QFETCH(bool, restartNow);
    // A backup holding one directory name, "Kept".
    QTemporaryDir backup;
    // The backup folder gets an empty smsc.dat alongside phones.dat.
    QVERIFY(writeFile(backup.filePath(QStringLiteral("smsc.dat")), QByteArray()));
    const QByteArray kept = QByteArray::fromHex("04004b657074 0000 0000 0000 0000");
    QVERIFY(writeFile(backup.filePath(QStringLiteral("phones.dat")), kept));
    // The live phones file holds a different one-name directory, so after the restore its bytes
    // must equal the backup's and no longer these.
    QVERIFY(writeFile(m_folders.folder().phones(), QByteArray::fromHex("03004f6c64 0000 0000 0000 0000")));

    auto w = open();
    QVERIFY(w);
    QCOMPARE(w->state().directory.size(), 1);
    // This queued entry is added in memory only; in the "restart now" row it must reach the queue
    // file, where it is read back as the second of two entries.
    QueueEntry queued;
    queued.Number = QStringLiteral("5550100");
    queued.Message = QStringLiteral("still here after the restart");
    w->state().queue.add(queued);

    // The same reply goes to both boxes the restore shows: the completion notice and then the
    // yes/no restart question.
    m_answer = restartNow ? MsgResult::Yes : MsgResult::No;
    onModal<frmRestore>([&](frmRestore *window) {
        window->txtFolder->setText(backup.path());
        window->cmdOK->click();
    });
    w->mnuRestore->trigger();
    QCOMPARE(readFile(m_folders.folder().phones()), kept);
    QCOMPARE(m_prompts.size(), 2);
    QCOMPARE(m_prompts.at(0).text, QStringLiteral("Data Restoration Completed. Please Restart Tellaro"));
    QCOMPARE(m_prompts.at(1).style, int(MsgStyle::YesNoQuestion));
    // Answering Yes asks for a restart and hides the window; answering No keeps it shown.
    QCOMPARE(frmMain::restartRequested(), restartNow);
    QCOMPARE(w->isVisible(), !restartNow);
    // The program keeps showing the old data until it starts again.
    QCOMPARE(w->state().directory.at(0).Name, QStringLiteral("Old"));

    // On restart the queue must be saved to disk first; the refusal checks below apply only while
    // the program keeps running.
    if (restartNow) {
        QVector<QueueEntry> saved;
        QVERIFY(DataFiles::loadQueue(m_folders.folder().queue(), &saved).ok());
        QCOMPARE(saved.size(), 2);
        QCOMPARE(saved.at(1).Message, queued.Message);
        return;
    }
    // Until the restart, saving the directory is refused with a message and
    // the restored file stays.
    const QString csv = m_folders.home() + QStringLiteral("/in.csv");
    // Importing one new name tries to save the directory; the save must be refused with a third
    // box that mentions restarting.
    QVERIFY(writeFile(csv, "\"Name\"\r\n\"New\",\"1\",\"2\",\"3\"\r\n"));
    onModal<frmImport>([&](frmImport *wizard) {
        wizard->optImport->setChecked(true);
        wizard->openFileChooser = [&](QWidget *) { return csv; };
        wizard->cmdOpen->click();
        wizard->cmdOK->click();
        wizard->cmdCancel->click();
    });
    w->mnuExport->trigger();
    QCOMPARE(m_prompts.size(), 3);
    QVERIFY2(m_prompts.at(2).text.contains(QStringLiteral("restart Tellaro")), qPrintable(m_prompts.at(2).text));
    QVERIFY(w->refuseTableSave());
    QCOMPARE(readFile(m_folders.folder().phones()), kept);
    QCOMPARE(w->state().directory.size(), 1);
    // A direct save through DataFiles is refused too, so the refusal lives in the data layer, not
    // only in the window.
    QCOMPARE(DataFiles::saveDirectory(m_folders.folder().phones(), w->state().directory).error,
             FileError::Refused);
}

QTEST_MAIN(tst_DataCommands)
#include "tst_datacommands.moc"
