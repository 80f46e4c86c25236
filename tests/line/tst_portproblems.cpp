// A serial port that cannot be used is explained where the user looks: the
// TAPI log, the service-centre editor's modem list (still "Not Available")
// and the modem dialogs. The permission case runs the program's line layer
// in a child process as a user without rights to the device.
#include "tst_tapisubs_fixture.h"

#include "platform/telephony/serialline.h"
#include "platform/telephony/telephonydialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>

#include <cstdio>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

using namespace LineTest;
using namespace Telephony;

namespace {

// Child: holds a port the way the line layer does (lock and exclusive
// open) until its standard input closes.
int holdPort(const char *path)
{
    // openSerialLine returns a negative descriptor on failure and fills problem; its explanation
    // goes to stderr, where the parent can read why holding failed.
    PortProblem problem;
    const int fd = openSerialLine(QString::fromLocal8Bit(path), DeviceConfig(), &problem);
    if (fd < 0) {
        fprintf(stderr, "%s\n", qPrintable(problem.explanation()));
        return 1;
    }
    // The parent waits for exactly this line before it builds its expectation, so the port is
    // already held when the code under test looks at it.
    printf("held\n");
    fflush(stdout);
    char c;
    // Blocks until the parent closes its write channel (read returns 0) or reading fails; only
    // then is the port released.
    while (::read(0, &c, 1) > 0) {
    }
    ::close(fd);
    return 0;
}

// Child: lists the modems as the service-centre editor and the modems
// dialog do, and prints what the user sees.
int listAsChild(int argc, char **argv)
{
    // A fresh config folder and the offscreen platform let the child, running as another user,
    // start without the caller's settings or a display; the folder is removed when the function
    // returns.
    QTemporaryDir config(QDir::tempPath() + QStringLiteral("/tellaro-portcheck-XXXXXX"));
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setModems({{QStringLiteral("Desk modem"), QString::fromLocal8Bit(argv[2]), {}}});
    DebugPanes panes;
    TAPISubs tapi(&panes);
    tapi.InitializeTapi();
    QStringList list;
    tapi.ListLineDevices(list);
    ModemsDialog dialog;
    dialog.lstModems->setCurrentRow(0);
    // Prefixed lines let the parent find each result in one stdout stream. The LOG text keeps the
    // log's own CRLF line ends.
    printf("LIST %s\n", qPrintable(list.join(u'|')));
    printf("DIALOG %s\n", qPrintable(dialog.lblStatus->text()));
    printf("LOG %s", qPrintable(panes.tapiLog()));
    return 0;
}

} // namespace

class tst_PortProblems : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void explained_data();
    void explained();
    void permissionExplainedToUserWithoutRights_data();
    void permissionExplainedToUserWithoutRights();

private:
    // Owns the QTemporaryDir that isolateSettings returns and keeps it alive until the test object
    // is destroyed.
    QScopedPointer<QTemporaryDir> m_settings;
};

void tst_PortProblems::initTestCase()
{
    m_settings.reset(isolateSettings());
}

void tst_PortProblems::explained_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("listed"); // by its name, not as "Not Available"
    QTest::newRow("missing") << "missing" << false;
    QTest::newRow("not a serial device") << "file" << false;
    QTest::newRow("not a port at all") << "nonsense" << false;
    // Only a held port still shows its name in the list; its problem appears once a call tries to
    // take the port.
    QTest::newRow("held by another program") << "held" << true;
}

