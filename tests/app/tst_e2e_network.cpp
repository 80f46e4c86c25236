// The network dialogues end to end: the main window queues and sends to the
// simulator's Orange, Vodafone and Libertel menu centres through the Hayes
// modem on a real pseudo-terminal, and each outcome is checked three ways:
// the outbox, the simulator's record, and the bytes the caller typed into
// the centre's menu (from the simulator's transcript).
//
// One simulator serves the whole file; each test has its own data folder
// and window. Program time runs at 1/50 (TELLARO_TIME_SCALE), the
// simulator's and the modem's in real time.
#include "e2e_fixture.h"
#include "ui/showmessage.h"

#include <QtTest>

namespace {

using E2e::Outcome;

// Sorted by name, as the program keeps its table. The names pick the
// dialogue; none of them contains the word that would make it TAP.
const E2e::Centres kCentres = {
    {"Libertel NL", "5550203", "", R"("protocol":"libertel")"},
    {"Orange UK", "5550201", "", R"("protocol":"orange")"},
    // Refuses one recipient only, and takes the rest.
    {"Picky Orange", "5550207", "",
     R"("protocol":"orange","behaviour":"refuse-text","refuseIds":["447700900061"])"},
    {"Refusing Libertel", "5550206", "",
     R"("protocol":"libertel","behaviour":"refuse-text",)"
     R"("refusalText":"Error 12: nummer onbekend")"},
    {"Refusing Orange", "5550204", "", R"("protocol":"orange","behaviour":"refuse-text")"},
    {"Refusing Vodafone", "5550205", "",
     R"("protocol":"vodafone","behaviour":"refuse-text","refusalText":"NUMBER UNAVAILABLE")"},
    {"Vodafone UK", "5550202", "", R"("protocol":"vodafone")"},
};

const QString kSent = QStringLiteral("Message Sent Successfully");
const QString kRejected = QStringLiteral("Message Rejected By Pager Company");

} // namespace

