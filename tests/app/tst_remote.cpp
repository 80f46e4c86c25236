// The command line as Load examines it, and the automation class called over
// a real session bus (a private dbus-daemon of this test) on a main window
// running offscreen in this process.
#include "app/frmmain.h"
#include "app/remote.h"
#include "ui/showmessage.h"

#include "tst_remote_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTimer>
#include <QXmlStreamReader>

Q_DECLARE_METATYPE(QVariantList)

class TestRemote : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    PrivateBus m_bus;
    QStringList m_prompts;

    QString root() const { return m_home.filePath(QStringLiteral("data")); }

    void resetData()
    {
        Fixture::clearOutbox(root());
        // A window destroyed without being closed leaves its unsent messages
        // behind, as a killed program does; each case starts without them.
        QFile::remove(DataFolder{root()}.queue());
        QFile::remove(DataFolder{root()}.unsent());
        m_prompts.clear();
    }

    QDBusMessage call(const QString &method, const QVariantList &args = {},
                      const QString &interface = QLatin1String(Automation::kInterface))
    {
        QDBusConnection client =
            QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("tst_remote client"));
        QDBusMessage msg = QDBusMessage::createMethodCall(QLatin1String(Automation::kService),
                                                          QLatin1String(Automation::kObjectPath),
                                                          interface, method);
        msg.setArguments(args);
        // The window answers on this thread, so wait while processing events.
        QDBusPendingCall pending = client.asyncCall(msg, 10000);
        for (int i = 0; i < 1000 && !pending.isFinished(); ++i)
            QTest::qWait(10);
        return pending.reply();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("TELLARO_HOME", root().toUtf8());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
        qputenv("TELLARO_TIME_SCALE", "0.01");
        Fixture::writeDataFolder(root());
        setMessageAnswerer([this](const QString &prompt, MsgStyle, const QString &) {
            m_prompts << prompt;
            return MsgResult::Ok;
        });
        if (!m_bus.start())
            QSKIP("dbus-daemon is not available");
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.address().toUtf8());
    }
    void init() { resetData(); }

    // ------------------------------------------------------- command line

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("minimised");
        QTest::addColumn<QString>("queued");  // message text, empty: none
        QTest::addColumn<QStringList>("outbox");
        QTest::addColumn<bool>("runStarted");

        QTest::newRow("name and two words")
            << QStringList{"Alice", "word1", "word2"} << true << "word1 word2" << QStringList() << true;
        QTest::newRow("a lone name is also the message")
            << QStringList{"Alice"} << true << "Alice" << QStringList() << true;
        QTest::newRow("blanks and tabs inside arguments separate words")
            << QStringList{"Alice  \t hi", "there"} << true << "hi there" << QStringList() << true;
        QTest::newRow("name not in the directory")
            << QStringList{"Zed", "hello"} << true << ""
            << QStringList{"Aborted - Zed is not in Telephone Directory"} << true;
        QTest::newRow("characters the line cannot carry")
            << QStringList{"Alice", "\u0393\u03B5\u03B9\u03AC", "\u2713", "caf\u00E9"} << true << ""
            << QStringList{"Aborted - Message holds characters that cannot be sent: "
                           "U+0393, U+03B5, U+03B9, U+03AC, U+2713"}
            << true;
        QTest::newRow("started by an automation client")
            << QStringList{"-Embedding"} << true << "" << QStringList() << false;
        QTest::newRow("no arguments") << QStringList() << false << "" << QStringList() << false;
        QTest::newRow("blank arguments only")
            << QStringList{" ", "\t"} << false << "" << QStringList() << false;
    }
    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, minimised);
        QFETCH(QString, queued);
        QFETCH(QStringList, outbox);
        QFETCH(bool, runStarted);

        frmMain w;
        w.startAsProgram({}); // publishes the automation class, as the program does
        w.GetCommandLine(args);
        QCOMPARE(w.isMinimized(), minimised);
        QCOMPARE(w.state().queue.count(), queued.isEmpty() ? 0 : 1);
        if (!queued.isEmpty()) {
            const QueueEntry &e = w.state().queue.queue.at(1);
            QCOMPARE(e.Message, queued);
            QCOMPARE(e.Number, QStringLiteral("5551111"));
            QCOMPARE(e.ServiceName, QStringLiteral("Alpha Paging"));
            QVERIFY(w.timSendMessages->isActive());
        }
        QCOMPARE(Fixture::outboxStatuses(root()), outbox);
        QCOMPARE(w.tmrCommandLine->isActive(), runStarted);
        QVERIFY(m_prompts.isEmpty());
    }

    // A command-line run ends once its send run is over, whether or not a
    // call ever came up: here no modem is configured, so the line cannot be
    // opened and the message leaves with that record.
    void commandLineRunEnds_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("outbox");
        QTest::newRow("nothing queued")
            << QStringList{"Zed", "hello"}
            << QStringList{"Aborted - Zed is not in Telephone Directory"};
        QTest::newRow("send run without a call")
            << QStringList{"Alice", "hello"}
            << QStringList{"Aborted - Unable to Open Line, Re-Starting Tapi"};
        QTest::newRow("message the line cannot carry")
            << QStringList{"Alice", "\U0001F600"}
            << QStringList{"Aborted - Message holds characters that cannot be sent: U+1F600"};
    }
    void commandLineRunEnds()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, outbox);

        frmMain w;
        w.startAsProgram({}); // publishes the automation class, as the program does
        w.show();
        QSignalSpy exits(w.mnuExit, &QAction::triggered);
        w.GetCommandLine(args);
        QTRY_COMPARE_WITH_TIMEOUT(exits.count(), 1, 10000);
        QCOMPARE(Fixture::outboxStatuses(root()), outbox);
        QVERIFY(!w.isVisible());
        QVERIFY(!w.tmrCommandLine->isActive());
        QVERIFY(!w.tmrCommandCompleted->isActive());
    }

    // --------------------------------------------------------- automation

    // The method names, argument names, types and order are the contract
    // with client programs.
    void introspectedInterface()
    {
        frmMain w;
        w.startAsProgram({}); // publishes the automation class, as the program does
        const QDBusMessage reply =
            call(QStringLiteral("Introspect"), {}, QStringLiteral("org.freedesktop.DBus.Introspectable"));
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QXmlStreamReader xml(reply.arguments().value(0).toString());
        QMap<QString, QStringList> methods;
        bool inRemote = false;
        QString method;
        while (!xml.atEnd()) {
            if (!xml.readNextStartElement())
                continue;
            const auto a = xml.attributes();
            if (xml.name() == QLatin1String("interface"))
                inRemote = a.value(QLatin1String("name")) == QLatin1String(Automation::kInterface);
            else if (inRemote && xml.name() == QLatin1String("method"))
                methods[method = a.value(QLatin1String("name")).toString()];
            else if (inRemote && xml.name() == QLatin1String("arg"))
                methods[method] << QStringList{a.value(QLatin1String("name")).toString(),
                                              a.value(QLatin1String("type")).toString(),
                                              a.value(QLatin1String("direction")).toString()}
                                       .join(u':');
        }
        QMap<QString, QStringList> expected;
        expected["TellaroShow"];
        expected["TellaroClose"];
        expected["TellaroSendMessages"];
        expected["TellaroQueueMessage"] = QStringList{"Country:s:in", "Area:s:in", "Number:s:in",
                                                      "ProviderIndex:i:in", "Message:s:in"};
        expected["TellaroQueueByName"] = QStringList{"Message:s:in", "Name:s:in"};
        expected["TellaroQueueGroup"] = QStringList{"Message:s:in", "GroupIndex:i:in"};
        QCOMPARE(methods, expected);
    }

    void queueMessage()
    {
        frmMain w;
        w.startAsProgram({}); // publishes the automation class, as the program does
        const QDBusMessage reply = call(QStringLiteral("TellaroQueueMessage"),
                                        {"44", "20", "7946000", 1, "hello there"});
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QCOMPARE(w.state().queue.count(), 1);
        const QueueEntry &e = w.state().queue.queue.at(1);
        QCOMPARE(e.CountryCode, QStringLiteral("44"));
        QCOMPARE(e.AreaCode, QStringLiteral("20"));
        QCOMPARE(e.Number, QStringLiteral("7946000"));
        QCOMPARE(e.ServiceName, QStringLiteral("Beta Paging"));
        QCOMPARE(e.Message, QStringLiteral("hello there"));
        QCOMPARE(e.MessageId, 1);
        QVERIFY(!w.timSendMessages->isActive()); // queuing alone sends nothing
    }

    // During a call (the busy-line wait included) Queue and Send are
    // disabled in the menus; automation must queue and send all the same,
    // the message going out in the next run.
    void commandsRunDuringACall()
    {
        frmMain w;
        w.startAsProgram({}); // publishes the automation class, as the program does
        w.mnuQueue->setEnabled(false);
        w.mnuSend->setEnabled(false);
        QCOMPARE(call(QStringLiteral("TellaroQueueMessage"), {"44", "20", "7946000", 1, "mid-call"})
                     .type(),
                 QDBusMessage::ReplyMessage);
        QCOMPARE(w.state().queue.count(), 1);
        QCOMPARE(w.state().queue.queue.at(1).Message, QStringLiteral("mid-call"));
        QCOMPARE(call(QStringLiteral("TellaroSendMessages")).type(), QDBusMessage::ReplyMessage);
        QVERIFY(w.timSendMessages->isActive());
        // The compose boxes fall back to their captions for the next message.
        QCOMPARE(w.cmbGroupName->currentIndex(), -1);
        QCOMPARE(w.cmbGroupName->placeholderText(), QStringLiteral("Group Names"));
        w.timSendMessages->stop();
    }

    void queueByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("number"); // empty: nothing queued
        QTest::addColumn<QStringList>("outbox");
        QTest::newRow("entry on the second centre") << "Bob" << "5552222" << QStringList();
        QTest::newRow("names match ignoring case") << "bOB" << "5552222" << QStringList();
        QTest::newRow("not in the directory")
            << "Zed" << "" << QStringList{"Aborted - Zed is not in Telephone Directory"};
    }
    void queueByName()
    {
        QFETCH(QString, name);
        QFETCH(QString, number);
        QFETCH(QStringList, outbox);

        frmMain w;
        w.startAsProgram({}); // publishes the automation class, as the program does
        const QDBusMessage reply = call(QStringLiteral("TellaroQueueByName"), {"see you", name});
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QCOMPARE(w.state().queue.count(), number.isEmpty() ? 0 : 1);
        if (!number.isEmpty()) {
            // The centre box shows the recipient's centre, as if chosen there.
            QCOMPARE(w.Services->currentText(), w.state().queue.queue.at(1).ServiceName);
            QCOMPARE(w.state().queue.queue.at(1).Number, number);
            QCOMPARE(w.state().queue.queue.at(1).Message, QStringLiteral("see you"));
        }
        QCOMPARE(Fixture::outboxStatuses(root()), outbox);
        QVERIFY(!w.timSendMessages->isActive());
    }

    // lstGroup starts with what selecting the group loads from Data/ (the
    // group panel's part), so the rows hold with or without that panel.
    void queueGroup_data()
    {
        QTest::addColumn<int>("groupIndex");
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<QStringList>("numbers"); // queued, in order
        QTest::addColumn<QString>("status");
        QTest::newRow("every member, each with the message")
            << 0 << QStringList{"Alice", "Bob"} << QStringList{"5551111", "5552222"}
            << QueueTable::countText(2);
        QTest::newRow("group without members")
            << 1 << QStringList() << QStringList()
            << "Error Queueing Group Messages By Remote - Group Not Found";
    }
    void queueGroup()
    {
        QFETCH(int, groupIndex);
        QFETCH(QStringList, members);
        QFETCH(QStringList, numbers);
        QFETCH(QString, status);

        frmMain w;
        w.startAsProgram({}); // publishes the automation class, as the program does
        w.lstGroup->clear();
        w.lstGroup->addItems(members);
        QCOMPARE(call(QStringLiteral("TellaroQueueGroup"), {"all hands", groupIndex}).type(),
                 QDBusMessage::ReplyMessage);
        QCOMPARE(w.cmbGroupName->currentIndex(), groupIndex);
        QCOMPARE(w.state().queue.count(), numbers.size());
        for (int i = 0; i < numbers.size(); ++i) {
            QCOMPARE(w.state().queue.queue.at(i + 1).Number, numbers.at(i));
            QCOMPARE(w.state().queue.queue.at(i + 1).Message, QStringLiteral("all hands"));
        }
        QCOMPARE(w.statusText(), status);
        QVERIFY(m_prompts.isEmpty());
    }

    // A refused argument is an error reply. An index is checked when its
    // step comes, so the fields set before it keep their new contents; a
    // text that is too long is refused before anything changes.
    void refusedArguments_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("message"); // txtMessage afterwards
        QTest::addColumn<QString>("number");  // txtNumber afterwards
        QTest::addColumn<QString>("named");   // in the error text, when given

        const QString index = QLatin1String(Automation::kInvalidIndex);
        const QString argument = QLatin1String(Automation::kInvalidArgument);
        QTest::newRow("provider index past the end")
            << "TellaroQueueMessage" << QVariantList{"44", "20", "1234", 2, "msg"} << index << "msg" << "1234" << "";
        QTest::newRow("negative provider index")
            << "TellaroQueueMessage" << QVariantList{"44", "20", "1234", -1, "msg"} << index << "msg" << "1234" << "";
        QTest::newRow("provider index beyond 16 bits")
            << "TellaroQueueMessage" << QVariantList{"44", "20", "1234", 65536, "msg"} << index << "msg" << "1234" << "";
        QTest::newRow("group index past the end")
            << "TellaroQueueGroup" << QVariantList{"msg", 2} << index << "msg" << "" << "";
        QTest::newRow("negative group index")
            << "TellaroQueueGroup" << QVariantList{"msg", -1} << index << "msg" << "" << "";
        QTest::newRow("message longer than the message box")
            << "TellaroQueueMessage"
            << QVariantList{"44", "20", "1234", 0, QString(Automation::kMaxMessageChars + 1, u'x')}
            << argument << "" << "" << "";
        QTest::newRow("number longer than a field")
            << "TellaroQueueMessage"
            << QVariantList{"44", "20", QString(Automation::kMaxFieldChars + 1, u'1'), 0, "msg"}
            << argument << "" << "" << "";
        // Only what the number fields accept; nothing is filled in or queued.
        QTest::newRow("CR in the number")
            << "TellaroQueueMessage" << QVariantList{"44", "20", "555\r>vil", 0, "msg"}
            << argument << "" << "" << "";
        QTest::newRow("letters in the country code")
            << "TellaroQueueMessage" << QVariantList{"UK", "20", "1234", 0, "msg"}
            << argument << "" << "" << "";
        QTest::newRow("blank in the area code")
            << "TellaroQueueMessage" << QVariantList{"44", "2 0", "1234", 0, "msg"}
            << argument << "" << "" << "";
        QTest::newRow("name longer than a field")
            << "TellaroQueueByName" << QVariantList{"msg", QString(Automation::kMaxFieldChars + 1, u'n')}
            << argument << "" << "" << "";
        // Text that the line would turn into "?" is refused whole, naming
        // what cannot be sent; nothing is queued or recorded.
        const QString greek = QStringLiteral("\u0393\u03B5\u03B9\u03AC \u2713 \U0001F600");
        const QString named = QStringLiteral("\"\u0393\" (U+0393), \"\u03B5\" (U+03B5), "
                                             "\"\u03B9\" (U+03B9), \"\u03AC\" (U+03AC), "
                                             "\"\u2713\" (U+2713), \"\U0001F600\" (U+1F600)");
        QTest::newRow("queue message the line cannot carry")
            << "TellaroQueueMessage" << QVariantList{"44", "20", "1234", 0, greek} << argument << ""
            << "" << named;
        QTest::newRow("queue by name the line cannot carry")
            << "TellaroQueueByName" << QVariantList{greek, "Alice"} << argument << "" << "" << named;
        QTest::newRow("queue group the line cannot carry")
            << "TellaroQueueGroup" << QVariantList{greek, 0} << argument << "" << "" << named;
    }

    void refusedArguments()
    {
        QFETCH(QString, method);
        QFETCH(QVariantList, args);
        QFETCH(QString, error);
        QFETCH(QString, message);
        QFETCH(QString, number);
        QFETCH(QString, named);

        frmMain w;
        w.startAsProgram({}); // publishes the automation class, as the program does
        const QDBusMessage reply = call(method, args);
        QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
        QCOMPARE(reply.errorName(), error);
        if (!named.isEmpty())
            QVERIFY2(reply.errorMessage().contains(named), qPrintable(reply.errorMessage()));
        QCOMPARE(w.txtMessage->toPlainText(), message);
        QCOMPARE(w.txtNumber->text(), number);
        QCOMPARE(w.state().queue.count(), 0);
        QVERIFY(Fixture::outboxStatuses(root()).isEmpty());
        QVERIFY(m_prompts.isEmpty());
    }

    void showRestoresMinimisedWindow()
    {
        frmMain w;
        w.startAsProgram({}); // publishes the automation class, as the program does
        w.showMinimized();
        QCOMPARE(call(QStringLiteral("TellaroShow")).type(), QDBusMessage::ReplyMessage);
        QVERIFY(w.isVisible());
        QVERIFY(!w.isMinimized());
    }

    void sendMessagesStartsRunThatEndsProgram()
    {
        frmMain w;
        w.startAsProgram({}); // publishes the automation class, as the program does
        QSignalSpy exits(w.mnuExit, &QAction::triggered);
        QCOMPARE(call(QStringLiteral("TellaroQueueByName"), {"later", "Alice"}).type(),
                 QDBusMessage::ReplyMessage);
        QTest::qWait(100); // queuing alone neither sends nor ends anything
        QCOMPARE(w.state().queue.count(), 1);
        QCOMPARE(exits.count(), 0);

        QCOMPARE(call(QStringLiteral("TellaroSendMessages")).type(), QDBusMessage::ReplyMessage);
        // No modem: the run ends without a call, and the program with it.
        QTRY_COMPARE_WITH_TIMEOUT(exits.count(), 1, 10000);
        QCOMPARE(Fixture::outboxStatuses(root()),
                 QStringList{"Aborted - Unable to Open Line, Re-Starting Tapi"});
        QCOMPARE(w.state().queue.count(), 0);
    }

    void closeAnswersThenEnds()
    {
        frmMain w;
        w.startAsProgram({}); // publishes the automation class, as the program does
        w.show();
        QCOMPARE(call(QStringLiteral("TellaroQueueByName"), {"keep me", "Bob"}).type(),
                 QDBusMessage::ReplyMessage);
        QCOMPARE(call(QStringLiteral("TellaroClose")).type(), QDBusMessage::ReplyMessage);
        QTRY_VERIFY(!w.isVisible());
        // The shut-down saved the queue.
        QVector<QueueEntry> saved;
        QVERIFY(DataFiles::loadQueue(DataFolder{root()}.queue(), &saved).ok());
        QCOMPARE(saved.size(), 2);
        QCOMPARE(saved.at(1).Message, QStringLiteral("keep me"));
    }
};

QTEST_MAIN(TestRemote)
#include "tst_remote.moc"
