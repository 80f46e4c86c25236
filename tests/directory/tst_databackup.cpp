/*
 * Checks the backup and restore of a data folder against temporary folders, with the data files
 * written byte by byte in init so the results can be compared exactly. Each test starts from fresh
 * home and elsewhere folders holding a service centre file, a directory, a group list, two member
 * files under Data and a queue file. Backup copies the table files flat into one folder and stops
 * at the first missing file. Restore validates every file first and changes nothing when any is
 * refused. The last test checks the save block that keeps running windows from writing over
 * restored tables.
 */
#include "directory/databackup.h"
#include "store/datafiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Files spelled out byte by byte. A centre: name "Tap", password "pw", the
// other five strings empty, two longs 0, both arrays unbounded, max "5".
const QByteArray kSmsc = QByteArray::fromHex("0300546170 02007077 0000 0000 0000 0000 0000"
                                             "00000000 00000000 0000 0000 010035");
// A directory entry "Ann" with four empty strings.
const QByteArray kPhones = QByteArray::fromHex("0300416e6e 0000 0000 0000 0000");
// Group names "Family" and "Work"; Family's one member "Ann".
const QByteArray kGroups = QByteArray::fromHex("060046616d696c79 0400576f726b");
const QByteArray kFamily = QByteArray::fromHex("0300416e6e");

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // An unreadable file yields a marker rather than empty bytes, so it can never match an
    // expected empty file such as Work.dat.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A short write counts as failure, so a setup step that wrote only part of its bytes stops the
    // test.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Every file below root, by relative path, with its bytes.
QMap<QString, QByteArray> snapshot(const QString &root)
{
    // Keys are paths relative to root, so snapshots of the same tree taken before and after a
    // restore compare equal only if every file and its bytes match.
    QMap<QString, QByteArray> files;
    const QDir base(root);
    // Breadth-first walk: each folder found is queued and read later, so files in Data appear
    // under keys like "Data/Family.dat".
    QStringList todo = {root};
    while (!todo.isEmpty()) {
        const QDir dir(todo.takeFirst());
        // Hidden is included so a dot-file left beside the data, such as a half-written temporary
        // copy, shows up as a difference.
        for (const QFileInfo &fi : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (fi.isDir())
                todo << fi.filePath();
            else
                files.insert(base.relativeFilePath(fi.filePath()), readFile(fi.filePath()));
        }
    }
    return files;
}

bool ownerOnly(const QString &path)
{
    const QFileDevice::Permissions p = QFileInfo(path).permissions();
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther;
    // Passes only when the owner can read and nobody in group or other can read or write; execute
    // bits are not looked at.
    return (p & QFileDevice::ReadOwner) && !(p & others);
}

} // namespace

class tst_DataBackup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void backupThenRestoreGivesSameFiles();
    void refusedFolders_data();
    void refusedFolders();
    void refusedRestoreChangesNothing_data();
    void refusedRestoreChangesNothing();
    void restoreBringsOtherDatFilesIntoData();
    void backupStopsAtMissingFile();
    void backupLeavesOutClashingGroupFile();
    void tableSavesRefusedAfterRestore();

private:
    // Recreated in each init, so every test gets empty folders; resetting the pointer deletes the
    // previous test's folders.
    std::unique_ptr<QTemporaryDir> m_home, m_elsewhere;
    DataFolder m_data;
};

