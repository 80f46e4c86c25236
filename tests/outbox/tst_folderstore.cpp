// The folder browser's file operations on a temporary Pager tree: every
// case is checked by the whole tree afterwards (each file's path and bytes),
// so a file lost, overwritten or left behind shows as a difference.
#include "outbox/folderstore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Pager/Outbox holds a.msg and b.msg; Pager/myStuff holds its own a.msg;
// Pager/.cache is hidden.
void makeTree(const QString &pager)
{
    // QVERIFY inside the lambda returns only from the lambda, so a failed write does not stop
    // makeTree. The tree comparison in init then catches it.
    const auto put = [&](const QString &rel, const QByteArray &bytes) {
        QFile f(pager + u'/' + rel);
        QVERIFY(QDir().mkpath(QFileInfo(f).absolutePath()));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    put(QStringLiteral("Outbox/a.msg"), "outbox a");
    put(QStringLiteral("Outbox/b.msg"), "outbox b");
    put(QStringLiteral("myStuff/a.msg"), "stuff a");
    put(QStringLiteral(".cache/x"), "hidden");
}

// "relative/path=bytes" for every file below root, sorted.
QStringList treeOf(const QString &root)
{
    QStringList out;
    // QDir::Hidden makes .cache/x part of the listing, so an operation that touches hidden files
    // shows up as a difference.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        // An unreadable file turns the whole result into one "unreadable" line. Any expected tree
        // then fails to match, and the message names the path.
        if (!f.open(QIODevice::ReadOnly))
            return {QStringLiteral("unreadable ") + path};
        out << QDir(root).relativeFilePath(path) + u'=' + QString::fromLatin1(f.readAll());
    }
    // Sorting makes the comparison independent of the iterator's order. Expected lists must be
    // written in the same case-sensitive order: "." before upper case before lower case.
    out.sort();
    return out;
}

// The tree makeTree writes, already in treeOf's sorted order.
const QStringList kStart = {".cache/x=hidden", "Outbox/a.msg=outbox a", "Outbox/b.msg=outbox b",
                            "myStuff/a.msg=stuff a"};

} // namespace

// Each test function and each data row gets its own temporary Pager tree.
class TestFolderStore : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_pager;