class TestE2eNetwork : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    E2e::Simulator m_sim;
    E2e::Session m_s;
    QStringList m_boxes;

    // What the program typed into the centre in one call. A program that
    // hangs up while the centre is still on the line escapes to the modem
    // first; those "+++" reach the centre but are no part of the dialogue.
    QString typedInCall(const QJsonValue &call) const
    {
        QString t = m_sim.callerText(call.toInt());
        if (t.endsWith(QStringLiteral("+++")))
            t.chop(3);
        return t;
    }

    // Every status text of the run but the dots of the reply count and the
    // repeated tries of a line in use: short enough for a failure message.
    QStringList runStatuses() const
    {
        QStringList out;
        for (const QString &t : m_s.statuses)
            if (!t.endsWith(u'.') && t != QStringLiteral("Line In Use  ")
                && (out.isEmpty() || out.last() != t))
                out << t;
        return out;
    }

    // The status texts of the run from "Connected  " to the last
    // "Disconnected  ", without the dots the reply count adds each second
    // and without a text shown twice in a row (the line shows a repeat only
    // when something else came between).
    QStringList callStatuses() const
    {
        QStringList out;
        const int from = m_s.statuses.indexOf(QStringLiteral("Connected  "));
        const int to = m_s.statuses.lastIndexOf(QStringLiteral("Disconnected  "));
        for (int i = qMax(from, 0); i <= to; ++i) {
            const QString &t = m_s.statuses.at(i);
            if (t.endsWith(u'.') || (!out.isEmpty() && out.last() == t))
                continue;
            out << t;
        }
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        E2e::useTestEnvironment(m_dir.path());
        setMessageAnswerer([this](const QString &prompt, MsgStyle, const QString &) {
            m_boxes << prompt;
            return MsgResult::Ok;
        });

        m_sim.start(m_dir.path(), kCentres, QStringLiteral("Orange UK"));
    }

    void init()
    {
        m_boxes.clear();
        m_s.open(kCentres, 3, 30);
    }

    void cleanup()
    {
        m_s.close();
    }

    void cleanupTestCase()
    {
        m_sim.stop();
    }

    // One message to each network: the menu is answered with the digits
    // (the area code without its leading zero) and the text exactly as
    // typed, with no CR before the first prompt and one after the last
    // acknowledgement; the outbox and the centre agree on who got what.
    void oneMessage_data()
    {
        QTest::addColumn<QString>("centre");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("protocol"); // as the simulator records it
        QTest::addColumn<QString>("typed");    // the caller's bytes in the call
        QTest::addColumn<QStringList>("status");

        const QStringList numberAndText{"Connected  ",
                                        "Sending Mobile Number  ",
                                        "Waiting for acknowledgement  ",
                                        "Sending Message Text  ",
                                        "Waiting for acknowledgement  ",
                                        "Disconnecting  ",
                                        "Disconnected  "};
        // The menu choice "s" goes out before the number is asked for.
        QStringList orange = numberAndText;
        orange.insert(1, QStringLiteral("Waiting for acknowledgement  "));

        // Characters a TAP centre would have substituted go through as typed.
        QTest::newRow("Orange") << "Orange UK" << "900001" << "Meet at [x] {5} ^_^ \\o/"
                                << "orange" << "s447700900001<CR>Meet at [x] {5} ^_^ \\o/<CR><CR>"
                                << orange;
        QTest::newRow("Vodafone") << "Vodafone UK" << "900002" << QStringLiteral("£20 | [x]")
                                  << "vodafone"
                                  << QStringLiteral("447700900002<CR>£20 | [x]<CR><CR>")
                                  << numberAndText;
        QTest::newRow("Libertel") << "Libertel NL" << "900003" << "Tot straks [x]"
                                  << "libertel" << "447700900003<CR>Tot straks [x]<CR><CR>"
                                  << numberAndText;
    }
    void oneMessage()
    {
        QFETCH(QString, centre);
        QFETCH(QString, number);
        QFETCH(QString, text);
        QFETCH(QString, protocol);
        QFETCH(QString, typed);
        QFETCH(QStringList, status);

        m_s.queueMessage(centre, number, text);
        m_s.send();
        QTRY_VERIFY_WITH_TIMEOUT(m_s.runEnded(), 15000);

        const QVector<Outcome> out = m_s.outbox();
        QCOMPARE(out.size(), 1);
        QCOMPARE(out[0].status, kSent);
        QCOMPARE(out[0].sentTo, QStringLiteral("+447700") + number);
        QCOMPARE(out[0].message, text);

        const auto sim = m_sim.records(QStringLiteral("447700") + number);
        QCOMPARE(sim.size(), 1);
        QCOMPARE(sim[0].value("centre").toString(), centre);
        QCOMPARE(sim[0].value("protocol").toString(), protocol);
        QCOMPARE(sim[0].value("text").toString(), text);
        QCOMPARE(sim[0].value("outcome").toString(), QStringLiteral("accepted"));
        QCOMPARE(typedInCall(sim[0].value("call")), typed);

        QCOMPARE(callStatuses(), status);
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(!m_s.w->CallUp);
        QVERIFY(m_s.w->mnuSend->isEnabled());
    }

    // Two messages for the same centre (several allowed, up to five a
    // call): both go in one call. Orange chooses "s" from its menu again
    // for the second; the other two wait for the centre to ask for the next
    // number. Only after the second acknowledgement does the CR that ends
    // the call go out.
    void twoMessagesInOneCall_data()
    {
        QTest::addColumn<QString>("centre");
        QTest::addColumn<QString>("first"); // the two recipients
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("typed");
        QTest::newRow("Orange") << "Orange UK" << "900011" << "900012"
                                << "s447700900011<CR>first [x]<CR>s447700900012<CR>second<CR><CR>";
        QTest::newRow("Vodafone") << "Vodafone UK" << "900013" << "900014"
                                  << "447700900013<CR>first [x]<CR>447700900014<CR>second<CR><CR>";
        QTest::newRow("Libertel") << "Libertel NL" << "900015" << "900016"
                                  << "447700900015<CR>first [x]<CR>447700900016<CR>second<CR><CR>";
    }
    void twoMessagesInOneCall()
    {
        QFETCH(QString, centre);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, typed);

        m_s.queueMessage(centre, first, QStringLiteral("first [x]"));
        m_s.queueMessage(centre, second, QStringLiteral("second"));
        m_s.send();
        QTRY_VERIFY_WITH_TIMEOUT(m_s.runEnded(), 15000);

        QCOMPARE(m_s.outboxStatuses(), QStringList(2, kSent));
        const auto a = m_sim.records(QStringLiteral("447700") + first);
        const auto b = m_sim.records(QStringLiteral("447700") + second);
        QCOMPARE(a.size(), 1);
        QCOMPARE(b.size(), 1);
        QCOMPARE(a[0].value("text").toString(), QStringLiteral("first [x]"));
        QCOMPARE(b[0].value("text").toString(), QStringLiteral("second"));
        QCOMPARE(a[0].value("outcome").toString(), QStringLiteral("accepted"));
        QCOMPARE(b[0].value("outcome").toString(), QStringLiteral("accepted"));
        QCOMPARE(a[0].value("call"), b[0].value("call"));
        QCOMPARE(typedInCall(a[0].value("call")), typed);
        QCOMPARE(m_s.statuses.count(QStringLiteral("Connected  ")), 1);
        QCOMPARE(m_s.statuses.count(QStringLiteral("Sending Mobile Number  ")), 2);
    }

    // A refusal word in what the centre prints after the text ends the
    // call at once: the message is recorded as rejected and leaves the
    // queue, no CR is sent, and the rejection stays on the status line
    // after the hang-up's own texts.
    void refusalWord_data()
    {
        QTest::addColumn<QString>("centre");
        QTest::addColumn<QString>("number");
        QTest::newRow("Orange, sorry") << "Refusing Orange" << "900021";
        QTest::newRow("Vodafone, unavailable") << "Refusing Vodafone" << "900022";
        QTest::newRow("Libertel, error") << "Refusing Libertel" << "900023";
    }
    void refusalWord()
    {
        QFETCH(QString, centre);
        QFETCH(QString, number);

        m_s.queueMessage(centre, number, QStringLiteral("will you take it?"));
        m_s.send();
        QTRY_VERIFY_WITH_TIMEOUT(m_s.runEnded(), 15000);

        const QVector<Outcome> out = m_s.outbox();
        QCOMPARE(out.size(), 1);
        QCOMPARE(out[0].status, kRejected);
        QCOMPARE(out[0].sentTo, QStringLiteral("+447700") + number);
        const auto sim = m_sim.records(QStringLiteral("447700") + number);
        QCOMPARE(sim.size(), 1);
        QCOMPARE(sim[0].value("outcome").toString(), QStringLiteral("refused"));
        QCOMPARE(sim[0].value("reason").toString(), QStringLiteral("text"));
        QVERIFY(typedInCall(sim[0].value("call"))
                    .endsWith(QStringLiteral("<CR>will you take it?<CR>")));

        const QStringList call = callStatuses();
        QVERIFY2(!call.contains(kSent + QStringLiteral("  ")), qPrintable(call.join('|')));
        const int disconnected = m_s.statuses.lastIndexOf(QStringLiteral("Disconnected  "));
        QVERIFY(disconnected >= 0);
        QCOMPARE(m_s.statuses.indexOf(kRejected + QStringLiteral("  "), disconnected),
                 disconnected + 1);
        QCOMPARE(m_s.w->state().queue.count(), 0);
    }

    // A refusal in the middle of a call meant to carry two messages: the
    // call ends there, and the second message goes in a call of its own
    // that starts the menu afresh.
    void refusalEndsCallNextGoesOn()
    {
        m_s.queueMessage(QStringLiteral("Picky Orange"), QStringLiteral("900061"),
                         QStringLiteral("not for you"));
        m_s.queueMessage(QStringLiteral("Picky Orange"), QStringLiteral("900062"),
                         QStringLiteral("for you"));
        m_s.send();
        QTRY_VERIFY_WITH_TIMEOUT(m_s.runEnded(), 20000);

        QVERIFY2(m_s.outboxStatuses() == (QStringList{kRejected, kSent}),
                 qPrintable(m_s.outboxStatuses().join('|') + " / " + runStatuses().join('|')));
        const auto refused = m_sim.records(QStringLiteral("447700900061"));
        const auto taken = m_sim.records(QStringLiteral("447700900062"));
        QCOMPARE(refused.size(), 1);
        QCOMPARE(taken.size(), 1);
        QCOMPARE(refused[0].value("outcome").toString(), QStringLiteral("refused"));
        QCOMPARE(taken[0].value("outcome").toString(), QStringLiteral("accepted"));
        QVERIFY(taken[0].value("call").toInt() > refused[0].value("call").toInt());
        // No CR after the refusal: the program hangs up at once.
        QCOMPARE(typedInCall(refused[0].value("call")),
                 QStringLiteral("s447700900061<CR>not for you<CR>"));
        QCOMPARE(typedInCall(taken[0].value("call")),
                 QStringLiteral("s447700900062<CR>for you<CR><CR>"));
        QCOMPARE(m_s.statuses.count(QStringLiteral("Connected  ")), 2);
    }
};

QTEST_MAIN(TestE2eNetwork)
#include "tst_e2e_network.moc"
