// Group names and member files without the window: which names may become
// Data/<name>.dat, that no file outside Data/ is touched for the others,
// that an emptied group stays empty, and renaming a member in every group.
#include "directory/groups.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Groups;

class TestGroups : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    DataFolder folder() const { return DataFolder{m_dir->filePath(QStringLiteral("home"))}; }

    QStringList filesBelowDir() const
    {
        QStringList out;
        QDirIterator it(m_dir->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(m_dir->path()).relativeFilePath(it.next());
        out.sort();
        return out;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(folder().dataDir()));
    }

    void newName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        const QString slash = QLatin1String(kNameHasSlash);
        const QString dot = QLatin1String(kNameStartsWithDot);
        const QString reserved = QLatin1String(kNameReserved);
        QTest::newRow("plain") << "Night shift" << "";
        QTest::newRow("same name in other case") << "team" << "";
        QTest::newRow("inner dot and blanks") << " On call v1.2 " << "";
        QTest::newRow("empty") << "" << QString::fromLatin1(kEnterName);
        QTest::newRow("blanks only") << "   " << QString::fromLatin1(kEnterName);
        QTest::newRow("existing") << "Team" << QString::fromLatin1(kNameExists);
        QTest::newRow("climbs out of Data") << "../phones" << slash;
        QTest::newRow("absolute path") << "/tmp/x" << slash;
        QTest::newRow("slash inside") << "a/b" << slash;
        QTest::newRow("NUL inside") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << slash;
        QTest::newRow("dot") << "." << dot;
        QTest::newRow("dot dot") << ".." << dot;
        QTest::newRow("hidden file") << ".hidden" << dot;
        QTest::newRow("group") << "group" << reserved;
        QTest::newRow("GROUP") << "GROUP" << reserved;
        QTest::newRow("Smsc") << "Smsc" << reserved;
        QTest::newRow("phones") << "phones" << reserved;
        QTest::newRow("phones with more is fine") << "phones2" << "";
    }
    void newName()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        const Refusal r = checkNewName(name, {QStringLiteral("Team")});
        QCOMPARE(r.text, text);
        QCOMPARE(r.warning, !text.isEmpty() && text != QLatin1String(kEnterName));
        // Every name the window accepts can be a member file, and no
        // refused name other than a duplicate can.
        if (text != QLatin1String(kNameExists))
            QCOMPARE(isFileSafe(name), text.isEmpty());
    }

    // A group listed under a name that is no plain file below Data/ reads
    // and writes nothing, anywhere.
    void unsafeNamesTouchNoFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent") << "../phones";
        QTest::newRow("dot dot") << "..";
        QTest::newRow("group list") << "Group";
        QTest::newRow("absolute") << "/tmp/tellaro-group-test";
        QTest::newRow("empty") << "";
    }
    void unsafeNamesTouchNoFile()
    {
        QFETCH(QString, name);
        QFile phones(folder().phones());
        QVERIFY(phones.open(QIODevice::WriteOnly));
        phones.write("\x03\x00" "abc", 5);
        phones.close();
        const QStringList before = filesBelowDir();

        QStringList members{QStringLiteral("stale")};
        const FileResult loaded = loadMembers(folder(), name, &members);
        QVERIFY(!loaded.ok());
        QVERIFY(members.isEmpty());
        QCOMPARE(loaded.message, unsafeStatus(name));
        QVERIFY(!saveMembers(folder(), name, {QStringLiteral("Alice")}).ok());
        QVERIFY(!removeMembersFile(folder(), name));
        QCOMPARE(filesBelowDir(), before);
        QVERIFY(!QFile::exists(QStringLiteral("/tmp/tellaro-group-test.dat")));
        QVERIFY(unsafeStatus(name).contains(QStringLiteral("not read or saved")));
    }

    void membersRoundTripAndEmptyGroupStaysEmpty()
    {
        QStringList members;
        // A group chosen for the first time: its file is created empty.
        QVERIFY(loadMembers(folder(), QStringLiteral("Team"), &members).ok());
        QVERIFY(members.isEmpty());
        QVERIFY(QFile::exists(folder().groupMembers(QStringLiteral("Team"))));

        QVERIFY(saveMembers(folder(), QStringLiteral("Team"), {"Alice", "alice"}).ok());
        QVERIFY(loadMembers(folder(), QStringLiteral("Team"), &members).ok());
        QCOMPARE(members, (QStringList{"Alice", "alice"}));

        // The last member removed: the file is written empty, so the member
        // does not come back when the group is chosen again.
        QVERIFY(saveMembers(folder(), QStringLiteral("Team"), {}).ok());
        QCOMPARE(QFileInfo(folder().groupMembers(QStringLiteral("Team"))).size(), 0);
        QVERIFY(loadMembers(folder(), QStringLiteral("Team"), &members).ok());
        QVERIFY(members.isEmpty());

        QVERIFY(saveNames(folder(), {"abc", "de"}).ok());
        QFile f(folder().groups());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("\x03\x00" "abc" "\x02\x00" "de", 9));
    }

    // A renamed directory entry is renamed in every group that held it, and
    // a group that already held the new name keeps it once.
    void renameMemberInEveryGroup()
    {
        const DataFolder f = folder();
        QVERIFY(saveMembers(f, QStringLiteral("A"), {"Bob", "Carol"}).ok());
        QVERIFY(saveMembers(f, QStringLiteral("B"), {"Robert", "Bob"}).ok());
        QVERIFY(saveMembers(f, QStringLiteral("C"), {"bob"}).ok());
        QStringList errors;
        const QStringList changed = renameMember(
            f, {"A", "B", "C", "Missing", "../x"}, QStringLiteral("Bob"), QStringLiteral("Robert"), &errors);
        QCOMPARE(changed, (QStringList{"A", "B"}));
        QVERIFY(errors.isEmpty());
        QStringList m;
        QVERIFY(loadMembers(f, QStringLiteral("A"), &m).ok());
        QCOMPARE(m, (QStringList{"Robert", "Carol"}));
        QVERIFY(loadMembers(f, QStringLiteral("B"), &m).ok());
        QCOMPARE(m, QStringList{"Robert"});
        QVERIFY(loadMembers(f, QStringLiteral("C"), &m).ok());
        QCOMPARE(m, QStringList{"bob"}); // another name, exactly compared
        QVERIFY(!QFile::exists(f.groupMembers(QStringLiteral("Missing"))));
    }
};

QTEST_GUILESS_MAIN(TestGroups)
#include "tst_groups.moc"
