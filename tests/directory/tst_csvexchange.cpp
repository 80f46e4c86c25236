#include "directory/csvexchange.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

DirectoryEntry entry(const QString &name, const QString &cc, const QString &area,
                     const QString &number, const QString &service = QString())
{
    return DirectoryEntry{name, cc, area, number, service};
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

const QByteArray kHeader = "\"Name\",\"CountryCode\",\"AreaCode\",\"PhoneNumber\"\r\n";

} // namespace

class tst_CsvExchange : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void substituteNumber_data();
    void substituteNumber();
    void findNonNumber_data();
    void findNonNumber();
    void exportLayout();
    void exportProgress();
    void roundTrip();
    void splitLines_data();
    void splitLines();
    void splitFields_data();
    void splitFields();
    void importRules();
    void malformedLineChangesNothing();
    void saveKeepsBackup();
    void saveWithoutOldFile();
    void failedBackupKeepsPhonesDat();
};

void tst_CsvExchange::substituteNumber_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("expected");
    QTest::newRow("0") << 48 << 48;
    QTest::newRow("9") << 57 << 57;
    QTest::newRow("slash, below 0") << 47 << 32;
    QTest::newRow("colon, above 9") << 58 << 32;
    QTest::newRow("plus") << 43 << 32;
    QTest::newRow("letter") << 65 << 32;
    QTest::newRow("DEL") << 127 << 32;
    QTest::newRow("128 gives a control: removed") << 128 << 32;
    QTest::newRow("159 gives a control: removed") << 159 << 32;
    QTest::newRow("160 gives a blank: removed") << 160 << 32;
    QTest::newRow("177 gives 1") << 177 << 49;
    QTest::newRow("233 gives i") << 233 << 105;
    QTest::newRow("255") << 255 << 127;
    QTest::newRow("negative") << -5 << 32;
}

void tst_CsvExchange::substituteNumber()
{
    QFETCH(int, code);
    QFETCH(int, expected);
    QCOMPARE(int(SubstituteNumber(qint16(code))), expected);
}

void tst_CsvExchange::findNonNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plus, digits, blank, bracketed digit") << "+44 (0)20" << "44020";
    QTest::newRow("two non-digits in a row") << "1--2  3" << "123";
    QTest::newRow("only non-digits") << "+() -" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("control characters") << "1\t2\r3" << "123";
    QTest::newRow("digits untouched") << "0123456789" << "0123456789";
    QTest::newRow("top-bit digit (177) kept as 1") << QStringLiteral("5\u00B15") << "515";
    QTest::newRow("no-break space removed") << QStringLiteral("7\u00A07") << "77";
    QTest::newRow("euro (128) removed") << QStringLiteral("\u20AC9") << "9";
    QTest::newRow("outside Windows-1252 removed") << QStringLiteral("\u0663 4") << "4";
}

void tst_CsvExchange::findNonNumber()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    FindNonNumber(text);
    QCOMPARE(text, expected);
}

void tst_CsvExchange::exportLayout()
{
    const QVector<DirectoryEntry> dir = {
        entry(QStringLiteral("Ann Lee"), "44", "20", "79460958", QStringLiteral("Vodafone UK")),
        entry(QStringLiteral("Bob"), "1", "", "5550100"),
        entry(QString::fromUtf8("Zo\u00eb"), "", "", ""),
    };
    const QByteArray expected = kHeader
        + "\"Ann Lee\",\"+44\",\"20\",\"79460958\"\r\n"
          "\"Bob\",\"+1\",\"\",\"5550100\"\r\n"
          "\"Zo\xEB\",\"+\",\"\",\"\"\r\n";
    QCOMPARE(CsvExchange::exportBytes(dir), expected);
    QCOMPARE(CsvExchange::exportBytes({}), kHeader);

    // A quote inside a field is doubled; a comma needs nothing more than
    // the quotes around the field.
    const QVector<DirectoryEntry> quoted = {
        entry(QStringLiteral("Dan \"The Man\", Jr."), "1", "2", "3")};
    QCOMPARE(CsvExchange::exportBytes(quoted),
             kHeader + "\"Dan \"\"The Man\"\", Jr.\",\"+1\",\"2\",\"3\"\r\n");

    QTemporaryDir dirOnDisk;
    const QString path = dirOnDisk.filePath(QStringLiteral("phones.csv"));
    QVERIFY(writeFile(path, "an older and much longer export that must go entirely"));
    QVERIFY(CsvExchange::writeExport(path, dir).ok);
    QCOMPARE(readFile(path), expected);

    const CsvExchange::Result bad =
        CsvExchange::writeExport(dirOnDisk.filePath(QStringLiteral("no/such/folder/phones.csv")), dir);
    QVERIFY(!bad.ok);
    QVERIFY2(bad.message.contains(QStringLiteral("phones.csv")), qPrintable(bad.message));
}

