// The number fields' rule as automation applies it.
#include "queue/numberfields.h"

#include <QtTest>

class TestNumberFields : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void text_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("digits") << "07700900123" << true;
        QTest::newRow("plus") << "+44" << true;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("CR and a menu answer") << "555\r>vil" << false;
        QTest::newRow("line feed") << "555\n" << false;
        QTest::newRow("blank") << "555 1234" << false;
        QTest::newRow("dash") << "555-1234" << false;
        QTest::newRow("letter") << "5a" << false;
        QTest::newRow("NUL") << QString(QChar(0)) << false;
        QTest::newRow("Arabic-Indic digit") << QString(QChar(0x0663)) << false;
        QTest::newRow("fullwidth digit") << QString(QChar(0xFF11)) << false;
    }
    void text()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QCOMPARE(isNumberFieldText(text), accepted);
    }
};

QTEST_GUILESS_MAIN(TestNumberFields)
#include "tst_numberfields.moc"
