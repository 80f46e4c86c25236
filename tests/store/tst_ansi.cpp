// What Windows-1252 can carry: the characters a message must not hold, and
// the count of characters as the line will carry them.
#include "store/ansi.h"

#include <QTest>

class tst_Ansi : public QObject
{
    Q_OBJECT
private slots:
    void uncarried_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("refused");
        QTest::addColumn<int>("length");
        QTest::newRow("plain") << QStringLiteral("Pump 3 alarm (high)?") << QStringList() << 20;
        QTest::newRow("western accents, euro, pound")
            << QStringLiteral("Zoë café £5 €3 “quoted” – ok") << QStringList() << 28;
        QTest::newRow("greek, check mark and emoji, each named once")
            << QStringLiteral("Γειά σου κόσμε ✓ 😀 Γ")
            << QStringList{"Γ", "ε", "ι", "ά", "σ", "ο", "υ", "κ", "ό", "μ", "✓", "😀"} << 20;
        QTest::newRow("emoji counts one") << QStringLiteral("a😀b") << QStringList{"😀"} << 3;
        QTest::newRow("lone surrogate") << QString(QChar(0xD83D)) << QStringList{QString(QChar(0xD83D))} << 1;
        QTest::newRow("undefined C1 positions round-trip") << QString(QChar(0x81)) << QStringList() << 1;
        QTest::newRow("empty") << QString() << QStringList() << 0;
    }
    void uncarried()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, refused);
        QFETCH(int, length);
        QCOMPARE(Ansi::uncarried(text), refused);
        QCOMPARE(Ansi::carriedLength(text), length);
    }
};

QTEST_GUILESS_MAIN(tst_Ansi)
#include "tst_ansi.moc"