void tst_CsvExchange::exportProgress()
{
    // Before each of n + 1 entries: 100 / n * k, whole-number part.
    QVector<int> seen;
    const QVector<DirectoryEntry> four(4, entry(QStringLiteral("x"), "", "", ""));
    CsvExchange::exportBytes(four, [&](int k) { seen << CsvExchange::exportProgress(k, 3); });
    QCOMPARE(seen, (QVector<int>{0, 33, 66, 100}));
    QCOMPARE(CsvExchange::exportProgress(0, 0), 0); // a single entry
    QCOMPARE(CsvExchange::importProgress(2, 3), 66);
    QCOMPARE(CsvExchange::importProgress(3, 3), 100);
}

void tst_CsvExchange::roundTrip()
{
    const QVector<DirectoryEntry> dir = {
        entry(QString::fromUtf8("Zo\u00eb"), "33", "1", "42685300"),
        entry(QStringLiteral("O'Brien, \"Pat\""), "353", "1", "6790000"),
        entry(QStringLiteral("+"), "1", "555", "0100"),
        entry(QStringLiteral("No codes"), "", "", "123"),
    };
    const QStringList lines = CsvExchange::splitLines(CsvExchange::exportBytes(dir));
    QCOMPARE(lines.size(), dir.size() + 1);
    QVector<DirectoryEntry> back;
    const CsvExchange::Result r = CsvExchange::importLines(lines, {}, &back);
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.added, dir.size());
    QCOMPARE(back.size(), dir.size());
    for (int i = 0; i < dir.size(); ++i) {
        QCOMPARE(back.at(i).Name, dir.at(i).Name);
        QCOMPARE(back.at(i).CountryCode, dir.at(i).CountryCode); // the "+" is gone again
        QCOMPARE(back.at(i).AreaCode, dir.at(i).AreaCode);
        QCOMPARE(back.at(i).Number, dir.at(i).Number);
        QCOMPARE(back.at(i).Service, QString());
    }
}

void tst_CsvExchange::splitLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");
    const QString zoe = QString::fromUtf8("Zo\u00eb");
    QTest::newRow("CR LF, last line ended") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
    QTest::newRow("last line not ended") << QByteArray("a\r\nb") << QStringList{"a", "b"};
    QTest::newRow("LF and CR") << QByteArray("a\nb\rc") << QStringList{"a", "b", "c"};
    QTest::newRow("empty line kept") << QByteArray("a\r\n\r\nb") << QStringList{"a", "", "b"};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    QTest::newRow("Windows-1252") << QByteArray("Zo\xEB\r\n\x80") << QStringList{zoe, QStringLiteral("\u20AC")};
    QTest::newRow("UTF-8 with its mark") << QByteArray("\xEF\xBB\xBFZo\xC3\xAB\r\n\xE2\x82\xAC")
                                         << QStringList{zoe, QStringLiteral("\u20AC")};
}

void tst_CsvExchange::splitLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    QCOMPARE(CsvExchange::splitLines(bytes), expected);
}

void tst_CsvExchange::splitFields_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("plain") << "\"Ann\",\"+44\",\"20\",\"123\"" << true
                           << QStringList{"Ann", "+44", "20", "123"};
    QTest::newRow("empty fields") << "\"\",\"\",\"\",\"\"" << true << QStringList{"", "", "", ""};
    QTest::newRow("doubled quotes") << "\"a \"\"b\"\"\",\"\"\"\",\"2\",\"3\"" << true
                                    << QStringList{"a \"b\"", "\"", "2", "3"};
    QTest::newRow("comma inside") << "\"Lee, Ann\",\"1\",\"2\",\"3\"" << true
                                  << QStringList{"Lee, Ann", "1", "2", "3"};
    QTest::newRow("fifth field ignored") << "\"a\",\"1\",\"2\",\"3\",\"Svc\"" << true
                                         << QStringList{"a", "1", "2", "3"};
    QTest::newRow("three fields") << "\"a\",\"1\",\"2\"" << false << QStringList{};
    QTest::newRow("unquoted") << "a,1,2,3" << false << QStringList{};
    QTest::newRow("semicolons") << "\"a\";\"1\";\"2\";\"3\"" << false << QStringList{};
    QTest::newRow("blank after comma") << "\"a\", \"1\", \"2\", \"3\"" << false << QStringList{};
    QTest::newRow("field never closes") << "\"a\",\"1\",\"2\",\"3" << false << QStringList{};
    QTest::newRow("empty line") << "" << false << QStringList{};
}

void tst_CsvExchange::splitFields()
{
    QFETCH(QString, line);
    QFETCH(bool, ok);
    QFETCH(QStringList, fields);
    CsvExchange::Fields f;
    QCOMPARE(CsvExchange::splitFields(line, &f), ok);
    if (ok)
        QCOMPARE((QStringList{f.name, f.countryCode, f.areaCode, f.number}), fields);
}

