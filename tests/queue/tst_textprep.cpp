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

    // What the sender is told, and what the outbox record says, for text
    // the line cannot carry. Characters Windows-1252 holds, whatever TAP
    // later makes of them, pass.
    void refusal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("status");
        const QString lead = QStringLiteral("This message holds characters that cannot be sent to a pager: ");
        const QString tail = QStringLiteral(". Please remove or replace them.");
        const QString aborted = QStringLiteral("Aborted - Message holds characters that cannot be sent: ");
        QTest::newRow("Windows-1252 text passes, also what TAP substitutes")
            << QStringLiteral("caf\u00E9 \u00A35 \u20AC [x] ? \t") << QString() << QString();
        QTest::newRow("empty") << QString() << QString() << QString();
        QTest::newRow("greek, tick and emoji, each once, in order")
            << QStringLiteral("\u0393\u03B5\u03B9\u03AC \u0393 \u2713 \U0001F600")
            << lead + QStringLiteral("\"\u0393\" (U+0393), \"\u03B5\" (U+03B5), \"\u03B9\" (U+03B9), "
                                     "\"\u03AC\" (U+03AC), \"\u2713\" (U+2713), \"\U0001F600\" (U+1F600)")
                   + tail
            << aborted + QStringLiteral("U+0393, U+03B5, U+03B9, U+03AC, U+2713, U+1F600");
        QTest::newRow("a lone surrogate is named by its code")
            << QString(QChar(0xD83D)) + QStringLiteral("x")
            << lead + QString(QChar(0xD83D)).prepend(u'"') + QStringLiteral("\" (U+D83D)") + tail
            << aborted + QStringLiteral("U+D83D");
        QString many;
        QStringList codes, named;
        for (int i = 0; i < 20; ++i) {
            many += QChar(0x4E00 + i);
            codes << QStringLiteral("U+%1").arg(0x4E00 + i, 0, 16).toUpper();
            named << QStringLiteral("\"%1\" (%2)").arg(QChar(0x4E00 + i)).arg(codes.last());
        }
        QTest::newRow("past sixteen characters the rest is counted")
            << many
            << lead + named.mid(0, 16).join(QLatin1String(", ")) + QStringLiteral(" and 4 more") + tail
            << aborted + codes.mid(0, 16).join(QLatin1String(", ")) + QStringLiteral(" and 4 more");
    }
    void refusal()
    {
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        QFETCH(QString, status);
        QCOMPARE(uncarriedRefusal(text), refusal);
        QCOMPARE(uncarriedStatus(text), status);
        // The record's status must survive its own Windows-1252 encoding.
        QVERIFY(Ansi::uncarried(uncarriedStatus(text)).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTextPrep)
#include "tst_textprep.moc"
