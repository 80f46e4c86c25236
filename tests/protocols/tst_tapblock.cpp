#include "protocols/protocol.h"
#include "protocols/tapblock.h"
#include "store/ansi.h"

#include <QtTest>

class TestTapBlock : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void block_data()
    {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("worked example 123/abc")
            << QByteArray("123\rabc\r")
            << QByteArray::fromHex("02313233 0D616263 0D03313D 3B0D");
        QTest::newRow("empty fields") << QByteArray() << QByteArray("\x02\x03" "005\r");
    }
    void block()
    {
        QFETCH(QByteArray, fields);
        QFETCH(QByteArray, expected);
        QCOMPARE(Tap::buildBlock(fields), expected);
        QByteArray back;
        QVERIFY(Tap::parseBlock(expected, &back));
        QCOMPARE(back, fields);
    }
    // A long message would overflow a 16-bit sum; the check is 12 bits only.
    void longBlockKeepsTwelveBits()
    {
        const QByteArray fields(20000, '\xFF');
        const QByteArray block = Tap::buildBlock(fields);
        unsigned sum = 0;
        for (int i = 0; i < block.size() - 4; ++i)
            sum += uchar(block.at(i));
        QCOMPARE(block.mid(block.size() - 4, 3), Tap::checksumChars(int(sum & 0xFFF)));
        QVERIFY(Tap::parseBlock(block, nullptr));
    }
    void corruptBlockRefused()
    {
        QByteArray b = Tap::buildBlock("123\rabc\r");
        b[5] = 'x';
        QVERIFY(!Tap::parseBlock(b, nullptr));
    }
    void transparency_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QByteArray>("escaped");
        QTest::newRow("printable unchanged") << QByteArray("Call 555 @ 5$") << QByteArray("Call 555 @ 5$");
        QTest::newRow("pound and yen codes") << QByteArray("\x01" "5\x03") << QByteArray("\x1A" "A5\x1A" "C");
        QTest::newRow("framing characters") << QByteArray("\x02\r\x1B\x04") << QByteArray("\x1A" "B\x1A" "M\x1A[\x1A" "D");
        QTest::newRow("SUB and NUL") << QByteArray("\x1A\0", 2) << QByteArray("\x1A" "Z\x1A@");
        QTest::newRow("high bytes unchanged") << QByteArray("\xA5\x7F\x80") << QByteArray("\xA5\x7F\x80");
    }
    void transparency()
    {
        QFETCH(QByteArray, field);
        QFETCH(QByteArray, escaped);
        QCOMPARE(Tap::escapeField(field), escaped);
        QCOMPARE(Tap::unescapeField(escaped), field);
        for (char c : escaped)
            QVERIFY(uchar(c) >= 32 || c == Tap::SUB);
    }
    void protocolSelection_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::newRow("plain") << "VoiceStream USA" << int(ProtocolKind::Tap);
        QTest::newRow("orange") << "Orange UK" << int(ProtocolKind::Orange);
        QTest::newRow("orange tap") << "Orange TAP" << int(ProtocolKind::Tap);
        QTest::newRow("vodafone tap") << "Vodafone TAP" << int(ProtocolKind::Tap);
        QTest::newRow("libertel any case") << "xLIBERTELx" << int(ProtocolKind::Libertel);
        QTest::newRow("vodafone") << "vodafone" << int(ProtocolKind::Vodafone);
    }
    void protocolSelection()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QCOMPARE(int(selectProtocol(name)), kind);
    }
    void ansiRoundTrip()
    {
        QByteArray all(256, 0);
        for (int i = 0; i < 256; ++i)
            all[i] = char(i);
        QCOMPARE(Ansi::fromUnicode(Ansi::toUnicode(all)), all);
        QCOMPARE(Ansi::code(QChar(0x00A3)), 163);
        QCOMPARE(Ansi::code(QChar(0x00A5)), 165);
        QCOMPARE(Ansi::code(QChar(0x20AC)), 0x80);
        QCOMPARE(Ansi::code(QChar(0x4E2D)), int('?'));
    }
};

QTEST_GUILESS_MAIN(TestTapBlock)
#include "tst_tapblock.moc"
