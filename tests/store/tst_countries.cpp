#include "store/countries.h"

#include <QSet>
#include <QtTest>

class TestCountries : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void table()
    {
        const QStringList names = countryNames();
        QCOMPARE(names.size(), 242);
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 242);
        QCOMPARE(names.first(), QStringLiteral("Afghanistan"));
        int sharingOne = 0;
        for (int k = 0; k < names.size(); ++k) {
            const QString code = LookupCountryCode(names.at(k));
            QVERIFY2(!code.isEmpty() && code.size() <= 3 && !code.startsWith(u'0'),
                     qPrintable(names.at(k)));
            bool digits = true;
            code.toInt(&digits);
            QVERIFY(digits);
            if (code == QLatin1String("1"))
                ++sharingOne;
            if (k > 0)
                QVERIFY2(names.at(k - 1).compare(names.at(k), Qt::CaseInsensitive) < 0,
                         qPrintable(names.at(k)));
        }
        QCOMPARE(sharingOne, 24);
    }

    void lookup_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::newRow("United Kingdom") << "United Kingdom" << "44";
        QTest::newRow("Guam") << "Guam" << "1";
        QTest::newRow("Vatican City") << "Vatican City" << "39";
        QTest::newRow("Italy") << "Italy" << "39";
        QTest::newRow("Iran") << "Iran" << "98";
        QTest::newRow("shared code 672") << "Norfolk Island" << "672";
        QTest::newRow("punctuation kept") << "Congo, Democratic Republic of the" << "243";
        QTest::newRow("other case") << "united kingdom" << "";
        QTest::newRow("leading blank") << " Italy" << "";
        QTest::newRow("trailing blank") << "Italy " << "";
        QTest::newRow("prefix only") << "Congo, Democratic" << "";
        QTest::newRow("empty") << "" << "";
    }
    void lookup()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QCOMPARE(LookupCountryCode(name), code);
    }
};

QTEST_GUILESS_MAIN(TestCountries)
#include "tst_countries.moc"