void tst_PortProblems::explained()
{
    QFETCH(QString, kind);
    QFETCH(bool, listed);
    QTemporaryDir dir;
    PtyPeer modem;
    QProcess holder;
    QString port, expected;
    if (kind == QLatin1String("missing")) {
        // A path inside the new, empty temporary folder, so it cannot exist.
        port = dir.filePath(QStringLiteral("ttyUSB7"));
        expected = QStringLiteral("The port %1 does not exist. Check that the device is plugged in "
                                  "and switched on, or choose its port again under Properties, Modems.")
                       .arg(port);
    } else if (kind == QLatin1String("file")) {
        // Opening for writing creates an empty regular file: the path exists but is no device.
        port = dir.filePath(QStringLiteral("modem.txt"));
        QFile f(port);
        QVERIFY(f.open(QIODevice::WriteOnly));
        expected = QStringLiteral("%1 is not a serial device. Choose the serial port of the modem "
                                  "(such as /dev/ttyUSB0) under Properties, Modems.").arg(port);
    } else if (kind == QLatin1String("nonsense")) {
        // It has no slash and no prefix, so it matches none of the accepted forms that the
        // expected text lists.
        port = QStringLiteral("ttyS0");
        expected = QStringLiteral("The port \"ttyS0\" is not a device path, direct:PATH, "
                                  "tcp:HOST:PORT or tls:HOST:PORT.");
    } else {
        port = modem.path();
        // The test binary starts itself again with --hold, so the holder is a real second process
        // with a pid of its own.
        holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold"), port});
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readLine(), QByteArray("held\n"));
        // The expected text names the holder by its file name cut to 15 characters, plus its pid;
        // for example, tst_portproblems becomes tst_portproblem.
        expected = QStringLiteral("The port %1 is in use by another program (\"%2\", process %3). "
                                  "Close that program, or wait until it lets go of the port, and "
                                  "try again.")
                       .arg(port, QFileInfo(QCoreApplication::applicationFilePath()).fileName().left(15),
                            QString::number(holder.processId()));
    }
    // Written before TAPISubs is set up, because initialisation reads this modem list.
    setModems({{QStringLiteral("Desk modem"), port, {}}});

    // The service-centre editor's list, and the TAPI log beside it.
    DebugPanes panes;
    TAPISubs tapi(&panes);
    tapi.InitializeTapi();
    QComboBox list;
    tapi.ListLineDevices(&list);
    // A usable port is listed by its modem name; an unusable one is listed as Not Available, with
    // the explanation as its tooltip.
    QCOMPARE(list.itemText(0), listed ? QStringLiteral("Desk modem") : QStringLiteral("Not Available"));
    if (!listed) {
        QCOMPARE(list.itemData(0, Qt::ToolTipRole).toString(), expected);
        // The error line and the explanation must follow each other, joined by CRLF.
        QVERIFY2(panes.tapiLog().contains(QStringLiteral("LINEERR_NODEVICE [80000042] - lineGetDevCaps\r\n"
                                                         "004: Line #0: ") + expected + "\r\n"),
                 qPrintable(panes.tapiLog()));
    } else {
        // A held port is found out when the call tries to take it.
        QVERIFY(tapi.OpenLine(0));
        // The failed dial on the held port is expected to return 1.
        QCOMPARE(tapi.MakeCall(QStringLiteral("5551234")), 1);
        // Only the last two log lines are checked. Their first five characters, a per-line prefix,
        // are copied from the log itself, so only the rest of each line is compared.
        const QStringList lines = panes.tapiLog().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.mid(lines.size() - 2),
                 QStringList({lines.at(lines.size() - 2).left(5) + "LINEERR_INUSE [8000000F] - lineMakeCall",
                              lines.last().left(5) + "Line #0: " + expected}));
        tapi.CloseLine();
    }

    // The modems dialog: the list entry in a few words, the whole story
    // beside it; a query of a held or missing port says the same.
    ModemsDialog dialog;
    // Selecting row 0 is what fills lblStatus for that modem.
    dialog.lstModems->setCurrentRow(0);
    if (!listed) {
        QCOMPARE(dialog.lblStatus->text(), expected);
        QVERIFY(!dialog.lblStatus->isHidden());
    } else {
        QVERIFY(dialog.lblStatus->isHidden());
    }
    if (kind == QLatin1String("held") || kind == QLatin1String("missing")) {
        // The query button has no member pointer and is found by its object name.
        dialog.findChild<QPushButton *>(QStringLiteral("cmdQuery"))->click();
        QCOMPARE(dialog.txtQuery->toPlainText(), expected);
    }
    // Adding a modem on such a port says so before the user leaves the dialog.
    AddModemDialog add(nullptr, {QStringLiteral("Desk modem"), port, {}});
    // The port warning is visible exactly when the list shows Not Available.
    QCOMPARE(add.lblPortStatus->isHidden(), listed);
    // The text is not compared for the "nonsense" port.
    if (!listed && kind != QLatin1String("nonsense"))
        QCOMPARE(add.lblPortStatus->text(), expected);

    // Closing stdin ends holdPort's read loop. For the other kinds the holder never started and is
    // already NotRunning.
    holder.closeWriteChannel();
    QVERIFY(holder.state() == QProcess::NotRunning || holder.waitForFinished(5000));
}

