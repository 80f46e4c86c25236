// The debug report (its text, the save through frmDebug), the system
// information button and the password prompt.
#include "diagnostics/debugpanes.h"
#include "diagnostics/debugreport.h"
#include "diagnostics/frmdebug.h"
#include "diagnostics/frmpassword.h"
#include "line/seriallink.h"
#include "platform/datalocation.h"
#include "support/testenv.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

const QByteArray kVersionLine =
    "Tellaro TAPI "
    + DebugReport::versionText(TELLARO_VERSION_MAJOR, TELLARO_VERSION_MINOR).toLatin1() + "\r\n";
}

class tst_DebugReport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void versionText_data();
    void versionText();
    void emptyReportText();
    void unlockRules_data();
    void unlockRules();
    void saveReportMasksPassword();
    void saveReportCancelledOrFailing();
    void systemInfo();
    void passwordPrompt();

private:
    TestEnv::Folders m_folders;
    QList<TestEnv::Prompt> m_prompts;
};

void tst_DebugReport::initTestCase()
{
    QVERIFY(m_folders.useConfig());
    setMessageAnswerer(TestEnv::recordPrompts(&m_prompts));
}

void tst_DebugReport::init()
{
    QVERIFY(m_folders.freshStart());
    m_prompts.clear();
}

void tst_DebugReport::versionText_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<QString>("text");
    QTest::newRow("7.2") << 7 << 2 << "7.02";
    QTest::newRow("1.5") << 1 << 5 << "1.05";
    QTest::newRow("2.10") << 2 << 10 << "2.10";
    QTest::newRow("0.0") << 0 << 0 << "0.00";
}

void tst_DebugReport::versionText()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(QString, text);
    QCOMPARE(DebugReport::versionText(major, minor), text);
}

void tst_DebugReport::emptyReportText()
{
    QCOMPARE(DebugReport::reportBytes({}, {}, {}, QStringLiteral("7.02")),
             QByteArray("TAPI Messages:\r\n\r\n\r\n"
                        "Data Transmitted:\r\n\r\n\r\n"
                        "Data Received:\r\n\r\n\r\n"
                        "Program Information:\r\nTellaro TAPI 7.02\r\n"));
}

void tst_DebugReport::unlockRules_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("outcome");
    QTest::newRow("lasting") << "saltmarsh" << int(DebugUnlock::Outcome::Lasting);
    QTest::newRow("run only") << "briarwood" << int(DebugUnlock::Outcome::RunOnly);
    QTest::newRow("other case") << "Saltmarsh" << int(DebugUnlock::Outcome::Wrong);
    QTest::newRow("wrong") << "letmein" << int(DebugUnlock::Outcome::Wrong);
    QTest::newRow("cancelled") << "" << int(DebugUnlock::Outcome::Cancelled);
}

void tst_DebugReport::unlockRules()
{
    QFETCH(QString, entry);
    QFETCH(int, outcome);
    QCOMPARE(int(DebugUnlock::judge(entry, QStringLiteral("saltmarsh"), QStringLiteral("briarwood"))),
             outcome);
    QVERIFY(DebugUnlock::isUnlockPair(QStringLiteral("TrAce"), QStringLiteral("5927")));
    QVERIFY(!DebugUnlock::isUnlockPair(QStringLiteral("Trace"), QStringLiteral("5927")));
    QVERIFY(!DebugUnlock::isUnlockPair(QStringLiteral("TrAce "), QStringLiteral("5927")));
}

void tst_DebugReport::saveReportMasksPassword()
{
    DebugPanes panes;
    frmDebug w(&panes);
    QCOMPARE(w.reportFolder, m_folders.home());
    // The logon goes through the serial link exactly as a TAP call sends it.
    SerialLink link(&panes, nullptr);
    panes.AppendTapiLog(QStringLiteral("Success! - lineInitialize"));
    link.SendText(QStringLiteral("\x1bPG1s3cret\r"));
    panes.mirrorReceived(QByteArray("\x06"));

    QString offered;
    const QString path = m_folders.home() + QStringLiteral("/report.txt");
    w.saveFileChooser = [&](QWidget *, const QString &initial) {
        offered = initial;
        return path;
    };
    w.cmdSave->click();
    QCOMPARE(offered, m_folders.home() + QStringLiteral("/debug.txt"));
    const QByteArray report = readFile(path);
    QVERIFY2(!report.contains("s3cret"), report.constData());
    QCOMPARE(report, QByteArray("TAPI Messages:\r\n001: Success! - lineInitialize\r\n\r\n\r\n"
                                "Data Transmitted:\r\n\x1bPG1******\r...\r\n\r\n"
                                "Data Received:\r\n...........<6>\r\n\r\n"
                                "Program Information:\r\n")
                 + kVersionLine);
    QCOMPARE(m_prompts.size(), 1);
    QCOMPARE(m_prompts.at(0).text, QStringLiteral("Data successfully saved as ") + path);
    QCOMPARE(m_prompts.at(0).style, int(MsgStyle::Information));
}

