// The service-centre editor's Save checks and table changes, without the
// window: which boxes come in which order for a form, and where a stored
// centre ends up in the sorted table.
#include "centres/centrechecks.h"

#include <QtTest>

using namespace CentreChecks;

Q_DECLARE_METATYPE(QVector<int>)

namespace {

ServiceCentre named(const QString &name)
{
    ServiceCentre c;
    c.ProviderName = name;
    return c;
}

// A form that passes every check, for the rows to spoil one field of.
CentreForm goodForm(const QString &name)
{
    CentreForm f;
    f.modemText = QStringLiteral("Simulated modem");
    f.modemIndex = 0;
    f.name = name;
    f.countryCode = QStringLiteral("44");
    f.areaCode = QStringLiteral("20");
    f.number = QStringLiteral("5550100");
    f.maxChars = QStringLiteral("160");
    return f;
}

} // namespace

class TestCentreChecks : public QObject
{
    Q_OBJECT

    // The table the rows check against; "Paging One" is index 0 and
    // "Paging Two" index 1.
    const QVector<ServiceCentre> m_table{named(QStringLiteral("Paging One")),
                                         named(QStringLiteral("Paging Two"))};

private Q_SLOTS:
    void checks_data()
    {
        QTest::addColumn<QString>("field");  // which field the row changes
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("providerId");
        QTest::addColumn<QVector<int>>("boxes"); // check numbers, in order
        QTest::addColumn<int>("focus");          // Field of the first box

        const int name = int(Field::Name);
        auto row = [](const char *tag, const char *field, const char *value, int id,
                      QVector<int> boxes, int focus) {
            QTest::newRow(tag) << QString::fromLatin1(field) << QString::fromUtf8(value) << id
                               << boxes << focus;
        };
        row("all filled: stored", "", "", 2, {}, 0);
        row("no modem shown", "modem", "", 2, {1}, int(Field::Modem));
        row("modem not available", "modem", "Not Available", 2, {1}, int(Field::Modem));
        row("modem check comes before the name", "modem+name", "", 2, {1}, int(Field::Modem));
        row("empty name", "name", "", 2, {2}, name);
        row("name of another centre", "name", "Paging Two", 2, {3}, name);
        row("another centre's name in other case is new", "name", "paging two", 2, {}, 0);
        row("renamed to its own name", "name", "Paging Two", 1, {}, 0);
        row("renamed to another's name", "name", "Paging One", 1, {3}, name);
        row("empty country code", "countryCode", "", 2, {4}, int(Field::CountryCode));
        row("empty city code", "areaCode", "", 2, {5}, int(Field::AreaCode));
        row("empty number", "number", "", 2, {6}, int(Field::Number));
        row("several a call without a maximum", "multi", "", 2, {7}, int(Field::MaxMessages));
        row("several a call with a maximum", "multi", "5", 2, {}, 0);
        row("Vodafone Orange", "name", "Vodafone Orange", 2, {8}, name);
        row("Orange and Vodafone ignoring case", "name", "oRANGE vodaFONE TAP", 2, {8}, name);
        row("Orange UK", "name", "Orange UK", 2, {}, 0);
        row("Orange TAP", "name", "Orange TAP", 2, {}, 0);
        row("orange uk is not Orange UK", "name", "orange uk", 2, {9}, name);
        row("My Orange", "name", "My Orange", 2, {9}, name);
        row("Libertel TAP", "name", "Libertel TAP", 2, {10}, name);
        row("Libertel Netherlands", "name", "Libertel Netherlands", 2, {}, 0);
        row("Vodafone UK", "name", "Vodafone UK", 2, {}, 0);
        row("Vodafone Australia", "name", "Vodafone Australia", 2, {}, 0);
        row("Vodafone TAP", "name", "Vodafone TAP", 2, {}, 0);
        row("Vodafone NZ", "name", "Vodafone NZ", 2, {11}, name);
        row("Vodaphone", "name", "Vodaphone", 2, {12}, name);
        row("Vodaphone TAP still asks", "name", "Vodaphone TAP", 2, {12}, name);
        row("every question in order", "name", "Orange Libertel Vodaphone", 2, {9, 10, 12}, name);
        row("Libertel and Vodafone", "name", "Libertel Vodafone", 2, {10, 11}, name);
    }
    void checks()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(int, providerId);
        QFETCH(QVector<int>, boxes);
        QFETCH(int, focus);

        CentreForm f = goodForm(QStringLiteral("Paging Three"));
        if (field == QLatin1String("modem"))
            f.modemText = value;
        if (field == QLatin1String("modem+name")) {
            f.modemText = value;
            f.name.clear();
        }
        if (field == QLatin1String("name"))
            f.name = value;
        if (field == QLatin1String("countryCode"))
            f.countryCode = value;
        if (field == QLatin1String("areaCode"))
            f.areaCode = value;
        if (field == QLatin1String("number"))
            f.number = value;
        if (field == QLatin1String("multi")) {
            f.multiMessage = true;
            f.maxMessages = value;
        }

