// The built program run as a script or an automation client would run it:
// offscreen, with a data folder of its own, a modem that is the service-
// centre simulator on a pseudo-terminal, and a private session bus.
#include "app/remote.h"
#include "store/records.h"

#include "tst_remote_fixture.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <csignal>
#include <sys/types.h>

class TestCli : public QObject
{
    Q_OBJECT

    QString m_build;

    struct Setup {
        QTemporaryDir dir;
        QProcess sim;
        PrivateBus bus;
        QString root() const { return dir.filePath(QStringLiteral("data")); }
        QString record() const { return dir.filePath(QStringLiteral("sim-record.jsonl")); }
        QProcessEnvironment env;

        ~Setup()
        {
            sim.terminate();
            if (!sim.waitForFinished(5000))
                sim.kill();
        }
    };

    // A data folder, settings whose one modem is a fresh simulator, and a
    // private bus. simArgs add centre options to the simulator.
    bool prepare(Setup &s, const QStringList &simArgs = {}, bool withServiceDir = false)
    {
        if (!s.dir.isValid())
            return false;
        Fixture::writeDataFolder(s.root());
        // Dora has no number: queueing for her is refused by a message box.
        QVector<DirectoryEntry> directory;
        const QString phones = DataFolder{s.root()}.phones();
        if (!DataFiles::loadDirectory(phones, &directory).ok())
            return false;
        directory << Fixture::person(QStringLiteral("Dora"), QString(), QStringLiteral("Alpha Paging"));
        if (!DataFiles::saveDirectory(phones, directory).ok())
            return false;
        s.sim.start(m_build + QStringLiteral("/tools/sim/tellaro-sim"),
                    QStringList{"--record", s.record(), "--transcript",
                                s.dir.filePath(QStringLiteral("sim-transcript.txt")),
                                "--answer-delay", "50", "--hangup-delay", "50"}
                        + simArgs);
        if (!s.sim.waitForStarted(5000))
            return false;
        while (!s.sim.canReadLine() && s.sim.waitForReadyRead(5000)) {
        }
        const QString first = QString::fromUtf8(s.sim.readLine()).trimmed();
        if (!first.startsWith(QLatin1String("PTY ")))
            return false;

        const QString config = s.dir.filePath(QStringLiteral("config"));
        QSettings ini(config + QStringLiteral("/Tellaro/Tellaro.ini"), QSettings::IniFormat);
        ini.beginWriteArray(QStringLiteral("Modems"), 1);
        ini.setArrayIndex(0);
        ini.setValue(QStringLiteral("Name"), QStringLiteral("Simulator"));
        ini.setValue(QStringLiteral("Port"), first.mid(4));
        ini.endArray();
        ini.setValue(QStringLiteral("Location/CountryCode"), QStringLiteral("1"));
        ini.setValue(QStringLiteral("Location/CityCode"), QStringLiteral("800"));
        ini.sync();

        s.env = QProcessEnvironment::systemEnvironment();
        s.env.insert(QStringLiteral("TELLARO_HOME"), s.root());
        s.env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        s.env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        s.env.insert(QStringLiteral("TELLARO_TIME_SCALE"), QStringLiteral("0.2"));
        if (!s.bus.start(withServiceDir ? m_build + QStringLiteral("/dbus-1/services") : QString(),
                         s.env))
            return false;
        s.env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), s.bus.address());
        return true;
    }

    // As on a server with no screen: no display and no platform chosen.
    static void removeDisplay(QProcessEnvironment &env)
    {
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(name));
    }

    // Standard error of a command-line run: every line starts with a time
    // stamp; returned without them.
    static QStringList reportLines(QProcess &p)
    {
        static const QRegularExpression stamp(
            QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d (.*)$"));
        QStringList lines;
        for (const QString &line :
             QString::fromLocal8Bit(p.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch m = stamp.match(line);
            lines << (m.hasMatch() ? m.captured(1) : QStringLiteral("NO TIME STAMP: ") + line);
        }
        return lines;
    }

    static QList<QJsonObject> simRecords(const Setup &s)
    {
        QList<QJsonObject> out;
        QFile f(s.record());
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray &line : f.readAll().split('\n'))
                if (!line.trimmed().isEmpty())
                    out << QJsonDocument::fromJson(line).object();
        return out;
    }

    // gdbus as a shell script would call it; returns its standard output,
    // or its standard error when the call failed.
    static QString gdbus(const Setup &s, const QString &method, const QStringList &args = {})
    {
        QProcess p;
        p.setProcessEnvironment(s.env);
        p.start(QStringLiteral("gdbus"),
                QStringList{"call", "--session", "--dest", Automation::kService, "--object-path",
                            Automation::kObjectPath, "--method",
                            QLatin1String(Automation::kInterface) + u'.' + method}
                    + args);
        if (!p.waitForFinished(30000))
            return QStringLiteral("gdbus did not finish");
        return QString::fromUtf8(p.exitCode() == 0 ? p.readAllStandardOutput()
                                                   : p.readAllStandardError())
            .trimmed();
    }

    static bool serviceOnBus(const Setup &s)
    {
        QDBusConnection c = QDBusConnection::connectToBus(s.bus.address(), s.bus.address());
        const bool up = c.interface()->isServiceRegistered(QLatin1String(Automation::kService));
        QDBusConnection::disconnectFromBus(s.bus.address());
        return up;
    }

    static QString recipient(const QString &name)
    {
        const QString number = name == QLatin1String("Alice") ? QStringLiteral("5551111")
                                                                : QStringLiteral("5552222");
        return recipientDigits(QueueEntry{QStringLiteral("1"), QStringLiteral("0212"), number,
                                          QString(), 0, 0, QString()});
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_build = qEnvironmentVariable("TELLARO_BUILD_DIR");
        if (m_build.isEmpty() || !QFileInfo(m_build + QStringLiteral("/src/tellaro")).isExecutable())
            QSKIP("TELLARO_BUILD_DIR does not hold the built program");
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("gdbus")).isEmpty())
            QSKIP("dbus-daemon and gdbus are needed");
    }

    // Answered before anything needs a display: without one, a started
    // window would abort the program.
    void informationOptions_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("version") << "--version" << "Tellaro " TELLARO_TEST_VERSION;
        QTest::newRow("help") << "--help" << "Usage: tellaro [NAME [WORD]...]";
    }
    void informationOptions()
    {
        QFETCH(QString, option);
        QFETCH(QString, firstLine);
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        removeDisplay(env);
        env.insert(QStringLiteral("TELLARO_HOME"), home.filePath(QStringLiteral("data")));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(m_build + QStringLiteral("/src/tellaro"), {option});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).section(u'\n', 0, 0), firstLine);
    }

    // `tellaro NAME word1 word2`: the message goes out, the program ends by
    // itself, and its exit status says whether the message was sent. The
    // caller reads what happened on standard error: time-stamped status
    // lines, then the outcome record; standard output stays quiet.
    void commandLineRun_data()
    {
        QTest::addColumn<bool>("headless"); // no display at all, no platform chosen
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("outcome"); // at the simulator, empty: no page
        QTest::addColumn<int>("copies");      // how often the page reached it
        QTest::addColumn<QStringList>("outbox");
        QTest::addColumn<QString>("report"); // the start of a line standard error must hold

        // Qt takes the options it knows out of the argument list it keeps;
        // in a message they are words like any other.
        QTest::newRow("words that Qt takes for its options")
            << false << QStringList{"Alice", "-reverse", "now", "-style", "fusion", "-session", "x"}
            << QStringList() << 0 << "accepted" << 1 << QStringList{"Message Sent Successfully"}
            << "There are no more messages in the queue";
        QTest::newRow("message accepted, no display")
            << true << QStringList{"Alice", "word1", "word2"} << QStringList() << 0 << "accepted"
            << 1 << QStringList{"Message Sent Successfully"} << "Message Sent Successfully";
        QTest::newRow("message refused by the centre, no display")
            << true << QStringList{"Alice", "word1", "word2"}
            << QStringList{"--behaviour", "refuse-rs"} << 1 << "refused" << 1
            << QStringList{"Message Rejected By Pager Company"}
            << "There are no more messages in the queue";
        // NAK asks for the block again: three copies, then it counts as refused.
        QTest::newRow("every copy answered with NAK")
            << false << QStringList{"Alice", "word1", "word2"}
            << QStringList{"--behaviour", "refuse-nak"} << 1 << "refused" << 3
            << QStringList{"Message Rejected By Pager Company"}
            << "There are no more messages in the queue";
        // Refused before it is queued, with the reason in the outbox.
        QTest::newRow("characters the line cannot carry")
            << false
            << QStringList{"Alice", "\u0393\u03B5\u03B9\u03AC", "\u03C3\u03BF\u03C5",
                           "\u03BA\u03CC\u03C3\u03BC\u03B5", "\u2713", "\U0001F600"}
            << QStringList() << 1 << "" << 0
            << QStringList{"Aborted - Message holds characters that cannot be sent: U+0393, U+03B5, "
                           "U+03B9, U+03AC, U+03C3, U+03BF, U+03C5, U+03BA, U+03CC, U+03BC, U+2713, "
                           "U+1F600"}
            << "This message holds characters that cannot be sent to a pager: ";
        QTest::newRow("name not in the directory")
            << false << QStringList{"Zed", "word1", "word2"} << QStringList() << 1 << "" << 0
            << QStringList{"Aborted - Zed is not in Telephone Directory"}
            << "Name Not in Telephone Directory";
        // The check would show a box; nobody is there to click it.
        QTest::newRow("entry without a number: the box goes to standard error")
            << true << QStringList{"Dora", "word1"} << QStringList() << 1 << "" << 0 << QStringList()
            << "Tellaro: Please Enter A Telephone Number";
    }
    void commandLineRun()
    {
        QFETCH(bool, headless);
        QFETCH(QStringList, args);
        QFETCH(QStringList, simArgs);
        QFETCH(int, exitCode);
        QFETCH(QString, outcome);
        QFETCH(int, copies);
        QFETCH(QStringList, outbox);
        QFETCH(QString, report);

        Setup s;
        QVERIFY(prepare(s, simArgs));
        if (headless)
            removeDisplay(s.env);
        QProcess tellaro;
        tellaro.setProcessEnvironment(s.env);
        tellaro.start(m_build + QStringLiteral("/src/tellaro"), args);
        QVERIFY(tellaro.waitForStarted(5000));
        QVERIFY2(tellaro.waitForFinished(90000), "the program did not end by itself");
        QCOMPARE(tellaro.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tellaro.exitCode(), exitCode);
        QCOMPARE(tellaro.readAllStandardOutput(), QByteArray());

        const QStringList lines = reportLines(tellaro);
        QVERIFY2(!lines.filter(QStringLiteral("NO TIME STAMP")).size(), qPrintable(lines.join(u'\n')));
        QVERIFY2(std::any_of(lines.cbegin(), lines.cend(),
                             [&report](const QString &line) { return line.startsWith(report); }),
                 qPrintable(lines.join(u'\n')));
        // The last line names the outcome record, or says there is none.
        const QString last = lines.isEmpty() ? QString() : lines.last();
        if (outbox.isEmpty()) {
            QCOMPARE(last, QStringLiteral("Outcome: Not sent - the message was not queued"));
        } else {
            const QString prefix = QStringLiteral("Outcome: ") + outbox.at(0) + QStringLiteral(" (")
                + DataFolder{s.root()}.outbox() + u'/';
            QVERIFY2(last.startsWith(prefix) && last.endsWith(QLatin1String(".msg)")), qPrintable(last));
            const QString file = last.mid(last.indexOf(u'(') + 1).chopped(1);
            QCOMPARE(Outbox::readStatus(Outbox::readFile(file)), outbox.at(0));
        }

        const QList<QJsonObject> pages = simRecords(s);
        QCOMPARE(pages.size(), copies);
        for (const QJsonObject &page : pages) {
            QCOMPARE(page.value("text").toString(), QStringList(args.mid(1)).join(u' '));
            QCOMPARE(page.value("recipient").toString(), recipient(args.at(0)));
            QCOMPARE(page.value("outcome").toString(), outcome);
        }
        QCOMPARE(Fixture::outboxStatuses(s.root()), outbox);
    }

    // No arguments means the window is wanted. Without a display the
    // program says so in one line and ends with status 2 instead of
    // aborting; a display that is named but cannot be opened is the same,
    // and so is a platform chosen for a display that is not there.
    void noDisplayWithoutArguments_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("platform");
        QTest::newRow("no display") << QString() << QString();
        QTest::newRow("a display nobody serves") << QStringLiteral(":197") << QString();
        QTest::newRow("X11 chosen, no display") << QString() << QStringLiteral("xcb");
    }
    void noDisplayWithoutArguments()
    {
        QFETCH(QString, display);
        QFETCH(QString, platform);
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        removeDisplay(env);
        if (!display.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), display);
        if (!platform.isEmpty())
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        env.insert(QStringLiteral("TELLARO_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(m_build + QStringLiteral("/src/tellaro"), QStringList());
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit); // no abort, no core
        QCOMPARE(p.exitCode(), 2);
        QCOMPARE(p.readAllStandardOutput(), QByteArray());
        // Qt may add its own warning about the display it could not open.
        const QStringList lines =
            QString::fromLocal8Bit(p.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts)
                .filter(QStringLiteral("tellaro:"));
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.at(0).contains(QLatin1String("needs a display"))
                     && lines.at(0).contains(QLatin1String("tellaro NAME MESSAGE")),
                 qPrintable(lines.at(0)));
        QVERIFY(!QFileInfo::exists(DataFolder{home.filePath(QStringLiteral("data"))}.queue()));
    }

    // An automation client starts the program, queues by name, asks for a
    // send, and the program ends once the send run is over.
    void automationSendReachesSimulator()
    {
        Setup s;
        QVERIFY(prepare(s));
        removeDisplay(s.env); // runs offscreen by itself
        QProcess tellaro;
        tellaro.setProcessEnvironment(s.env);
        tellaro.start(m_build + QStringLiteral("/src/tellaro"), {QStringLiteral("-Embedding")});
        QVERIFY(tellaro.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(serviceOnBus(s), 15000);

        const QString refused = gdbus(s, "TellaroQueueGroup", {"'never queued'", "7"});
        QVERIFY2(refused.contains(QLatin1String(Automation::kInvalidIndex)), qPrintable(refused));
        QCOMPARE(gdbus(s, "TellaroQueueByName", {"'via the bus'", "'Bob'"}), QStringLiteral("()"));
        QCOMPARE(gdbus(s, "TellaroSendMessages"), QStringLiteral("()"));
        QVERIFY2(tellaro.waitForFinished(90000), "the program did not end after the send run");
        QCOMPARE(tellaro.exitCode(), 0);

        const QList<QJsonObject> pages = simRecords(s);
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages.at(0).value("text").toString(), QStringLiteral("via the bus"));
        QCOMPARE(pages.at(0).value("recipient").toString(), recipient(QStringLiteral("Bob")));
        QCOMPARE(Fixture::outboxStatuses(s.root()), QStringList{"Message Sent Successfully"});
    }

    // Nobody can click a box in an automation run: a check that would show
    // one writes it to standard error, the call returns, and the run counts
    // as failed however it ends.
    void automationBoxGoesToStandardError()
    {
        Setup s;
        QVERIFY(prepare(s));
        removeDisplay(s.env);
        QProcess tellaro;
        tellaro.setProcessEnvironment(s.env);
        tellaro.start(m_build + QStringLiteral("/src/tellaro"), {QStringLiteral("-Embedding")});
        QVERIFY(tellaro.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(serviceOnBus(s), 15000);

        QCOMPARE(gdbus(s, "TellaroQueueByName", {"''", "'Bob'"}), QStringLiteral("()"));
        QCOMPARE(gdbus(s, "TellaroClose"), QStringLiteral("()"));
        QVERIFY(tellaro.waitForFinished(30000));
        QCOMPARE(tellaro.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tellaro.exitCode(), 1);
        QCOMPARE(tellaro.readAllStandardOutput(), QByteArray());
        QVERIFY(reportLines(tellaro).contains(
            QStringLiteral("Tellaro: Please Enter Some Text For Your Message")));
        QVERIFY(simRecords(s).isEmpty());
    }

    // A second copy with a command line only brings the running one to the
    // front: nothing is queued or sent, and its exit status says so.
    void secondCopySendsNothing()
    {
        Setup s;
        QVERIFY(prepare(s));
        QProcess first;
        first.setProcessEnvironment(s.env);
        first.start(m_build + QStringLiteral("/src/tellaro"), {QStringLiteral("-Embedding")});
        QVERIFY(first.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(serviceOnBus(s), 15000);

        QProcess second;
        second.setProcessEnvironment(s.env);
        second.start(m_build + QStringLiteral("/src/tellaro"), {"Alice", "not", "sent"});
        QVERIFY(second.waitForFinished(15000));
        QCOMPARE(second.exitCode(), 1);

        QCOMPARE(gdbus(s, "TellaroClose"), QStringLiteral("()"));
        QVERIFY(first.waitForFinished(30000));
        QVERIFY(simRecords(s).isEmpty());
        QVERIFY(Fixture::outboxStatuses(s.root()).isEmpty());
        QVERIFY(!QFileInfo::exists(DataFolder{s.root()}.queue()));
    }

    // Killed outright (a crash, the out-of-memory killer, a power cut), the
    // program loses no page: after a restart each message is either in the
    // outbox with its record or back in the queue, never both, never neither.
    void killedProgramLosesNothing_data()
    {
        QTest::addColumn<bool>("duringCall");
        QTest::newRow("queued, before a send") << false;
        QTest::newRow("in the middle of a send run") << true;
    }
    void killedProgramLosesNothing()
    {
        QFETCH(bool, duringCall);
        Setup s;
        QVERIFY(prepare(s, {"--answer-delay", "300"}));
        removeDisplay(s.env);
        const QStringList pages{"page one", "page two", "page three"};
        {
            QProcess tellaro;
            tellaro.setProcessEnvironment(s.env);
            tellaro.start(m_build + QStringLiteral("/src/tellaro"), {QStringLiteral("-Embedding")});
            QVERIFY(tellaro.waitForStarted(5000));
            QTRY_VERIFY_WITH_TIMEOUT(serviceOnBus(s), 15000);
            const QStringList names{"Alice", "Bob", "Alice"};
            for (int i = 0; i < pages.size(); ++i)
                QCOMPARE(gdbus(s, "TellaroQueueByName",
                               {u'\'' + pages.at(i) + u'\'', u'\'' + names.at(i) + u'\''}),
                         QStringLiteral("()"));
            if (duringCall) {
                QCOMPARE(gdbus(s, "TellaroSendMessages"), QStringLiteral("()"));
                // One page has reached the centre; the run is under way.
                QTRY_VERIFY_WITH_TIMEOUT(!simRecords(s).isEmpty(), 60000);
            }
            // Killed the moment the last reply came: "queued" meant on disk.
            ::kill(static_cast<pid_t>(tellaro.processId()), SIGKILL);
            QVERIFY(tellaro.waitForFinished(10000));
            QCOMPARE(tellaro.exitStatus(), QProcess::CrashExit);
        }
        // Nothing may still be talking to the centre before we look.
        const QList<QJsonObject> accepted = simRecords(s);

        QProcess again;
        again.setProcessEnvironment(s.env);
        again.start(m_build + QStringLiteral("/src/tellaro"), {QStringLiteral("-Embedding")});
        QVERIFY(again.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(serviceOnBus(s), 15000);
        QCOMPARE(gdbus(s, "TellaroClose"), QStringLiteral("()"));
        QVERIFY(again.waitForFinished(30000));
        QCOMPARE(again.exitStatus(), QProcess::NormalExit);

        const DataFolder folder{s.root()};
        QVERIFY(!QFileInfo::exists(folder.unsent()));
        QVector<QueueEntry> queued;
        if (QFileInfo::exists(folder.queue()))
            QVERIFY(DataFiles::loadQueue(folder.queue(), &queued).ok());
        QStringList inQueue;
        for (int i = 1; i < queued.size(); ++i)
            inQueue << queued.at(i).Message;
        QStringList recorded;
        for (const QString &name :
             QDir(folder.outbox()).entryList({QStringLiteral("*.msg")}, QDir::Files)) {
            const QString text = Outbox::readFile(folder.outbox() + u'/' + name);
            QCOMPARE(Outbox::readStatus(text), QStringLiteral("Message Sent Successfully"));
            recorded << Outbox::readResendMessage(text);
        }
        for (const QString &page : pages)
            QVERIFY2(inQueue.count(page) + recorded.count(page) == 1,
                     qPrintable(page + QStringLiteral(": queue ") + inQueue.join(u'|')
                                + QStringLiteral("; outbox ") + recorded.join(u'|')));
        if (duringCall)
            QVERIFY(!recorded.isEmpty() || !accepted.isEmpty());
        else
            QCOMPARE(inQueue, pages);
    }

    // The build tree's activation file starts the program on the first call;
    // TellaroClose answers and then ends it.
    void busActivation()
    {
        Setup s;
        QVERIFY(prepare(s, {}, true));
        QVERIFY(!serviceOnBus(s));
        QCOMPARE(gdbus(s, "TellaroShow"), QStringLiteral("()"));
        QVERIFY(serviceOnBus(s));
        QCOMPARE(gdbus(s, "TellaroQueueByName", {"'saved at close'", "'Alice'"}), QStringLiteral("()"));
        QCOMPARE(gdbus(s, "TellaroClose"), QStringLiteral("()"));
        QTRY_VERIFY_WITH_TIMEOUT(!serviceOnBus(s), 15000);
        QVector<QueueEntry> saved;
        QVERIFY(DataFiles::loadQueue(DataFolder{s.root()}.queue(), &saved).ok());
        QCOMPARE(saved.size(), 2);
        QCOMPARE(saved.at(1).Message, QStringLiteral("saved at close"));
        QVERIFY(simRecords(s).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