void tst_DebugReport::saveReportCancelledOrFailing()
{
    DebugPanes panes;
    frmDebug w(&panes);
    w.saveFileChooser = [](QWidget *, const QString &) { return QString(); };
    w.cmdSave->click();
    QVERIFY(m_prompts.isEmpty());
    QVERIFY(!QFile::exists(m_folders.home() + QStringLiteral("/debug.txt")));

    // A report that cannot be written is not announced as saved.
    const QString path = m_folders.home() + QStringLiteral("/no/such/folder/debug.txt");
    w.saveFileChooser = [&](QWidget *, const QString &) { return path; };
    w.cmdSave->click();
    QCOMPARE(m_prompts.size(), 1);
    QCOMPARE(m_prompts.at(0).style, int(MsgStyle::Exclamation));
    QVERIFY2(m_prompts.at(0).text.contains(path), qPrintable(m_prompts.at(0).text));
    QVERIFY(!m_prompts.at(0).text.startsWith(QStringLiteral("Data successfully saved")));
}

void tst_DebugReport::systemInfo()
{
    QTemporaryDir bin;
    const QString marker = bin.filePath(QStringLiteral("started"));
    auto script = [&](const QString &name, const QString &word) {
        const QString path = bin.filePath(name);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\necho %1 > '%2'\n").arg(word, marker).toUtf8());
        f.close();
        QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    };
    const QByteArray oldPath = qgetenv("PATH");
    DebugPanes panes;
    frmDebug w(&panes);

    // Nothing on PATH: the box.
    qputenv("PATH", bin.path().toUtf8());
    w.cmdSystem->click();
    QCOMPARE(m_prompts.size(), 1);
    QCOMPARE(m_prompts.at(0).text, QStringLiteral("System Information Is Unavailable At This Time"));
    QCOMPARE(m_prompts.at(0).title, QStringLiteral("Tellaro"));

    // The second program of the list is found on PATH.
    script(w.sysInfoCandidates.at(1), QStringLiteral("listed"));
    w.cmdSystem->click();
    QTRY_COMPARE(readFile(marker), QByteArray("listed\n"));

    // The setting comes first.
    QFile::remove(marker);
    script(QStringLiteral("mine"), QStringLiteral("setting"));
    SaveSetting(QStringLiteral("Settings"), QStringLiteral("SysInfoProgram"), bin.filePath(QStringLiteral("mine")));
    w.cmdSystem->click();
    QTRY_COMPARE(readFile(marker), QByteArray("setting\n"));
    qputenv("PATH", oldPath);
    QCOMPARE(m_prompts.size(), 1);
}

void tst_DebugReport::passwordPrompt()
{
    frmPassword prompt;
    QCOMPARE(prompt.windowTitle(), QStringLiteral("Enter Password"));
    QCOMPARE(prompt.txtPassword->echoMode(), QLineEdit::Password);
    QCOMPARE(prompt.cmdProviderItemCancel->text(), QStringLiteral("&Cancel"));

    // OK with nothing typed: the box, and the prompt stays open.
    prompt.show();
    prompt.cmdOK->click();
    QCOMPARE(m_prompts.size(), 1);
    QCOMPARE(m_prompts.at(0).text, QStringLiteral("Please enter your password"));
    QCOMPARE(m_prompts.at(0).style, int(MsgStyle::Exclamation));
    QVERIFY(prompt.isVisible());
    QVERIFY(prompt.PasswordEntry.isEmpty());

    QTest::keyClicks(prompt.txtPassword, QStringLiteral("briarwood"));
    prompt.cmdOK->click();
    QVERIFY(!prompt.isVisible());
    QCOMPARE(prompt.PasswordEntry, QStringLiteral("briarwood"));

    // Cancel, also after typing, and Escape give "".
    frmPassword cancelled;
    cancelled.show();
    QTest::keyClicks(cancelled.txtPassword, QStringLiteral("saltmarsh"));
    cancelled.cmdProviderItemCancel->click();
    QCOMPARE(cancelled.PasswordEntry, QString());
    QTimer::singleShot(0, [] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            QTest::keyClicks(modal->findChild<QLineEdit *>(QStringLiteral("txtPassword")),
                             QStringLiteral("saltmarsh"));
            QTest::keyClick(modal, Qt::Key_Escape);
        }
    });
    QCOMPARE(frmPassword::ask(nullptr), QString());
}

QTEST_MAIN(tst_DebugReport)
#include "tst_debugreport.moc"
