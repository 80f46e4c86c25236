// The three network menu dialogues played against the dialogue engine, as
// golden transcripts of every action the engine asks of its host.
#include "tst_dialogue_fixture.h"

using namespace DialogueFixture;

namespace {
// Centre 2 "Orange UK" (MaxMessages "5", several per call), 3 "Vodafone"
// and 4 "Libertel NL" (one per call), 5 "Vodafone Multi" (MaxMessages "2").
const QString o1 = QStringLiteral("1|2|44|07700|900001|first");
const QString o2 = QStringLiteral("2|2|44|07700|900002|second");
const QString v1 = QStringLiteral("1|3|31|06|12345678|hello");
const QString l1 = QStringLiteral("1|4|31|06|87654321|hallo");

const QString start1 = QStringLiteral("crTimer off");
const QString start2 = QStringLiteral("replyTimer on");

QStringList numberStep(int id, const QString &digits)
{
    return {QStringLiteral("head #%1").arg(id), QStringLiteral("status Sending Mobile Number  "),
            QStringLiteral("wait 2"), QStringLiteral("send %1<CR>").arg(digits)};
}
} // namespace

class TestDialogueNetwork : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void transcript_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QStringList>("expected");

        const QString sent1 = QStringLiteral("record Message Sent Successfully #1");
        const QString textStatus = QStringLiteral("status Sending Message Text  ");

        QTest::newRow("Vodafone, one message")
            << QStringList{v1}
            << QStringList{"recv Welcome<CR><LF>MOBILE NUMBER: ", "elapse",
                           "recv <CR><LF>TELENOTE: ", "elapse",
                           "recv <CR><LF>MESSAGE ACCEPTED<CR><LF>"}
            << (QStringList{start1, start2} + numberStep(1, "31612345678")
                + QStringList{"wait 1", textStatus, "send hello<CR>", sent1, "removeHead",
                              "send <CR>", "hangUp", "left"});

        QTest::newRow("Libertel, one message")
            << QStringList{l1}
            << QStringList{"recv Geef het telefoonnummer: ", "elapse", "recv Type uw bericht: ",
                           "elapse", "recv Bericht geaccepteerd<CR>"}
            << (QStringList{start1, start2} + numberStep(1, "31687654321")
                + QStringList{"wait 1", textStatus, "send hallo<CR>", sent1, "removeHead",
                              "send <CR>", "hangUp", "left"});

        QTest::newRow("Orange, one message")
            << QStringList{o1}
            << QStringList{"recv Welcome<CR><LF>Send a message (s)", "elapse",
                           "recv s<CR><LF>Pager number: ", "elapse",
                           "recv <CR><LF>Message to send: ", "elapse",
                           "recv <CR><LF>Message accepted<CR><LF>"}
            << (QStringList{start1, start2, "wait 2", "send s"} + numberStep(1, "447700900001")
                + QStringList{textStatus, "wait 2", "send first<CR>", sent1, "removeHead",
                              "send <CR>", "hangUp", "left"});

        // After the first acceptance the menu is entered again with "s".
        QTest::newRow("Orange, two messages in one call")
            << QStringList{o1, o2}
            << QStringList{"recv Send a message", "elapse", "recv Pager number", "elapse",
                           "recv to send", "elapse", "recv accepted", "elapse",
                           "recv Pager number", "elapse", "recv to send", "elapse",
                           "recv accepted"}
            << (QStringList{start1, start2, "wait 2", "send s"} + numberStep(1, "447700900001")
                + QStringList{textStatus, "wait 2", "send first<CR>", sent1, "removeHead",
                              "wait 3", "send s"}
                + numberStep(2, "447700900002")
                + QStringList{textStatus, "wait 2", "send second<CR>",
                              "record Message Sent Successfully #2", "removeHead", "send <CR>",
                              "hangUp", "left"});

        // Vodafone prompts again by itself after an acceptance; a prompt
        // that comes during the pause is answered at once.
        QTest::newRow("Vodafone, two messages in one call")
            << QStringList{"1|5|31|06|1|one", "2|5|31|06|2|two"}
            << QStringList{"recv MOBILE NUMBER", "elapse", "recv TELENOTE", "elapse",
                           "recv ACCEPTED", "recv MOBILE NUMBER", "elapse", "elapse",
                           "recv TELENOTE", "elapse", "recv ACCEPTED"}
            << (QStringList{start1, start2} + numberStep(1, "3161").mid(0, 3)
                + QStringList{"send 3161<CR>", "wait 1", textStatus, "send one<CR>", sent1,
                              "removeHead", "wait 2", "head #2",
                              "status Sending Mobile Number  ", "wait 2", "send 3162<CR>",
                              "wait 1", textStatus, "send two<CR>",
                              "record Message Sent Successfully #2", "removeHead", "send <CR>",
                              "hangUp", "left"});

        QTest::newRow("prompt split over three pieces")
            << QStringList{o1} << QStringList{"recv Send a ", "recv mess", "recv age", "elapse"}
            << QStringList{start1, start2, "wait 2", "send s", "left 1"};

        // The rest of the prompt line arrives while the engine pauses before
        // typing the number: the number still goes out once.
        QTest::newRow("prompt tail during the pause")
            << QStringList{v1} << QStringList{"recv MOBILE NUMBER", "recv :<CR><LF>", "elapse"}
            << (QStringList{start1, start2} + numberStep(1, "31612345678")
                + QStringList{"left 1"});

        // The common refusal checks look at everything collected, prompt
        // text included, and so at a word split over pieces.
        QTest::newRow("refusal word in a prompt")
            << QStringList{v1}
            << QStringList{"recv Enter MOBILE NUMBER (invalid numbers are refused): "}
            << QStringList{start1, start2, "record Message Rejected By Pager Company #1",
                           "removeHead", "hangUp", "status Message Rejected By Pager Company  ",
                           "left"};
        QTest::newRow("refusal word split over pieces")
            << QStringList{v1} << QStringList{"recv MOBILE NUMBER", "recv  Err", "recv or 5"}
            << (QStringList{start1, start2} + numberStep(1, "x").mid(0, 3)
                + QStringList{"record Message Rejected By Pager Company #1", "removeHead",
                              "hangUp", "status Message Rejected By Pager Company  ", "left"});

        // A call broken off after "another message follows" was decided must
        // not pass that on: here the next call's second entry belongs to
        // another centre, so after the acceptance the call has to end.
        QTest::newRow("MoreInCall does not outlive its call")
            << QStringList{o1, o2, "3|3|31|06|11111111|third"}
            << QStringList{"recv Send a message", "elapse", "recv Pager number", "hangup",
                           "elapse", "drop", "recv Send a message", "elapse",
                           "recv Pager number", "elapse", "recv to send", "elapse",
                           "recv accepted"}
            << (QStringList{start1, start2, "wait 2", "send s"} + numberStep(1, "x").mid(0, 3)
                + QStringList{start1, start2, "wait 2", "send s"}
                + numberStep(2, "447700900002")
                + QStringList{textStatus, "wait 2", "send second<CR>",
                              "record Message Sent Successfully #2", "removeHead", "send <CR>",
                              "hangUp", "left 3"});
    }

    void transcript()
    {
        QFETCH(QStringList, entries);
        QFETCH(QStringList, script);
        QFETCH(QStringList, expected);
        Call call(entries);
        compareLogs(call.run(script), expected);
    }

    // What is typed after the number prompt: country, area and number run
    // together, the area code losing one leading zero only.
    void numberTyped_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("typed");
        QTest::newRow("trunk zero dropped") << "1|3|31|06|12345678|m" << "31612345678";
        QTest::newRow("double zero loses one") << "1|3|31|006|123|m" << "3106123";
        QTest::newRow("empty area code") << "1|3|44||7700900|m" << "447700900";
        QTest::newRow("no leading zero") << "1|3|1|555|1234|m" << "15551234";
    }
    void numberTyped()
    {
        QFETCH(QString, entry);
        QFETCH(QString, typed);
        Call call({entry});
        compareLogs(call.run({"recv MOBILE NUMBER", "elapse"}),
                    QStringList{start1, start2} + numberStep(1, typed) + QStringList{"left 1"});
    }
};

QTEST_GUILESS_MAIN(TestDialogueNetwork)
#include "tst_dialogue_network.moc"
