#include "queue/textprep.h"
#include "store/ansi.h"

#include <QtTest>

class TestTextPrep : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void substitute_data()
    {
        QTest::addColumn<int>("in");
        QTest::addColumn<int>("out");
        QTest::newRow("NUL") << 0 << 32;
        QTest::newRow("tab") << 9 << 32;
        QTest::newRow("CR") << 13 << 32;
        QTest::newRow("unit separator") << 31 << 32;
        QTest::newRow("blank") << 32 << 32;
        QTest::newRow("[") << 91 << 40;
        QTest::newRow("{") << 123 << 40;
        QTest::newRow("backslash") << 92 << 47;
        QTest::newRow("|") << 124 << 47;
        QTest::newRow("]") << 93 << 41;
        QTest::newRow("}") << 125 << 41;
        QTest::newRow("^") << 94 << 39;
        QTest::newRow("`") << 96 << 39;
        QTest::newRow("_") << 95 << 45;
        QTest::newRow("DEL") << 127 << 45;
        QTest::newRow("~ passes") << 126 << 126;
        QTest::newRow("@ passes") << 64 << 64;
        QTest::newRow("$ passes") << 36 << 36;
        QTest::newRow("pound before top bit") << 163 << 1;
        QTest::newRow("yen before top bit") << 165 << 3;
        QTest::newRow("e acute to i") << 233 << 105;
        QTest::newRow("euro 128 to blank") << 128 << 32;
        QTest::newRow("155 clears to 27, then blank") << 155 << 32;
        QTest::newRow("160 to blank") << 160 << 32;
        QTest::newRow("255 to DEL code") << 255 << 127;
        QTest::newRow("219 clears to [ unchanged") << 219 << 91;
    }
    void substitute()
    {
        QFETCH(int, in);
        QFETCH(int, out);
        QCOMPARE(int(SubstituteCharacter(qint16(in))), out);
    }

    void prepare_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("centre");
        QTest::addColumn<QByteArray>("bytes"); // Windows-1252 of the result
        QTest::newRow("pound, digit and brackets for TAP")
            << QStringLiteral("Pay \u00A35 [now]") << "VoiceStream USA"
            << QByteArray("Pay \x01" "5 (now)");
        QTest::newRow("yen becomes ETX") << QStringLiteral("\u00A5") << "Metrocall"
                                         << QByteArray("\x03");
        QTest::newRow("e acute to i for TAP") << QStringLiteral("caf\u00E9") << "Metrocall"
                                              << QByteArray("cafi");
        QTest::newRow("Orange unchanged") << QStringLiteral("caf\u00E9 [x]_") << "Orange UK"
                                          << QByteArray("caf\xE9 [x]_");
        QTest::newRow("Vodafone unchanged") << QStringLiteral("a\tb") << "VODAFONE"
                                            << QByteArray("a\tb");
        QTest::newRow("Libertel unchanged") << QStringLiteral("{}") << "libertel NL"
                                            << QByteArray("{}");
        QTest::newRow("tap wins over orange") << QStringLiteral("{}") << "Orange TAP"
                                              << QByteArray("()");
        QTest::newRow("line breaks become blanks, length kept")
            << QStringLiteral("a\r\nb") << "" << QByteArray("a  b");
        QTest::newRow("euro sign loses top bit") << QStringLiteral("\u20AC1") << "x"
                                                 << QByteArray(" 1");
        QTest::newRow("unmappable stays ?") << QStringLiteral("\u4E2D") << "x"
                                            << QByteArray("?");
        QTest::newRow("empty") << QString() << "x" << QByteArray();
    }
    void prepare()
    {
        QFETCH(QString, text);
        QFETCH(QString, centre);
        QFETCH(QByteArray, bytes);
        const QString prepared = prepareForCentre(text, centre);
        QCOMPARE(prepared.size(), text.size());
        QCOMPARE(Ansi::fromUnicode(prepared), bytes);
    }
};

QTEST_GUILESS_MAIN(TestTextPrep)
#include "tst_textprep.moc"
