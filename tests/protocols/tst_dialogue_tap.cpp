// TAP calls played against the dialogue engine: each row is a script of
// received pieces and elapsed waits and the whole log of what the engine
// made the host do, in order.
#include "tst_dialogue_fixture.h"

#include "store/ansi.h"

using namespace DialogueFixture;

namespace {
// Centre 0 "Metro Paging": password "secret", MaxMessages "3", several
// messages per call. Centre 1 "County Pagers": no password, one per call.
const QString m1 = QStringLiteral("1|0|44|0123|45|hello");
const QString m2 = QStringLiteral("2|0|44|0123|46|second");
const QString m3 = QStringLiteral("3|0|44|0123|47|third");
const QString m4 = QStringLiteral("4|0|44|0123|48|fourth");

// The blocks of m1..m4; check characters worked out by hand from the byte
// sums (m1: 0x39A -> "39:").
const QString b1 = QStringLiteral("send <STX>4412345<CR>hello<CR><ETX>39:<CR>");
const QString b2 = QStringLiteral("send <STX>4412346<CR>second<CR><ETX>403<CR>");
const QString b3 = QStringLiteral("send <STX>4412347<CR>third<CR><ETX>3:3<CR>");

const QStringList logon = {
    QStringLiteral("crTimer off"), QStringLiteral("status Logging On  "),
    QStringLiteral("logon <ESC>PG1[secret]<CR>"), QStringLiteral("wait 1")};
const QStringList toGoAhead = {QStringLiteral("recv ID=<CR><LF>"), QStringLiteral("elapse"),
                               QStringLiteral("recv <ESC>[p<CR>")};
} // namespace