private Q_SLOTS:
    void init()
    {
        // Replacing the pointer destroys the previous QTemporaryDir, which removes the last test's
        // tree before the new one is built.
        m_dir = std::make_unique<QTemporaryDir>();
        m_pager = m_dir->filePath(QStringLiteral("Pager"));
        makeTree(m_pager);
        QCOMPARE(treeOf(m_pager), kStart);
    }

    void transfers_data()
    {
        QTest::addColumn<bool>("copy");
        QTest::addColumn<QStringList>("sources"); // relative to Pager
        QTest::addColumn<QString>("dest");
        QTest::addColumn<QStringList>("tree");
        QTest::addColumn<QStringList>("problems"); // sources that failed

        QTest::newRow("move one record")
            << false << QStringList{"Outbox/b.msg"} << "myStuff"
            << QStringList{".cache/x=hidden", "Outbox/a.msg=outbox a", "myStuff/a.msg=stuff a",
                           "myStuff/b.msg=outbox b"}
            << QStringList();
        // Copying a.msg into myStuff, which already has an a.msg, keeps the old file. The copy
        // lands under the numbered name "a (2).msg".
        QTest::newRow("copy onto a taken name keeps both")
            << true << QStringList{"Outbox/a.msg"} << "myStuff"
            << QStringList{".cache/x=hidden", "Outbox/a.msg=outbox a", "Outbox/b.msg=outbox b",
                           "myStuff/a (2).msg=outbox a", "myStuff/a.msg=stuff a"}
            << QStringList();
        QTest::newRow("move several, one onto a taken name")
            << false << QStringList{"Outbox/a.msg", "Outbox/b.msg"} << "myStuff"
            << QStringList{".cache/x=hidden", "myStuff/a (2).msg=outbox a",
                           "myStuff/a.msg=stuff a", "myStuff/b.msg=outbox b"}
            << QStringList();
        // Copying into the source's own folder numbers every copy, because every name is taken.
        QTest::newRow("copy several into their own folder")
            << true << QStringList{"Outbox/a.msg", "Outbox/b.msg"} << "Outbox"
            << QStringList{".cache/x=hidden", "Outbox/a (2).msg=outbox a",
                           "Outbox/a.msg=outbox a", "Outbox/b (2).msg=outbox b",
                           "Outbox/b.msg=outbox b", "myStuff/a.msg=stuff a"}
            << QStringList();
        QTest::newRow("move into its own folder changes nothing")
            << false << QStringList{"Outbox/a.msg"} << "Outbox" << kStart << QStringList();
        // The source is given by its on-disk folder myStuff, not by the capitalised "Mystuff" the
        // browser would show.
        QTest::newRow("folder shown capitalised is acted on by its real name")
            << false << QStringList{"myStuff/a.msg"} << "Outbox"
            << QStringList{".cache/x=hidden", "Outbox/a (2).msg=stuff a",
                           "Outbox/a.msg=outbox a", "Outbox/b.msg=outbox b"}
            << QStringList();
        // No folder named "Mystuff" exists on disk, so the move fails. The source is listed as a
        // problem and the tree stays as it was.
        QTest::newRow("the shown name is no folder on disk")
            << false << QStringList{"Outbox/a.msg"} << "Mystuff" << kStart
            << QStringList{"Outbox/a.msg"};
        // The missing source is reported on its own, and b.msg is still copied.
        QTest::newRow("a missing source fails alone")
            << true << QStringList{"Outbox/gone.msg", "Outbox/b.msg"} << "myStuff"
            << QStringList{".cache/x=hidden", "Outbox/a.msg=outbox a", "Outbox/b.msg=outbox b",
                           "myStuff/a.msg=stuff a", "myStuff/b.msg=outbox b"}
            << QStringList{"Outbox/gone.msg"};
    }
    void transfers()
    {
        QFETCH(bool, copy);
        QFETCH(QStringList, sources);
        QFETCH(QString, dest);
        QFETCH(QStringList, tree);
        QFETCH(QStringList, problems);
        QStringList paths;
        for (const QString &s : sources)
            paths << m_pager + u'/' + s;
        const Outbox::OpResult r = copy ? Outbox::copyFiles(paths, m_pager + u'/' + dest)
                                        : Outbox::moveFiles(paths, m_pager + u'/' + dest);
        QCOMPARE(treeOf(m_pager), tree);
        QStringList failed;
        // Each problem must carry a non-empty reason, and problemText must include it as "path:
        // reason".
        for (const Outbox::FileProblem &p : r.problems) {
            failed << QDir(m_pager).relativeFilePath(p.path);
            QVERIFY2(!p.reason.isEmpty(), qPrintable(p.path));
            QVERIFY(r.problemText().contains(p.path + QStringLiteral(": ") + p.reason));
        }
        QCOMPARE(failed, problems);
        // Every source ends up either in done or in problems, never both and never neither. Each
        // done entry must be an existing file.
        QCOMPARE(r.done.size() + r.problems.size(), sources.size());
        for (const QString &placed : r.done)
            QVERIFY2(QFileInfo(placed).isFile(), qPrintable(placed));
    }

    void numberedNames()
    {
        // The " (n)" goes before the last extension. A name without an extension gets it at the
        // end, and so does ".msg", whose leading dot is not read as an extension.
        QCOMPARE(Outbox::numberedName(QStringLiteral("261213 101500.msg"), 2),
                 QStringLiteral("261213 101500 (2).msg"));
        QCOMPARE(Outbox::numberedName(QStringLiteral("noext"), 3), QStringLiteral("noext (3)"));
        QCOMPARE(Outbox::numberedName(QStringLiteral(".msg"), 2), QStringLiteral(".msg (2)"));
    }

    void folderNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("renamedFrom");
        // Each refusal is a fragment that the returned message must contain. An empty refusal
        // means checkFolderName must return an empty message.
        QTest::addColumn<QString>("refusal"); // part of the message; empty = accepted

        QTest::newRow("plain") << "Archive" << "" << "";
        QTest::newRow("blank inside") << "Old alarms" << "" << "";
        QTest::newRow("empty") << "" << "" << "Please enter a name for this new Folder";
        QTest::newRow("slash") << "a/b" << "" << "\"/\"";
        QTest::newRow("slash only") << "/" << "" << "\"/\"";
        QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << ""
                             << "NUL";
        QTest::newRow("dot") << "." << "" << "begin with \".\"";
        QTest::newRow("dot dot") << ".." << "" << "begin with \".\"";
        QTest::newRow("hidden") << ".secret" << "" << "begin with \".\"";
        QTest::newRow("outbox") << "Outbox" << "" << "Outbox";
        // Names are compared with the existing folders ignoring case, so any spelling of Outbox is
        // refused.
        QTest::newRow("outbox other case") << "oUTBOX" << "" << "Outbox";
        QTest::newRow("rename onto outbox") << "outbox" << "myStuff" << "Outbox";
        // The refusal quotes the clashing folder by its real spelling, "myStuff", not by what was
        // typed.
        QTest::newRow("existing in another case") << "MYSTUFF" << "" << "\"myStuff\"";
        QTest::newRow("rename onto another in another case") << "mystuff" << "Work"
                                                             << "\"myStuff\"";
        // Renaming a folder to its own name in another case is accepted. Renaming onto another
        // folder's name in another case is refused.
        QTest::newRow("rename to its own name in another case") << "MyStuff" << "myStuff" << "";
    }
    void folderNames()
    {
        QFETCH(QString, typed);
        QFETCH(QString, renamedFrom);
        QFETCH(QString, refusal);
        const QStringList existing = {"Outbox", "myStuff", "Work"};
        const QString message = Outbox::checkFolderName(typed, existing, renamedFrom);
        if (refusal.isEmpty())
            QVERIFY2(message.isEmpty(), qPrintable(message));
        else
            QVERIFY2(message.contains(refusal), qPrintable(message));
    }

    void listedFolders()
    {
        QVERIFY(QDir(m_pager).mkdir(QStringLiteral("zeta")));
        QVERIFY(QDir(m_pager).mkdir(QStringLiteral("ARCHIVE")));
        QFile file(m_pager + QStringLiteral("/loose.msg"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QStringList shown, names;
        // Only directories are listed: loose.msg and the hidden .cache are left out. Entries come
        // back sorted by shown name.
        for (const Outbox::FolderEntry &f : Outbox::listFolders(m_pager)) {
            shown << f.shown;
            names << f.name;
        }
        // The shown name is the first letter in upper case and the rest in lower case. name keeps
        // the on-disk spelling used for file operations.
        QCOMPARE(shown, (QStringList{"Archive", "Mystuff", "Outbox", "Zeta"}));
        QCOMPARE(names, (QStringList{"ARCHIVE", "myStuff", "Outbox", "zeta"}));
        QCOMPARE(Outbox::shownFolderName(QStringLiteral("OUTBOX")), QStringLiteral("Outbox"));
    }

    void ensureFolders()
    {
        const QString fresh = m_dir->filePath(QStringLiteral("fresh/Pager"));
        QString error;
        // ensureOutboxFolders does not create the Pager folder's missing parent. It fails with an
        // error message that begins with the Pager path.
        QVERIFY(!Outbox::ensureOutboxFolders(fresh, &error)); // parent missing
        QVERIFY(error.startsWith(fresh));
        QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("fresh"))));
        QVERIFY(Outbox::ensureOutboxFolders(fresh, &error));
        QVERIFY(QFileInfo(fresh + QStringLiteral("/Outbox")).isDir());
        // On an existing tree it succeeds without an error argument and leaves every file as it
        // was.
        QVERIFY(Outbox::ensureOutboxFolders(m_pager));
        QCOMPARE(treeOf(m_pager), kStart);
    }

    void createAndRename()
    {
        Outbox::OpResult r = Outbox::createFolder(m_pager, QStringLiteral("Work"));
        QVERIFY(r.ok());
        QVERIFY(QFileInfo(m_pager + QStringLiteral("/Work")).isDir());

        // Taken, or a name the file system refuses: reported with the reason.
        r = Outbox::createFolder(m_pager, QStringLiteral("myStuff"));
        // Creating a folder that already exists gives one problem, at the path of the folder it
        // tried to create.
        QCOMPARE(r.problems.size(), 1);
        QCOMPARE(r.problems.at(0).path, m_pager + QStringLiteral("/myStuff"));
        QVERIFY(!r.problems.at(0).reason.isEmpty());
        // 300 characters is longer than the file system accepts for one name, so this fails as
        // well.
        r = Outbox::createFolder(m_pager, QString(300, u'x'));
        QCOMPARE(r.problems.size(), 1);

        // An empty folder of the new name is not replaced.
        r = Outbox::renameFolder(m_pager, QStringLiteral("myStuff"), QStringLiteral("Work"));
        // The problem is reported at the source folder. The tree is unchanged, and the empty Work
        // folder is still there.
        QCOMPARE(r.problems.size(), 1);
        QCOMPARE(r.problems.at(0).path, m_pager + QStringLiteral("/myStuff"));
        QCOMPARE(treeOf(m_pager), kStart);
        QVERIFY(QFileInfo(m_pager + QStringLiteral("/Work")).isDir());

        // The real name, not the shown "Mystuff", is renamed.
        r = Outbox::renameFolder(m_pager, QStringLiteral("myStuff"), QStringLiteral("Alarms 2026"));
        QVERIFY2(r.ok(), qPrintable(r.problemText()));
        QCOMPARE(treeOf(m_pager),
                 (QStringList{".cache/x=hidden", "Alarms 2026/a.msg=stuff a",
                              "Outbox/a.msg=outbox a", "Outbox/b.msg=outbox b"}));
        // The folder no longer has that name, and "Mystuff" was never its name on disk, so this
        // rename fails.
        r = Outbox::renameFolder(m_pager, QStringLiteral("Mystuff"), QStringLiteral("Other"));
        QCOMPARE(r.problems.size(), 1);
    }

    // Records and a whole folder go to the trash of $XDG_DATA_HOME, with the
    // information files the desktop needs to put them back.
    void deleteToTrash()
    {
        const QString dataHome = m_dir->filePath(QStringLiteral("share"));
        QVERIFY(QDir().mkpath(dataHome));
        const QByteArray oldHome = qgetenv("XDG_DATA_HOME");
        // The environment is restored right after the call, before any check can return early. A
        // failed check would otherwise leave later tests trashing into this folder.
        qputenv("XDG_DATA_HOME", dataHome.toLocal8Bit());
        const Outbox::OpResult r = Outbox::moveToTrash(
            {m_pager + QStringLiteral("/Outbox/a.msg"), m_pager + QStringLiteral("/myStuff")});
        qputenv("XDG_DATA_HOME", oldHome);
        QVERIFY2(r.ok(), qPrintable(r.problemText()));
        QCOMPARE(treeOf(m_pager), (QStringList{".cache/x=hidden", "Outbox/b.msg=outbox b"}));
        const QString trash = dataHome + QStringLiteral("/Trash");
        // Trashed items keep their names under Trash/files. A folder keeps its contents there.
        QCOMPARE(treeOf(trash + QStringLiteral("/files")),
                 (QStringList{"a.msg=outbox a", "myStuff/a.msg=stuff a"}));
        // Each item gets an information file named after it plus ".trashinfo".
        QVERIFY(QFileInfo(trash + QStringLiteral("/info/a.msg.trashinfo")).isFile());
        QVERIFY(QFileInfo(trash + QStringLiteral("/info/myStuff.trashinfo")).isFile());
        // done holds the new locations inside the trash, not the original paths.
        QCOMPARE(r.done.size(), 2);
        for (const QString &p : r.done)
            QVERIFY2(p.startsWith(trash), qPrintable(p));
    }

    // Without a data folder to hold the trash, Qt 6.4 reports success and
    // leaves the file in a "files" folder of the working directory: the
    // file must come back and the failure must be reported.
    void deleteWithoutTrash()
    {
        const QString oldCwd = QDir::currentPath();
        // The working directory is moved into the temporary folder, so any "files" folder left
        // behind is removed with it. It and the environment are restored before any check, because
        // a failing check returns at once.
        QVERIFY(QDir::setCurrent(m_dir->path()));
        const QByteArray oldHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_dir->filePath(QStringLiteral("no/such/place")).toLocal8Bit());
        const Outbox::OpResult r = Outbox::moveToTrash({m_pager + QStringLiteral("/Outbox/a.msg")});
        qputenv("XDG_DATA_HOME", oldHome);
        QDir::setCurrent(oldCwd);
        // The file is back in place, and the result carries one problem whose reason says "not
        // deleted" and nothing in done.
        QCOMPARE(treeOf(m_pager), kStart);
        QCOMPARE(r.problems.size(), 1);
        QVERIFY2(r.problems.at(0).reason.contains(QLatin1String("not deleted")),
                 qPrintable(r.problems.at(0).reason));
        QVERIFY(r.done.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFolderStore)
#include "tst_folderstore.moc"