        const QVector<Box> got = check(f, m_table, providerId);
        QVector<int> numbers;
        for (const Box &b : got)
            numbers << b.check;
        QCOMPARE(numbers, boxes);
        if (!got.isEmpty())
            QCOMPARE(int(got.first().focus), focus);
        // Refusals stand alone; questions come only after every refusal passed.
        for (const Box &b : got)
            QCOMPARE(b.question(), b.check >= 9);
    }

    // The texts, as the boxes show them.
    void texts()
    {
        CentreForm f = goodForm(QString());
        QCOMPARE(check(f, m_table, 2).first().text,
                 QStringLiteral("Please Enter the Service Providers Name"));
        QCOMPARE(int(check(f, m_table, 2).first().icon), int(Icon::Information));
        f.name = QStringLiteral("Paging One");
        QCOMPARE(check(f, m_table, 2).first().text,
                 QStringLiteral("This Service Center name already exists. Please choose a new name"));
        QCOMPARE(int(check(f, m_table, 2).first().icon), int(Icon::Exclamation));
        f.name = QStringLiteral("My Orange");
        const QString orange = check(f, m_table, 2).first().text;
        QVERIFY(orange.startsWith(QStringLiteral("Orange is a reserved name. It is used exclusively")));
        QVERIFY(orange.contains(QStringLiteral("within the service provider name\r\n\r\nIf you use this name")));
        QVERIFY(orange.endsWith(QStringLiteral("your connections will fail\r\n\r\nDo you still want to continue?")));
        QVERIFY(firstEditNotice().startsWith(
            QStringLiteral("IMPORTANT MESSAGE FOR FIRST TIME USERS:\r\n\r\nPlease do not alter")));
        QVERIFY(firstEditNotice().endsWith(QStringLiteral("by a land line, not from a cellular telephone")));
    }

    // A new centre joins the table sorted by name ignoring case, and the
    // returned index is where it landed; fields the editor does not show
    // are kept when a centre is edited.
    void storeSortsAndKeeps()
    {
        QVector<ServiceCentre> table{named(QStringLiteral("beta"))};
        QCOMPARE(store(table, 1, goodForm(QStringLiteral("Alpha"))), 0);
        QCOMPARE(store(table, 2, goodForm(QStringLiteral("gamma"))), 2);
        QStringList names;
        for (const ServiceCentre &c : table)
            names << c.ProviderName;
        QCOMPARE(names, (QStringList{"Alpha", "beta", "gamma"}));

        table[1].ReservedArrayBounded = true;
        table[1].ReservedArray = QByteArray("kept");
        CentreForm f = goodForm(QStringLiteral("Beta"));
        f.password = QStringLiteral("secret");
        f.modemIndex = 3;
        f.multiMessage = true;
        f.autoSplit = true;
        f.maxMessages = QStringLiteral("4");
        f.deviceConfig = QByteArray("\x01\x02", 2);
        QCOMPARE(store(table, 1, f), 1);
        const ServiceCentre &b = table.at(1);
        QCOMPARE(b.ProviderName, QStringLiteral("Beta"));
        QCOMPARE(b.Password, QStringLiteral("secret"));
        QCOMPARE(b.TapiDevice, QStringLiteral("3"));
        QCOMPARE(b.ProviderMultiMessage, 1);
        QCOMPARE(b.ProviderAutoSplit, 1);
        QCOMPARE(b.MaxMessages, QStringLiteral("4"));
        QCOMPARE(b.DeviceConfig, QByteArray("\x01\x02", 2));
        QVERIFY(b.DeviceConfigBounded);
        QCOMPARE(b.ReservedArray, QByteArray("kept"));
        QCOMPARE(table.size(), 3);

        // Renamed past the others: the index follows the name.
        QCOMPARE(store(table, 0, goodForm(QStringLiteral("zulu"))), 2);
    }

    void modemForAllAndRemove()
    {
        QVector<ServiceCentre> table = m_table;
        setModemForAll(table, 2);
        QCOMPARE(table.at(0).TapiDevice, QStringLiteral("2"));
        QCOMPARE(table.at(1).TapiDevice, QStringLiteral("2"));

        QVERIFY(!remove(table, 2));
        QVERIFY(remove(table, 0));
        QCOMPARE(table.size(), 1);
        QCOMPARE(table.at(0).ProviderName, QStringLiteral("Paging Two"));
        QVERIFY(!remove(table, 0)); // the only centre stays
    }
};

QTEST_GUILESS_MAIN(TestCentreChecks)
#include "tst_centrechecks.moc"