void tst_DataBackup::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    m_elsewhere = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid() && m_elsewhere->isValid());
    m_data = DataFolder{m_home->path()};
    QVERIFY(QDir().mkpath(m_data.dataDir()));
    QVERIFY(writeFile(m_data.smsc(), kSmsc));
    // The service centre file is made owner-only so the tests can check that backup and restore
    // keep those permissions on the copy.
    QVERIFY(QFile::setPermissions(m_data.smsc(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QVERIFY(writeFile(m_data.phones(), kPhones));
    QVERIFY(writeFile(m_data.groups(), kGroups));
    QVERIFY(writeFile(m_data.groupMembers(QStringLiteral("Family")), kFamily));
    // An empty member file, for a group with no members, must still be copied and accepted by
    // restore.
    QVERIFY(writeFile(m_data.groupMembers(QStringLiteral("Work")), QByteArray()));
    // The queue file is not part of a backup; its presence shows backup leaves it out and restore
    // leaves it untouched.
    QVERIFY(writeFile(m_data.queue(), "queue bytes, never copied"));
}

void tst_DataBackup::backupThenRestoreGivesSameFiles()
{
    const QMap<QString, QByteArray> before = snapshot(m_data.root);
    const QString target = m_elsewhere->path();

    const DataBackup::Result b = DataBackup::backup(m_data, target);
    QVERIFY2(b.ok, qPrintable(b.message));
    // Member files from Data land in the top of the target beside the table files, and the queue
    // is absent.
    const QMap<QString, QByteArray> backedUp = {
        {"smsc.dat", kSmsc}, {"phones.dat", kPhones}, {"group.dat", kGroups},
        {"Family.dat", kFamily}, {"Work.dat", QByteArray()}};
    QCOMPARE(snapshot(target), backedUp);
    QVERIFY(ownerOnly(target + QStringLiteral("/smsc.dat")));

    // Change every data file, then restore.
    QVERIFY(writeFile(m_data.smsc(), QByteArray()));
    // Every table is altered or removed so the comparison at the end can only pass if restore
    // rewrote each one.
    QVERIFY(writeFile(m_data.phones(), QByteArray()));
    QVERIFY(writeFile(m_data.groups(), kFamily));
    QVERIFY(QFile::remove(m_data.groupMembers(QStringLiteral("Family"))));
    const DataBackup::Result r = DataBackup::restore(m_data, target);
    QVERIFY2(r.ok, qPrintable(r.message));
    // The whole tree, queue included, must be back to its state before the backup.
    QCOMPARE(snapshot(m_data.root), before);
    QVERIFY(ownerOnly(m_data.smsc()));

    // A missing Data folder is created by the restore.
    QVERIFY(QDir(m_data.dataDir()).removeRecursively());
    // Restore must recreate a missing Data folder before writing member files into it.
    QVERIFY(DataBackup::restore(m_data, target).ok);
    QCOMPARE(snapshot(m_data.root), before);
}

void tst_DataBackup::refusedFolders_data()
{
    QTest::addColumn<bool>("isBackup");
    QTest::addColumn<QString>("which");
    QTest::newRow("backup into the data folder") << true << "root";
    QTest::newRow("backup into Data") << true << "Data";
    // The link is made inside the elsewhere folder and points at Data, so refusal needs the real
    // target path, not the path as written.
    QTest::newRow("backup into Data through a link") << true << "link";
    // The dotdot form only resolves to Data after collapsing the "..", so a plain string
    // comparison would not catch it.
    QTest::newRow("backup into Data written with ..") << true << "dotdot";
    QTest::newRow("restore from the data folder") << false << "root";
    QTest::newRow("restore from Data") << false << "Data";
    QTest::newRow("restore from Data through a link") << false << "link";
}

void tst_DataBackup::refusedFolders()
{
    QFETCH(bool, isBackup);
    QFETCH(QString, which);
    QString folder = m_data.root;
    if (which == QLatin1String("Data"))
        folder = m_data.dataDir();
    if (which == QLatin1String("dotdot"))
        folder = m_data.dataDir() + QStringLiteral("/../Data");
    if (which == QLatin1String("link")) {
        folder = m_elsewhere->filePath(QStringLiteral("link"));
        // Symbolic link creation; on a system that cannot make links this verify fails the row.
        QVERIFY(QFile::link(m_data.dataDir(), folder));
    }
    const QMap<QString, QByteArray> before = snapshot(m_data.root);
    const DataBackup::Result r =
        isBackup ? DataBackup::backup(m_data, folder) : DataBackup::restore(m_data, folder);
    QVERIFY(!r.ok);
    QVERIFY2(r.message.contains(QStringLiteral("over themselves")), qPrintable(r.message));
    // A refused operation must not have copied anything, and the data tree must match the snapshot
    // taken before it.
    QVERIFY(r.copied.isEmpty());
    QCOMPARE(snapshot(m_data.root), before);
}

void tst_DataBackup::refusedRestoreChangesNothing_data()
{
    QTest::addColumn<QString>("file");
    // The marker bytes "<remove>" mean the file is deleted from the backup instead of rewritten.
    QTest::addColumn<QByteArray>("bytes"); // empty name: file removed
    QTest::addColumn<QString>("reason");
    QTest::newRow("phones.dat missing") << "phones.dat" << QByteArray("<remove>") << "is missing";
    QTest::newRow("smsc.dat missing") << "smsc.dat" << QByteArray("<remove>") << "is missing";
    QTest::newRow("smsc.dat cut short") << "smsc.dat" << kSmsc.left(kSmsc.size() - 1)
                                        << "does not read as a service centre file";
    QTest::newRow("phones.dat not a directory") << "phones.dat" << QByteArray("hello, world")
                                                << "does not read as a telephone directory file";
    QTest::newRow("member file cut short") << "Family.dat" << QByteArray("\x05\x00" "Ann", 5)
                                           << "does not read as a group file";
    // An extra .dat file in the source is treated like a member file and must read as one, or the
    // whole restore is refused.
    QTest::newRow("stray .dat file damaged") << "notes.dat" << QByteArray("\xff\xff", 2)
                                             << "does not read as a group file";
}

void tst_DataBackup::refusedRestoreChangesNothing()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString source = m_elsewhere->path();
    // A good backup is made first, then exactly one file in it is removed or damaged.
    QVERIFY(DataBackup::backup(m_data, source).ok);
    const QString path = source + u'/' + file;
    if (bytes == "<remove>")
        QVERIFY(QFile::remove(path));
    else
        QVERIFY(writeFile(path, bytes));
    // What a restore would have replaced is different from what is there.
    QVERIFY(writeFile(m_data.phones(), QByteArray()));
    QVERIFY(writeFile(m_data.groups(), QByteArray()));

    const QMap<QString, QByteArray> before = snapshot(m_data.root);
    const DataBackup::Result r = DataBackup::restore(m_data, source);
    QVERIFY(!r.ok);
    QVERIFY(r.copied.isEmpty());
    QVERIFY2(r.message.startsWith(QStringLiteral("Nothing was restored: ")), qPrintable(r.message));
    // The message must name the source file by its full path and give the reason the test row
    // expects.
    QVERIFY2(r.message.contains(path), qPrintable(r.message));
    QVERIFY2(r.message.contains(reason), qPrintable(r.message));
    QCOMPARE(snapshot(m_data.root), before);
    // No half-written files are left beside the data files.
    QCOMPARE(QDir(m_data.root).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

void tst_DataBackup::restoreBringsOtherDatFilesIntoData()
{
    const QString source = m_elsewhere->path();
    // Names as another system may have written them.
    QVERIFY(writeFile(source + QStringLiteral("/SMSC.DAT"), kSmsc));
    QVERIFY(writeFile(source + QStringLiteral("/Phones.dat"), kPhones));
    QVERIFY(writeFile(source + QStringLiteral("/GROUP.DAT"), kGroups));
    QVERIFY(writeFile(source + QStringLiteral("/Family.DAT"), kFamily));
    // A .dat file that is not one of the three tables becomes a group member file in Data under
    // its own base name.
    QVERIFY(writeFile(source + QStringLiteral("/Friends.dat"), kFamily));
    QVERIFY(writeFile(source + QStringLiteral("/readme.txt"), "not a data file"));
    // Emptied so the comparison below proves restore wrote the service centre file.
    QVERIFY(writeFile(m_data.smsc(), QByteArray()));

    const DataBackup::Result r = DataBackup::restore(m_data, source);
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(readFile(m_data.smsc()), kSmsc);
    QCOMPARE(readFile(m_data.phones()), kPhones);
    QCOMPARE(readFile(m_data.groups()), kGroups);
    QCOMPARE(readFile(m_data.groupMembers(QStringLiteral("Family"))), kFamily);
    QCOMPARE(readFile(m_data.groupMembers(QStringLiteral("Friends"))), kFamily);
    // SMSC.DAT maps to the root service centre file and must not also be copied into Data as a
    // member file.
    QVERIFY(!QFile::exists(m_data.dataDir() + QStringLiteral("/smsc.dat")));
    QVERIFY(!QFile::exists(m_data.dataDir() + QStringLiteral("/readme.txt")));
}

void tst_DataBackup::backupStopsAtMissingFile()
{
    QVERIFY(QFile::remove(m_data.groups()));
    const DataBackup::Result r = DataBackup::backup(m_data, m_elsewhere->path());
    QVERIFY(!r.ok);
    // Backup reports the first missing file by full path and stops there.
    QCOMPARE(r.file, m_data.groups());
    QVERIFY2(r.message.contains(QStringLiteral("group.dat is missing")), qPrintable(r.message));
    // The files before it stay copied.
    QCOMPARE(snapshot(m_elsewhere->path()),
             (QMap<QString, QByteArray>{{"smsc.dat", kSmsc}, {"phones.dat", kPhones}}));

    const DataBackup::Result nowhere =
        DataBackup::backup(m_data, m_elsewhere->filePath(QStringLiteral("absent")));
    QVERIFY(!nowhere.ok);
    QVERIFY2(nowhere.message.contains(QStringLiteral("is not a folder")), qPrintable(nowhere.message));
}

void tst_DataBackup::backupLeavesOutClashingGroupFile()
{
    // A group called "phones" has its members in Data/phones.dat; side by side
    // in the backup folder it would replace the directory.
    QVERIFY(writeFile(m_data.groupMembers(QStringLiteral("phones")), kFamily));
    const DataBackup::Result r = DataBackup::backup(m_data, m_elsewhere->path());
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.skipped, QStringList{m_data.groupMembers(QStringLiteral("phones"))});
    QCOMPARE(readFile(m_elsewhere->filePath(QStringLiteral("phones.dat"))), kPhones);
}

void tst_DataBackup::tableSavesRefusedAfterRestore()
{
    const QVector<DirectoryEntry> dir = {DirectoryEntry{QStringLiteral("Old"), {}, {}, {}, {}}};
    // Blocks saves of the four table files under this root; the queue and files under any other
    // root are not blocked.
    DataFiles::refuseTableSaves(m_data.root);
    const FileResult d = DataFiles::saveDirectory(m_data.phones(), dir);
    const FileResult s = DataFiles::saveServiceCentres(m_data.smsc(), QVector<ServiceCentre>(1));
    const FileResult g = DataFiles::saveNames(m_data.groups(), {});
    const FileResult m = DataFiles::saveNames(m_data.groupMembers(QStringLiteral("Family")), {});
    const FileResult q = DataFiles::saveQueue(m_data.queue(), QVector<QueueEntry>(2));
    const FileResult other = DataFiles::saveDirectory(m_elsewhere->filePath(QStringLiteral("phones.dat")), dir);
    // The block is lifted before any comparison, since a failing QCOMPARE returns at once and
    // would otherwise leave saves blocked for later tests.
    DataFiles::refuseTableSaves(QString());

    // Only the table saves are checked for refusal; the queue save and the save under another
    // folder are checked below to have succeeded.
    for (const FileResult &r : {d, s, g, m}) {
        QCOMPARE(r.error, FileError::Refused);
        QVERIFY2(r.message.contains(QStringLiteral("restart")), qPrintable(r.message));
    }
    // Refused saves must leave the files exactly as init wrote them.
    QCOMPARE(readFile(m_data.phones()), kPhones);
    QCOMPARE(readFile(m_data.smsc()), kSmsc);
    QCOMPARE(readFile(m_data.groups()), kGroups);
    QCOMPARE(readFile(m_data.groupMembers(QStringLiteral("Family"))), kFamily);
    QVERIFY(q.ok());
    QVERIFY(other.ok());
    QVERIFY(DataFiles::saveDirectory(m_data.phones(), dir).ok()); // lifted
}

QTEST_GUILESS_MAIN(tst_DataBackup)
#include "tst_databackup.moc"