class TestDialogueTap : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void transcript_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QStringList>("expected");

        const QString on = QStringLiteral("replyTimer on");
        const QString sent1 = QStringLiteral("record Message Sent Successfully #1");
        const QString rejected1 = QStringLiteral("record Message Rejected By Pager Company #1");
        const QString rejectedStatus = QStringLiteral("status Message Rejected By Pager Company  ");

        QTest::newRow("one message accepted")
            << QStringList{m1}
            << QStringList{"recv <CR>", "recv ID=<CR><LF>", "elapse", "recv <ESC>[p<CR>",
                           "recv <ACK><CR>", "elapse", "recv <EOT><CR>"}
            << (QStringList{on} + logon
                + QStringList{"status Sending Message #1  ", "head #1", b1, sent1, "removeHead",
                              "status Message Sent Successfully  ", "wait 2", "send <EOT><CR>",
                              "hangUp", "left"});

        // MaxMessages "3": the fourth message of the same centre waits for
        // the next call.
        QTest::newRow("three messages in one call")
            << QStringList{m1, m2, m3, m4}
            << (toGoAhead
                + QStringList{"recv <ACK><CR>", "elapse", "recv <ACK><CR>", "elapse",
                              "recv <ACK><CR>", "elapse", "recv <EOT><CR>"})
            << (QStringList{on} + logon
                + QStringList{"status Sending Message #1  ", "head #1", b1, sent1, "removeHead",
                              "wait 2", "status Sending Message #2  ", "head #2", b2,
                              "record Message Sent Successfully #2", "removeHead", "wait 2",
                              "status Sending Message #3  ", "head #3", b3,
                              "record Message Sent Successfully #3", "removeHead",
                              "status Message Sent Successfully  ", "wait 2", "send <EOT><CR>",
                              "hangUp", "left 4"});

        QTest::newRow("NAK after logon sends the logon again")
            << QStringList{m1}
            << QStringList{"recv ID=<CR>", "elapse", "recv <NAK><CR>", "recv <ESC>[p<CR>"}
            << (QStringList{on} + logon
                + QStringList{"status Failed - Logging On Again  ", "logon <ESC>PG1[secret]<CR>",
                              "status Sending Message #1  ", "head #1", b1, "left 1"});

        // NAK is line noise, not a refusal: the same block goes again in the
        // same call, and does not count toward the dial limit (MaxDial 1).
        const QString resend1 = QStringLiteral("status Failed - Re-Sending Message #1  ");
        QTest::newRow("NAK then ACK: the block is sent again and delivered")
            << QStringList{m1}
            << (QStringList{"maxDial 1"} + toGoAhead
                + QStringList{"recv <NAK><CR>", "recv <ACK><CR>", "elapse", "recv <EOT>"})
            << (QStringList{on} + logon
                + QStringList{"status Sending Message #1  ", "head #1", b1, resend1, b1, sent1,
                              "removeHead", "status Message Sent Successfully  ", "wait 2",
                              "send <EOT><CR>", "hangUp", "left"});

        // Three copies in all; only the third NAK rejects the message.
        QTest::newRow("third NAK after the last block rejects it")
            << QStringList{m1}
            << (toGoAhead
                + QStringList{"recv <NAK><CR>", "recv <NAK><CR>", "recv <NAK><CR>", "elapse",
                              "recv <EOT>"})
            << (QStringList{on} + logon
                + QStringList{"status Sending Message #1  ", "head #1", b1, resend1, b1, resend1,
                              b1, rejected1, "removeHead", rejectedStatus, "wait 2",
                              "send <EOT><CR>", "hangUp", "left"});

        // The next message starts with three copies of its own.
        QTest::newRow("third NAK with more to follow, then the next block")
            << QStringList{m1, m2}
            << (toGoAhead
                + QStringList{"recv <NAK><CR>", "recv <NAK><CR>", "recv <NAK><CR>", "elapse",
                              "recv <NAK><CR>", "recv <ACK><CR>"})
            << (QStringList{on} + logon
                + QStringList{"status Sending Message #1  ", "head #1", b1, resend1, b1, resend1,
                              b1, rejected1, "removeHead", "wait 2",
                              "status Sending Message #2  ", "head #2", b2,
                              "status Failed - Re-Sending Message #2  ", b2,
                              "record Message Sent Successfully #2", "removeHead",
                              "status Message Sent Successfully  ", "wait 2", "left"});

        // A NAK or ACK repeated during the pause before the next block
        // answers nothing: the next message is neither refused nor recorded
        // as sent before it went out.
        QTest::newRow("repeated NAK and ACK while no block is out")
            << QStringList{m1, m2, m3}
            << (toGoAhead
                + QStringList{"recv <NAK><CR>", "recv <NAK><CR>", "recv <NAK><CR>",
                              "recv <NAK><CR>", "elapse", "recv <ACK><CR>", "recv <ACK><CR>",
                              "elapse"})
            << (QStringList{on} + logon
                + QStringList{"status Sending Message #1  ", "head #1", b1, resend1, b1, resend1,
                              b1, rejected1, "removeHead", "wait 2",
                              "status Sending Message #2  ", "head #2", b2,
                              "record Message Sent Successfully #2", "removeHead", "wait 2",
                              "status Sending Message #3  ", "head #3", b3, "left 3"});

        // The count of copies belongs to the call: two NAKs, a broken line,
        // and the next call again has three copies before a rejection.
        QTest::newRow("NAK copies counted per call")
            << QStringList{m1}
            << (toGoAhead + QStringList{"recv <NAK><CR>", "recv <NAK><CR>", "hangup"} + toGoAhead
                + QStringList{"recv <NAK><CR>", "recv <ACK><CR>"})
            << (QStringList{on} + logon
                + QStringList{"status Sending Message #1  ", "head #1", b1, resend1, b1, resend1,
                              b1, on}
                + logon
                + QStringList{resend1, "head #1", b1, resend1, b1, sent1, "removeHead",
                              "status Message Sent Successfully  ", "wait 2", "left"});

        // Refusal words: the head is recorded and removed, the call ends, and
        // the status comes after the hang-up so it stays on the line.
        for (const char *word : {"Sorry, no such pager", "Service UNAVAILABLE",
                                 "invalid pager id", "Error 17"}) {
            QTest::addRow("refusal: %s", word)
                << QStringList{m1} << (toGoAhead + QStringList{QStringLiteral("recv ") + QString::fromLatin1(word)})
                << (QStringList{on} + logon
                    + QStringList{"status Sending Message #1  ", "head #1", b1, rejected1,
                                  "removeHead", "hangUp", rejectedStatus, "left"});
        }

        QTest::newRow("BAD PASSWORD keeps the message")
            << QStringList{m1} << QStringList{"recv ID=", "elapse", "recv BAD PASSWORD<CR>"}
            << (QStringList{on} + logon
                + QStringList{"status Unrecognised Password  ", "hangUp", "left 1"});

        // Hanging up on "PASSWORD INVALID" empties the buffer, so "invalid" never reaches the refusal
        // words: no record, the message stays.
        QTest::newRow("password invalid in lower case")
            << QStringList{m1} << QStringList{"recv ID=", "elapse", "recv password invalid<CR>"}
            << (QStringList{on} + logon
                + QStringList{"status Invalid Password  ", "hangUp", "left 1"});

        QTest::newRow("RS rejects without a status of its own")
            << QStringList{m1} << (toGoAhead + QStringList{"recv <RS><CR>"})
            << (QStringList{on} + logon
                + QStringList{"status Sending Message #1  ", "head #1", b1, rejected1,
                              "removeHead", "hangUp", "left"});

        QTest::newRow("EOT from the centre keeps the message")
            << QStringList{m1} << (toGoAhead + QStringList{"recv <EOT><CR>"})
            << (QStringList{on} + logon
                + QStringList{"status Sending Message #1  ", "head #1", b1, "hangUp", "left 1"});

        QTest::newRow("GOODBYE in any case ends the call")
            << QStringList{m1} << QStringList{"recv ID=", "elapse", "recv Goodbye<CR>"}
            << (QStringList{on} + logon + QStringList{"hangUp", "left 1"});

        // Only the latest piece is looked at; a later whole prompt is seen.
        QTest::newRow("ID= split over two pieces")
            << QStringList{m1} << QStringList{"recv I", "recv D=<CR>", "recv ID=<CR>"}
            << (QStringList{on} + logon + QStringList{"left 1"});

        QTest::newRow("ACK while ID= is awaited")
            << QStringList{m1} << QStringList{"recv <CR><ACK><CR>"}
            << QStringList{on, "left 1"};

        QTest::newRow("empty password")
            << QStringList{"7|1|1|555|1234|x"} << QStringList{"recv ID="}
            << QStringList{on, "crTimer off", "status Logging On  ", "logon <ESC>PG1[]<CR>",
                           "wait 1", "left 7"};

        // The call ends (the centre dropped the line) while the engine waits
        // to send EOT: the wait's remainder is dropped, and the next call
        // starts from the logon instead of expecting an EOT.
        QTest::newRow("stale wait dropped by the end of the call")
            << QStringList{"5|1|1|555|1234|x", "6|1|1|555|1235|y"}
            << QStringList{"recv ID=", "elapse", "recv <ESC>[p", "recv <ACK>", "hangup",
                           "elapse", "recv ID=<CR>"}
            << QStringList{on, "crTimer off", "status Logging On  ", "logon <ESC>PG1[]<CR>",
                           "wait 1", "status Sending Message #5  ", "head #5",
                           "send <STX>15551234<CR>x<CR><ETX>231<CR>",
                           "record Message Sent Successfully #5", "removeHead",
                           "status Message Sent Successfully  ", "wait 2", on, "crTimer off",
                           "status Logging On  ", "logon <ESC>PG1[]<CR>", "wait 1", "left 6"};

        // MaxDial 2: the same head may be sent twice; the third time it
        // leaves with a record instead of vanishing.
        QTest::newRow("re-send limit")
            << QStringList{m1, m2}
            << (QStringList{"maxDial 2"} + toGoAhead + QStringList{"hangup"} + toGoAhead
                + QStringList{"hangup"} + toGoAhead)
            << (QStringList{on} + logon
                + QStringList{"status Sending Message #1  ", "head #1", b1, on} + logon
                + QStringList{"status Failed - Re-Sending Message #1  ", "head #1", b1, on}
                + logon
                + QStringList{"status Message # 1 Aborted - Maximum Dial Attempts Exceeded  ",
                              "record Aborted - Maximum Dial Attempts Exceeded #1",
                              "removeHead", "hangUp", "left 2"});

        // Each call counts its messages from 0: the second call, after one
        // broken off with two messages counted, still carries three.
        QTest::newRow("messages-in-call count restarts with each call")
            << QStringList{m1, m2, m3, m4, "5|0|44|0123|49|fifth"}
            << (toGoAhead + QStringList{"recv <ACK>", "elapse", "hangup"} + toGoAhead
                + QStringList{"recv <ACK>", "elapse", "recv <ACK>", "elapse", "recv <ACK>",
                              "elapse"})
            << (QStringList{on} + logon
                + QStringList{"status Sending Message #1  ", "head #1", b1, sent1, "removeHead",
                              "wait 2", "status Sending Message #2  ", "head #2", b2, on}
                + logon
                + QStringList{"status Failed - Re-Sending Message #2  ", "head #2", b2,
                              "record Message Sent Successfully #2", "removeHead", "wait 2",
                              "status Sending Message #3  ", "head #3", b3,
                              "record Message Sent Successfully #3", "removeHead", "wait 2",
                              "status Sending Message #4  ", "head #4",
                              "send <STX>4412348<CR>fourth<CR><ETX>421<CR>",
                              "record Message Sent Successfully #4", "removeHead",
                              "status Message Sent Successfully  ", "wait 2", "send <EOT><CR>",
                              "left 5"});
    }

    void transcript()
    {
        QFETCH(QStringList, entries);
        QFETCH(QStringList, script);
        QFETCH(QStringList, expected);
        Call call(entries);
        compareLogs(call.run(script), expected);
    }

    // The bytes that go down the line for pager ID "123" (area "01" loses
    // its leading zero) and text "abc".
    void blockBytes()
    {
        const QByteArray expected = QByteArray::fromHex("023132330D6162630D03313D3B0D");
        QCOMPARE(Ansi::fromUnicode(DialogueEngine::buildTapBlock(QStringLiteral("123\rabc\r"))),
                 expected);
        Call call({QStringLiteral("9|1||01|23|abc")});
        call.run({QStringLiteral("recv ID="), QStringLiteral("elapse"),
                  QStringLiteral("recv <ESC>[p")});
        QVERIFY(call.log.contains(QStringLiteral("send ") + readable(Ansi::toUnicode(expected))));
    }

    // Control characters left in a field (the pound sign's 1, the yen
    // sign's 3 which is ETX, a CR in a number) go as SUB + character + 64,
    // so the centre sees the block end at its own ETX and the fields intact.
    void controlCharactersTransparent()
    {
        Call call({QStringLiteral("9|1|||x|x")});
        call.sendList[1].Number = QStringLiteral("12\r3");
        call.sendList[1].Message = QStringLiteral("\x01" "5 \x03");
        call.run({QStringLiteral("recv ID="), QStringLiteral("elapse"),
                  QStringLiteral("recv <ESC>[p")});
        const QByteArray expected =
            QByteArray::fromHex("0231321a4d330d1a4135201a430d033232390d");
        QVERIFY2(call.log.contains(QStringLiteral("send ") + readable(Ansi::toUnicode(expected))),
                 qPrintable(call.log.join(u'\n')));
    }

    // A long message whose byte sum passes 32767 is still sent, with the
    // low 12 bits of the sum of its ANSI codes ("€" counts as 0x80, not as
    // its Unicode value).
    void longBlockChecksum()
    {
        const QString text = QString(150, QChar(0xE9)) + QChar(0x20AC);
        Call call({QStringLiteral("9|1||01|23|x")});
        call.sendList[1].Message = text;
        call.run({QStringLiteral("recv ID="), QStringLiteral("elapse"),
                  QStringLiteral("recv <ESC>[p")});
        int sum = 0x02 + '1' + '2' + '3' + 0x0D + 150 * 0xE9 + 0x80 + 0x0D + 0x03;
        QVERIFY(sum > 32767);
        sum &= 0xFFF;
        const QString check = QString(QChar('0' + (sum >> 8))) + QChar('0' + ((sum >> 4) & 15))
                              + QChar('0' + (sum & 15));
        QCOMPARE(call.log.at(7), QStringLiteral("send <STX>123<CR>") + text
                                     + QStringLiteral("<CR><ETX>") + check
                                     + QStringLiteral("<CR>"));
    }
};

QTEST_GUILESS_MAIN(TestDialogueTap)
#include "tst_dialogue_tap.moc"