void tst_PortProblems::permissionExplainedToUserWithoutRights_data()
{
    QTest::addColumn<QString>("deviceGroup");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("expected"); // %1 the device
    QTest::newRow("group may use it, user not in it")
        << "dialout" << 0660
        << "No permission to use %1: the device belongs to the group \"dialout\", and the user "
           "\"nobody\" is not a member of it. Add the user to that group (sudo usermod -aG dialout "
           "nobody), then log out and back in.";
    QTest::newRow("only the owner may use it")
        << "tty" << 0620
        << "No permission to use %1: its permissions (owner \"root\", group \"tty\", mode 0620) do "
           "not let its group read and write it, so joining the group does not help. Serial ports "
           "usually belong to the group \"dialout\" with read and write for the group: ask the "
           "administrator to set the device up that way (a udev rule) and to add the user "
           "\"nobody\" to \"dialout\".";
}

void tst_PortProblems::permissionExplainedToUserWithoutRights()
{
    QFETCH(QString, deviceGroup);
    QFETCH(int, mode);
    QFETCH(QString, expected);
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    // Switching to another user needs root and setpriv, so without them the test skips instead of
    // failing.
    if (::geteuid() != 0 || setpriv.isEmpty() || !::getpwnam("nobody") || !::getgrnam("nogroup"))
        QSKIP("needs root and setpriv to run a check as the user nobody");
    const struct group *gr = ::getgrnam(deviceGroup.toLocal8Bit().constData());
    // The device group named by the row may not exist on this machine.
    if (!gr)
        QSKIP("no such group here");
    PtyPeer modem;
    const QByteArray path = modem.path().toLocal8Bit();
    // The device gets owner root and the row's group, then the row's mode: 0660 lets the group
    // read and write, while 0620 gives the group write only, so joining the group would not help.
    QVERIFY(::chown(path.constData(), 0, gr->gr_gid) == 0);
    QVERIFY(::chmod(path.constData(), mode_t(mode)) == 0);

    QProcess child;
    // setpriv drops to nobody:nogroup with no supplementary groups, then runs this binary with
    // --list. Both modes deny others any access, so the child cannot open the port.
    child.start(setpriv, {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                          QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath(),
                          QStringLiteral("--list"), modem.path()});
    QVERIFY(child.waitForFinished(30000));
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    QVERIFY2(child.exitCode() == 0, qPrintable(out + child.readAllStandardError()));
    // Fills %1 of the expected text with the pty path.
    const QString text = expected.arg(modem.path());
    QVERIFY2(out.contains(QStringLiteral("LIST Not Available\n")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("DIALOG ") + text + u'\n'), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("LINEERR_NODEVICE [80000042] - lineGetDevCaps\r\n"
                                         "004: Line #0: ") + text + QStringLiteral("\r\n")),
             qPrintable(out));
}

// Dispatches the two child roles before QTest parses argv. Any other command line runs the tests
// under a QApplication, which the dialogs need.
int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--hold") == 0)
        return holdPort(argv[2]);
    if (argc == 3 && qstrcmp(argv[1], "--list") == 0)
        return listAsChild(argc, argv);
    QApplication app(argc, argv);
    tst_PortProblems t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_portproblems.moc"