void tst_CsvExchange::importRules()
{
    const QVector<DirectoryEntry> dir = {
        entry(QStringLiteral("Ann Lee"), "44", "20", "1", QStringLiteral("Vodafone UK"))};
    const QStringList lines = {
        QStringLiteral("not a header at all, never read"),
        QStringLiteral("\"ANN LEE\",\"+1\",\"2\",\"3\""),             // other letter case: skipped
        QStringLiteral("\"\",\"+1\",\"2\",\"3\""),                    // empty name: skipped
        QStringLiteral("\"Bob\",\"+1 \",\"(0) 20\",\"555-0100\""),
        QStringLiteral("\"bob\",\"9\",\"9\",\"9\""),                  // already added above
        QStringLiteral("\"Cy\",\"\",\"\",\"\""),
    };
    QVector<int> bar;
    QVector<DirectoryEntry> merged;
    const CsvExchange::Result r = CsvExchange::importLines(
        lines, dir, &merged, [&](int i) { bar << CsvExchange::importProgress(i, int(lines.size())); });
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.added, 2);
    QCOMPARE(merged.size(), 3);
    QCOMPARE(merged.at(0), dir.at(0));
    QCOMPARE(merged.at(1), entry(QStringLiteral("Bob"), "1", "020", "5550100"));
    QCOMPARE(merged.at(2), entry(QStringLiteral("Cy"), "", "", ""));
    QCOMPARE(bar, (QVector<int>{33, 50, 66, 83, 100}));

    // A file of only its header adds nothing.
    QVERIFY(CsvExchange::importLines({QStringLiteral("\"Name\"")}, dir, &merged).ok);
    QCOMPARE(merged, dir);
}

void tst_CsvExchange::malformedLineChangesNothing()
{
    const QVector<DirectoryEntry> dir = {entry(QStringLiteral("Ann"), "44", "20", "1")};
    QVector<DirectoryEntry> merged = {entry(QStringLiteral("untouched"), "", "", "")};
    const CsvExchange::Result r = CsvExchange::importLines(
        {QString::fromLatin1(kHeader.trimmed()), QStringLiteral("\"Bob\",\"1\",\"2\",\"3\""), QStringLiteral("Cy;1;2;3"),
         QStringLiteral("\"Di\",\"1\",\"2\",\"3\"")},
        dir, &merged);
    QVERIFY(!r.ok);
    QCOMPARE(r.line, 3);
    QCOMPARE(r.added, 0);
    QVERIFY2(r.message.contains(QStringLiteral("line 3")), qPrintable(r.message));
    QCOMPARE(merged.size(), 1);
    QCOMPARE(merged.at(0).Name, QStringLiteral("untouched"));
}

void tst_CsvExchange::saveKeepsBackup()
{
    QTemporaryDir home;
    const DataFolder folder{home.path()};
    const QByteArray oldPhones = QByteArray::fromHex("0300416e6e 0000 0000 0000 0000");
    QVERIFY(writeFile(folder.phones(), oldPhones));
    QVERIFY(writeFile(folder.phonesBak(), "an older backup"));

    const QVector<DirectoryEntry> dir = {entry(QStringLiteral("Bo"), "1", "", "2")};
    QVector<int> progress;
    const FileResult r = CsvExchange::saveImportedDirectory(folder, dir, [&](int k) { progress << k; });
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(readFile(folder.phonesBak()), oldPhones);
    // Name "Bo", country "1", area "", number "2", service "".
    QCOMPARE(readFile(folder.phones()), QByteArray::fromHex("0200426f 010031 0000 010032 0000"));
    QCOMPARE(progress, QVector<int>{0});
}

void tst_CsvExchange::saveWithoutOldFile()
{
    QTemporaryDir home;
    const DataFolder folder{home.path()};
    QVERIFY(CsvExchange::saveImportedDirectory(folder, {}).ok());
    QVERIFY(QFile::exists(folder.phones()));
    QCOMPARE(readFile(folder.phones()), QByteArray());
    QVERIFY(!QFile::exists(folder.phonesBak()));
}

void tst_CsvExchange::failedBackupKeepsPhonesDat()
{
    QTemporaryDir home;
    const DataFolder folder{home.path()};
    const QByteArray oldPhones = QByteArray::fromHex("0300416e6e 0000 0000 0000 0000");
    QVERIFY(writeFile(folder.phones(), oldPhones));
    // phones.bak cannot be replaced when a folder has its name.
    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("phones.bak")));
    const FileResult r =
        CsvExchange::saveImportedDirectory(folder, {entry(QStringLiteral("Bo"), "1", "", "2")});
    QVERIFY(!r.ok());
    QVERIFY2(r.message.contains(QStringLiteral("phones.bak")), qPrintable(r.message));
    QCOMPARE(readFile(folder.phones()), oldPhones);
}

QTEST_GUILESS_MAIN(tst_CsvExchange)
#include "tst_csvexchange.moc"
