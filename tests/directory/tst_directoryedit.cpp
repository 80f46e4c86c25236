// Directory entries without the window: the OK checks, where store() puts
// an entry (update, rename, add), deletion, and the saving bar's positions.
#include "directory/directoryedit.h"

#include "store/datafolder.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace DirectoryEdit;

namespace {

DirectoryEntry entry(const QString &name, const QString &number = QStringLiteral("5550001"))
{
    // Every field is filled, so check passes unless a test row blanks one or picks a clashing
    // name.
    return DirectoryEntry{name, QStringLiteral("44"), QStringLiteral("20"), number, QString()};
}

QStringList names(const QVector<DirectoryEntry> &d)
{
    QStringList out;
    for (const DirectoryEntry &e : d)
        out << e.Name;
    return out;
}

} // namespace

class TestDirectoryEdit : public QObject
{
    Q_OBJECT

    const QVector<DirectoryEntry> m_dir{entry(QStringLiteral("Alice")), entry(QStringLiteral("Bob"))};

private Q_SLOTS:
    void check_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("opened");
        // 0 here stands for Field::None, as the row "new name" passes it.
        QTest::addColumn<int>("refusedField"); // Field::None when it passes
        QTest::addColumn<QString>("text");

        const int name = int(Field::Name);
        const QString exists = QLatin1String(kNameExists);
        // opened -1 means a new entry; any other value is the index of the entry being edited in
        // m_dir.
        QTest::newRow("new name") << "name" << "Carol" << -1 << 0 << "";
        QTest::newRow("empty name") << "name" << "" << -1 << name << "Please enter a name";
        QTest::newRow("empty country code")
            << "countryCode" << "" << -1 << int(Field::CountryCode) << "Please enter a country code";
        QTest::newRow("empty city code")
            << "areaCode" << "" << -1 << int(Field::AreaCode) << "Please enter a city code";
        QTest::newRow("empty number")
            << "number" << "" << -1 << int(Field::Number) << "Please enter a telephone number";
        QTest::newRow("adding an existing name") << "name" << "Bob" << -1 << name << exists;
        QTest::newRow("adding a name differing only in case") << "name" << "bOB" << -1 << name << exists;
        // The edited entry's own name is not a clash, so keeping Bob while editing index 1 passes.
        QTest::newRow("editing without renaming") << "name" << "Bob" << 1 << 0 << "";
        QTest::newRow("renaming to another entry's name") << "name" << "Alice" << 1 << name << exists;
        QTest::newRow("renaming to another's name in other case") << "name" << "ALICE" << 1 << name << exists;
        // Changing only the letter case of the edited entry's name passes, since the only
        // case-insensitive match is itself.
        QTest::newRow("renaming in letter case only") << "name" << "BOB" << 1 << 0 << "";
    }
    void check()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(int, opened);
        QFETCH(int, refusedField);
        QFETCH(QString, text);

        DirectoryEntry e = entry(QStringLiteral("Carol"));
        if (field == QLatin1String("name"))
            e.Name = value;
        if (field == QLatin1String("countryCode"))
            e.CountryCode = value;
        if (field == QLatin1String("areaCode"))
            e.AreaCode = value;
        if (field == QLatin1String("number"))
            e.Number = value;
        const Refusal r = DirectoryEdit::check(e, opened, m_dir);
        QCOMPARE(int(r.field), refusedField);
        QCOMPARE(r.text, text);
        // Only the name-exists refusal is marked as a warning; empty-field refusals are not.
        QCOMPARE(r.warning, text == QLatin1String(kNameExists));
    }

    // Editing updates in place; a rename replaces the opened entry; a new
    // name is appended; an empty name stores nothing.
    void store_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("opened");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("added");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("update in place") << "Bob" << 1 << 1 << false << QStringList{"Alice", "Bob"};
        QTest::newRow("rename replaces the opened entry")
            << "Robert" << 1 << 1 << false << QStringList{"Alice", "Robert"};
        QTest::newRow("new name appended") << "Carol" << -1 << 2 << true
                                           << QStringList{"Alice", "Bob", "Carol"};
        // With opened -1, store still finds an existing entry whose name matches regardless of
        // case and overwrites it instead of appending.
        QTest::newRow("unchecked caller: same name in other case updates it")
            << "ALICE" << -1 << 0 << false << QStringList{"ALICE", "Bob"};
        // An empty name gives index -1, no add and no change to the table.
        QTest::newRow("empty name stores nothing") << "" << -1 << -1 << false
                                                   << QStringList{"Alice", "Bob"};
    }
    void store()
    {
        QFETCH(QString, name);
        QFETCH(int, opened);
        QFETCH(int, index);
        QFETCH(bool, added);
        QFETCH(QStringList, after);

        QVector<DirectoryEntry> d = m_dir;
        // The number 999 marks the stored entry so the test can find which slot was written.
        const Stored s = DirectoryEdit::store(d, entry(name, QStringLiteral("999")), opened);
        QCOMPARE(s.index, index);
        QCOMPARE(s.added, added);
        QCOMPARE(names(d), after);
        if (index >= 0) {
            QCOMPARE(d.at(index).Number, QStringLiteral("999"));
            // replacedName is the name that was in the slot before, and empty when the entry was
            // appended.
            QCOMPARE(s.replacedName, added ? QString() : m_dir.at(index).Name);
        }
    }

    void addToEmptyAndRemove()
    {
        QVector<DirectoryEntry> d;
        QCOMPARE(add(d, entry(QStringLiteral("First"))), 0);
        // remove refuses to delete the sole entry.
        QVERIFY(!remove(d, 0)); // the only entry stays
        QCOMPARE(add(d, entry(QStringLiteral("Second"))), 1);
        // An index past the end is refused.
        QVERIFY(!remove(d, 2));
        QVERIFY(remove(d, 0));
        QCOMPARE(names(d), QStringList{"Second"});
    }

    void openedEntryPrefersExactName()
    {
        const QVector<DirectoryEntry> d{entry(QStringLiteral("alice")), entry(QStringLiteral("Alice"))};
        // An exact match wins even when a case-insensitive match comes earlier.
        QCOMPARE(openedEntry(d, QStringLiteral("Alice")), 1);
        // Without an exact match, the first case-insensitive match is used.
        QCOMPARE(openedEntry(d, QStringLiteral("ALICE")), 0);
        QCOMPARE(openedEntry(d, QStringLiteral("Bob")), -1);
    }

    // The bar moves before each entry is written, to trunc(100 / last * k),
    // and the file holds the table; a single entry is written at 0.
    void saveWithProgress_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("positions");
        QTest::newRow("one entry") << 1 << QList<int>{0};
        // last is count - 1 = 3, so k = 1 gives trunc(33.3) = 33, k = 2 gives 66 and k = 3 gives
        // 100.
        QTest::newRow("four entries") << 4 << QList<int>{0, 33, 66, 100};
        // last is 6: k = 5 gives trunc(83.3) = 83, where dividing 100 by 6 in integers first would
        // give 80.
        QTest::newRow("seven entries") << 7 << QList<int>{0, 16, 33, 50, 66, 83, 100};
    }
    void saveWithProgress()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, positions);
        QTemporaryDir dir;
        const QString path = DataFolder{dir.path()}.phones();
        QVector<DirectoryEntry> d;
        for (int i = 0; i < count; ++i)
            d << entry(QStringLiteral("N%1").arg(i));
        QList<int> seen;
        // The callback records each position, and save must report success.
        QVERIFY(save(path, d, [&seen](int p) { seen << p; }).ok());
        QCOMPARE(seen, positions);
        QVector<DirectoryEntry> back;
        QVERIFY(DataFiles::loadDirectory(path, &back).ok());
        // The file read back must hold the same entries in the same order.
        QCOMPARE(back, d);
    }

    void saveFailureKeepsTableAndSays()
    {
        QTemporaryDir dir;
        // The parent folder does not exist, so opening the file for writing fails.
        const QString path = dir.filePath(QStringLiteral("missing/phones.dat"));
        const FileResult r = save(path, m_dir, [](int) {});
        QVERIFY(!r.ok());
        const QString text = failureText(r, QStringLiteral(" Saving Pager Telephone Directory "));
        // The text is expected to name the file by its bare name, phones.dat, not by its full
        // temporary path.
        QVERIFY2(text.startsWith(QStringLiteral("1 Saving Pager Telephone Directory phones.dat")),
                 qPrintable(text));
    }
};

QTEST_GUILESS_MAIN(TestDirectoryEdit)
#include "tst_directoryedit.moc"
