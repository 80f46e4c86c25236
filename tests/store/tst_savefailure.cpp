// Saving a data file when the disk fills up or the power may fail: the status
// names the real cause, the old file stays whole, and the folder is synced
// after the new file is renamed into place. This binary is also its own
// helper: the disk-full case runs it again in a private mount namespace on a
// tiny tmpfs, the sync case runs it under strace.
#include "store/datafiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

namespace {

QVector<QueueEntry> queueOf(int messages, int textLength)
{
    QVector<QueueEntry> q(1); // element 0 is the queue's sentinel
    for (int i = 1; i <= messages; ++i) {
        QueueEntry e;
        e.CountryCode = QStringLiteral("44");
        e.Number = QStringLiteral("7700900123");
        e.Message = QString(textLength, QChar(u'a' + i % 26));
        e.MessageId = i;
        q.append(e);
    }
    return q;
}

// --full-disk DIR: a small queue is saved, then one too big for the disk.
// Prints the second save's message and how many messages the file holds.
int fullDiskHelper(const QString &dir)
{
    const QString path = dir + QStringLiteral("/queue.dat");
    const FileResult small = DataFiles::saveQueue(path, queueOf(1, 10));
    std::printf("small: %s\n", small.ok() ? "saved" : qPrintable(small.message));
    const FileResult big = DataFiles::saveQueue(path, queueOf(300, 1000));
    std::printf("big: %s\n", big.ok() ? "saved" : qPrintable(big.message));
    QVector<QueueEntry> back;
    DataFiles::loadQueue(path, &back);
    std::printf("kept: %d\n", int(back.size()) - 1);
    return 0;
}

// --save DIR: one ordinary save, for strace to watch.
int saveHelper(const QString &dir)
{
    const FileResult r = DataFiles::saveQueue(dir + QStringLiteral("/queue.dat"), queueOf(2, 10));
    return r.ok() ? 0 : 1;
}

} // namespace

class TestSaveFailure : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fullDiskNamesTheCause()
    {
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        if (unshare.isEmpty())
            QSKIP("unshare is not installed");
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QProcess p;
        p.start(unshare, {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                          QStringLiteral("mount -t tmpfs -o size=64k tmpfs \"$1\" || exit 77; "
                                         "exec \"$0\" --full-disk \"$1\""),
                          QCoreApplication::applicationFilePath(), tmp.path()});
        QVERIFY(p.waitForFinished(60000));
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        if (p.exitCode() == 77 || (p.exitCode() != 0 && out.isEmpty()))
            QSKIP(qPrintable(QStringLiteral("no private tmpfs here: ") + err.trimmed()));
        QVERIFY2(p.exitCode() == 0, qPrintable(out + err));
        QVERIFY2(out.contains(QStringLiteral("small: saved")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("big: queue.dat could not be written: No space left on device")),
                 qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("kept: 1")), qPrintable(out)); // the old file, whole
    }

    // Order of the system calls of one save: the new file is renamed over
    // the old one (or linked in, when there was none), then the folder is
    // opened and synced.
    void folderSyncedAfterRename()
    {
        const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
        if (strace.isEmpty())
            QSKIP("strace is not installed");
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString log = tmp.filePath(QStringLiteral("trace"));
        const QString dir = tmp.filePath(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(dir));
        QProcess p;
        // The leak checker refuses to run under a tracer and fails the
        // child; leaks are looked for in every other test.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   (asan.isEmpty() ? QString() : asan + u':') + QStringLiteral("detect_leaks=0"));
        p.setProcessEnvironment(env);
        p.start(strace, {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"), log,
                         QStringLiteral("-e"),
                         QStringLiteral("trace=openat,open,rename,renameat,renameat2,linkat,fsync,fdatasync"),
                         QCoreApplication::applicationFilePath(), QStringLiteral("--save"), dir});
        QVERIFY(p.waitForFinished(60000));
        QFile f(log);
        if (p.exitCode() != 0 && !f.exists())
            QSKIP(qPrintable(QStringLiteral("strace cannot trace here: ")
                             + QString::fromLocal8Bit(p.readAllStandardError()).trimmed()));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromLocal8Bit(f.readAll()).split(u'\n');
        int renamed = -1;
        QString folderFd;
        int synced = -1;
        // Qt puts a new file in place with linkat, an existing one is
        // replaced with rename.
        const QRegularExpression placed(QStringLiteral("(rename|renameat2?|linkat)\\(.*\"%1/queue.dat\".*\\)\\s*= 0")
                                            .arg(QRegularExpression::escape(dir)));
        const QRegularExpression openDir(QStringLiteral("open(at)?\\(.*\"%1\", [^)]*O_DIRECTORY[^)]*\\)\\s*= (\\d+)")
                                             .arg(QRegularExpression::escape(dir)));
        for (int i = 0; i < lines.size(); ++i) {
            const QString &l = lines.at(i);
            if (renamed < 0 && placed.match(l).hasMatch())
                renamed = i;
            const auto m = openDir.match(l);
            if (renamed >= 0 && m.hasMatch())
                folderFd = m.captured(2);
            if (!folderFd.isEmpty() && synced < 0
                && l.contains(QRegularExpression(QStringLiteral("f(data)?sync\\(%1\\)\\s*= 0").arg(folderFd))))
                synced = i;
        }
        QVERIFY2(renamed >= 0, qPrintable(lines.join(u'\n')));
        QVERIFY2(synced > renamed, qPrintable(lines.join(u'\n')));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--full-disk") == 0)
        return fullDiskHelper(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && qstrcmp(argv[1], "--save") == 0)
        return saveHelper(QString::fromLocal8Bit(argv[2]));
    TestSaveFailure t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_savefailure.moc"
