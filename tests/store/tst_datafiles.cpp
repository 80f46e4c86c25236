#include "store/datafiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

int modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

ServiceCentre fullCentre(const QString &name)
{
    ServiceCentre c;
    c.ProviderName = name;
    c.Password = QStringLiteral("s3cret");
    c.TapiDevice = QStringLiteral("2");
    c.CountryCode = QStringLiteral("44");
    c.AreaCode = QStringLiteral("0207");
    c.Number = QStringLiteral("1234567");
    c.ProviderMaxChars = QStringLiteral("160");
    c.ProviderAutoSplit = 1;
    c.ProviderMultiMessage = 1;
    c.DeviceConfigBounded = true;
    c.DeviceConfig = QByteArray::fromHex("0001ff7f80");
    c.MaxMessages = QStringLiteral("5");
    return c;
}

QVector<QueueEntry> sampleQueue()
{
    QVector<QueueEntry> q(1); // placeholder
    for (int i = 1; i <= 3; ++i) {
        QueueEntry e;
        e.CountryCode = QStringLiteral("1");
        e.AreaCode = QStringLiteral("0555");
        e.Number = QString::number(1000 + i);
        e.Message = QStringLiteral("message %1 \u00A3\u00E9").arg(i);
        e.MessageId = i;
        e.ServiceIndex = i == 3 ? -1 : 0;
        e.ServiceName = QStringLiteral("VoiceStream USA");
        q.append(e);
    }
    return q;
}

// One file of every kind, with its load and save bound to a common shape so
// the damage tests can run the same checks over all of them.
struct Kind {
    const char *file;
    std::function<QByteArray()> sample;                    // a valid file
    std::function<FileResult(const QString &, int *)> load; // records loaded
};

QVector<Kind> kinds()
{
    auto bytesOf = [](auto table, auto save) {
        QTemporaryDir dir;
        const QString p = dir.filePath(QStringLiteral("f"));
        save(p, table);
        return readBytes(p);
    };
    return {
        {"smsc.dat",
         [=] {
             return bytesOf(QVector<ServiceCentre>{fullCentre("Alpha"), ServiceCentre{},
                                                   fullCentre("Gamma")},
                            [](const QString &p, const QVector<ServiceCentre> &t) {
                                DataFiles::saveServiceCentres(p, t);
                            });
         },
         [](const QString &p, int *n) {
             QVector<ServiceCentre> t;
             const FileResult r = DataFiles::loadServiceCentres(p, &t);
             *n = t.size();
             return r;
         }},
        {"phones.dat",
         [=] {
             return bytesOf(QVector<DirectoryEntry>{{"Ann", "44", "020", "123", "Alpha"},
                                                    {"Bob", "1", "", "555", ""}},
                            [](const QString &p, const QVector<DirectoryEntry> &t) {
                                DataFiles::saveDirectory(p, t);
                            });
         },
         [](const QString &p, int *n) {
             QVector<DirectoryEntry> t;
             const FileResult r = DataFiles::loadDirectory(p, &t);
             *n = t.size();
             return r;
         }},
        {"group.dat",
         [=] {
             return bytesOf(QVector<NameRecord>{{"abc"}, {"de"}, {""}},
                            [](const QString &p, const QVector<NameRecord> &t) {
                                DataFiles::saveNames(p, t);
                            });
         },
         [](const QString &p, int *n) {
             QVector<NameRecord> t;
             const FileResult r = DataFiles::loadNames(p, &t);
             *n = t.size();
             return r;
         }},
        {"queue.dat",
         [=] {
             return bytesOf(sampleQueue(), [](const QString &p, const QVector<QueueEntry> &t) {
                 DataFiles::saveQueue(p, t);
             });
         },
         [](const QString &p, int *n) {
             QVector<QueueEntry> t;
             const FileResult r = DataFiles::loadQueue(p, &t);
             *n = t.size();
             return r;
         }},
    };
}

} // namespace

class TestDataFiles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void layout_data()
    {
        QTest::addColumn<QByteArray>("encoded");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("name abc") << DataFiles::encode(NameRecord{QStringLiteral("abc")})
                                  << QByteArray::fromHex("0300616263");
        QTest::newRow("empty name") << DataFiles::encode(NameRecord{})
                                    << QByteArray::fromHex("0000");
        QTest::newRow("Windows-1252 text")
            << DataFiles::encode(NameRecord{QStringLiteral("\u00A3\u20AC\u00E9")})
            << QByteArray::fromHex("0300a380e9");

        QTest::newRow("minimal centre is 28 bytes")
            << DataFiles::encode(ServiceCentre{})
            << QByteArray::fromHex("0000 0000 0000 0000 0000 0000 0000 00000000 00000000"
                                   "0000 0000 0000");

        ServiceCentre c;
        c.ProviderName = QStringLiteral("A");
        c.ProviderAutoSplit = 1;
        c.ProviderMultiMessage = -2;
        c.DeviceConfigBounded = true;
        c.DeviceConfig = QByteArray::fromHex("beef");
        c.MaxMessages = QStringLiteral("9");
        QTest::newRow("centre with device configuration")
            << DataFiles::encode(c)
            << QByteArray::fromHex("010041 0000 0000 0000 0000 0000 0000 01000000 feffffff"
                                   "0000 0100 02000000 00000000 beef 010039");

        ServiceCentre bounded;
        bounded.DeviceConfigBounded = true;
        QTest::newRow("bounded empty array differs from unbounded")
            << DataFiles::encode(bounded).mid(22)
            << QByteArray::fromHex("0000 0100 00000000 00000000 0000");

        QTest::newRow("directory entry")
            << DataFiles::encode(DirectoryEntry{"Jo", "44", "0", "12", "X"})
            << QByteArray::fromHex("02004a6f 02003434 010030 02003132 010058");

        QueueEntry q;
        q.Number = QStringLiteral("5");
        q.Message = QStringLiteral("hi");
        q.MessageId = 258;
        q.ServiceIndex = -1;
        q.ServiceName = QStringLiteral("T");
        QTest::newRow("queue entry")
            << DataFiles::encode(q)
            << QByteArray::fromHex("0000 0000 010035 02006869 02010000 ffffffff 010054");
    }
    void layout()
    {
        QFETCH(QByteArray, encoded);
        QFETCH(QByteArray, expected);
        QCOMPARE(encoded.toHex(' '), expected.toHex(' '));
    }

    void groupFileOfTwoNames()
    {
        QTemporaryDir dir;
        const QString p = dir.filePath(QStringLiteral("group.dat"));
        QVERIFY(DataFiles::saveNames(p, {{QStringLiteral("abc")}, {QStringLiteral("de")}}).ok());
        QCOMPARE(readBytes(p), QByteArray::fromHex("030061626302006465"));
    }

    // Save, load, save again: the table comes back equal and the second file
    // is byte for byte the first.
    void roundTrip()
    {
        QTemporaryDir dir;
        for (const Kind &k : kinds()) {
            const QByteArray original = k.sample();
            QVERIFY(!original.isEmpty());
            const QString p = dir.filePath(QString::fromLatin1(k.file));
            writeBytes(p, original);
            int n = 0;
            QVERIFY2(k.load(p, &n).ok(), k.file);
            QVERIFY(n > 1);
        }
        QVector<ServiceCentre> centres;
        QVERIFY(DataFiles::loadServiceCentres(dir.filePath("smsc.dat"), &centres).ok());
        QCOMPARE(centres.at(0), fullCentre("Alpha"));
        QVERIFY(DataFiles::saveServiceCentres(dir.filePath("smsc2.dat"), centres).ok());
        QCOMPARE(readBytes(dir.filePath("smsc2.dat")), readBytes(dir.filePath("smsc.dat")));

        QVector<DirectoryEntry> phones;
        QVERIFY(DataFiles::loadDirectory(dir.filePath("phones.dat"), &phones).ok());
        QVERIFY(DataFiles::saveDirectory(dir.filePath("phones2.dat"), phones).ok());
        QCOMPARE(readBytes(dir.filePath("phones2.dat")), readBytes(dir.filePath("phones.dat")));

        QVector<NameRecord> names;
        QVERIFY(DataFiles::loadNames(dir.filePath("group.dat"), &names).ok());
        QVERIFY(DataFiles::saveNames(dir.filePath("group2.dat"), names).ok());
        QCOMPARE(readBytes(dir.filePath("group2.dat")), readBytes(dir.filePath("group.dat")));

        // A queue of three is four records, the placeholder first, and comes
        // back in its former order.
        QVector<QueueEntry> queue;
        QVector<int> progress;
        QVERIFY(DataFiles::saveQueue(dir.filePath("queue.dat"), sampleQueue(),
                                     [&](int i) { progress.append(i); })
                    .ok());
        QCOMPARE(progress, (QVector<int>{0, 1, 2, 3}));
        const FileResult r = DataFiles::loadQueue(dir.filePath("queue.dat"), &queue);
        QVERIFY(r.ok());
        QCOMPARE(r.recordsRead, 4);
        QCOMPARE(queue, sampleQueue());
    }

    void emptyAndMissingFiles()
    {
        QTemporaryDir dir;
        // smsc.dat: a missing file is created empty and still yields one
        // empty centre; so does an existing empty file.
        const QString smsc = dir.filePath(QStringLiteral("smsc.dat"));
        QVector<ServiceCentre> centres{fullCentre("old"), fullCentre("older")};
        QVERIFY(DataFiles::loadServiceCentres(smsc, &centres).ok());
        QCOMPARE(centres, QVector<ServiceCentre>(1));
        QVERIFY(QFileInfo(smsc).exists());
        QCOMPARE(QFileInfo(smsc).size(), 0);
        QCOMPARE(modeOf(smsc), 0600);
        centres = {fullCentre("old")};
        QVERIFY(DataFiles::loadServiceCentres(smsc, &centres).ok());
        QCOMPARE(centres, QVector<ServiceCentre>(1));

        // The other files leave the table as it was and stay on disk, empty.
        const QString phones = dir.filePath(QStringLiteral("phones.dat"));
        QVector<DirectoryEntry> dirTable{{"Ann", "", "", "", ""}};
        QVERIFY(DataFiles::loadDirectory(phones, &dirTable).ok());
        QCOMPARE(dirTable.size(), 1);
        QCOMPARE(QFileInfo(phones).size(), 0);

        const QString members = dir.filePath(QStringLiteral("Friends.dat"));
        QVector<NameRecord> names{{"x"}};
        QVERIFY(DataFiles::loadNames(members, &names).ok());
        QCOMPARE(names.size(), 1);
        QVERIFY(QFileInfo(members).exists());

        const QString queue = dir.filePath(QStringLiteral("queue.dat"));
        QVector<QueueEntry> q = sampleQueue();
        QVERIFY(DataFiles::loadQueue(queue, &q).ok());
        QCOMPARE(q, sampleQueue());
        QCOMPARE(modeOf(queue), 0600);

        // A missing folder is an I/O error, and smsc.dat still gives a centre.
        centres.clear();
        const FileResult r =
            DataFiles::loadServiceCentres(dir.filePath(QStringLiteral("no/smsc.dat")), &centres);
        QCOMPARE(r.error, FileError::Io);
        QVERIFY(r.message.contains(QLatin1String("smsc.dat")));
        QCOMPARE(centres.size(), 1);
    }

    // Passwords and messages are for the user's eyes only, also when the old
    // file was readable by others.
    void secretFilesAreOwnerOnly()
    {
        QTemporaryDir dir;
        const QString smsc = dir.filePath(QStringLiteral("smsc.dat"));
        writeBytes(smsc, QByteArray());
        QFile::setPermissions(smsc, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                        | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        QVERIFY(DataFiles::saveServiceCentres(smsc, {fullCentre("A")}).ok());
        QCOMPARE(modeOf(smsc), 0600);
        const QString queue = dir.filePath(QStringLiteral("queue.dat"));
        QVERIFY(DataFiles::saveQueue(queue, sampleQueue()).ok());
        QCOMPARE(modeOf(queue), 0600);
    }

    void tooLongTextRefused_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("saved");
        QTest::newRow("65535 fits") << 65535 << true;
        QTest::newRow("65536 refused") << 65536 << false;
    }
    void tooLongTextRefused()
    {
        QFETCH(int, length);
        QFETCH(bool, saved);
        QTemporaryDir dir;
        const QString p = dir.filePath(QStringLiteral("queue.dat"));
        QVERIFY(DataFiles::saveQueue(p, sampleQueue()).ok());
        const QByteArray before = readBytes(p);

        QVector<QueueEntry> q = sampleQueue();
        q[2].Message = QString(length, u'x');
        const FileResult r = DataFiles::saveQueue(p, q);
        QCOMPARE(r.ok(), saved);
        if (saved) {
            QVector<QueueEntry> back;
            QVERIFY(DataFiles::loadQueue(p, &back).ok());
            QCOMPARE(back, q);
        } else {
            QCOMPARE(r.error, FileError::TooLong);
            QCOMPARE(readBytes(p), before);
            QVERIFY(DataFiles::encode(q[2]).isEmpty());
        }
    }

    // Every cut of every kind of file: no crash, the whole records before the
    // cut are used, the damaged bytes are kept beside, the message says where.
    void truncatedFiles()
    {
        QTemporaryDir dir;
        for (const Kind &k : kinds()) {
            const QByteArray whole = k.sample();
            // Record boundaries, found from the codec itself.
            QVector<int> ends;
            for (int cut = 1; cut <= whole.size(); ++cut) {
                const QString p = dir.filePath(QString::fromLatin1(k.file));
                QFile::remove(p + QStringLiteral(".damaged"));
                writeBytes(p, whole.left(cut));
                int n = -1;
                const FileResult r = k.load(p, &n);
                if (r.ok()) {
                    ends.append(cut);
                    QCOMPARE(r.recordsRead, ends.size());
                    QVERIFY(!QFileInfo::exists(p + QStringLiteral(".damaged")));
                    continue;
                }
                QCOMPARE(r.error, FileError::Truncated);
                QCOMPARE(r.recordsRead, ends.size());
                QCOMPARE(r.offset, ends.isEmpty() ? 0 : ends.last());
                QCOMPARE(readBytes(r.damagedCopy), whole.left(cut));
                QCOMPARE(r.damagedCopy, p + QStringLiteral(".damaged"));
                QVERIFY2(r.message.contains(QString::fromLatin1(k.file))
                             && r.message.contains(QString::number(r.offset))
                             && r.message.contains(QLatin1String(".damaged")),
                         qPrintable(r.message));
                // smsc.dat and the queue keep element 0 even when the first
                // record is cut; the others hold just the whole records.
                const bool keepsZero = QByteArray(k.file) == "smsc.dat"
                    || QByteArray(k.file) == "queue.dat";
                QCOMPARE(n, qMax(int(ends.size()), keepsZero ? 1 : 0));
                // The copy of a file holding passwords or messages is as
                // private as the file.
                if (keepsZero)
                    QCOMPARE(modeOf(r.damagedCopy), 0600);
            }
            QCOMPARE(ends.last(), int(whole.size()));
        }
    }

    void malformedArrays_data()
    {
        QTest::addColumn<QByteArray>("tail"); // bytes after the 9 fields before the arrays
        QTest::addColumn<int>("error");
        QTest::newRow("two dimensions")
            << QByteArray::fromHex("0200 01000000 00000000 01000000 00000000 ff")
            << int(FileError::Malformed);
        QTest::newRow("dimension count 0xffff") << QByteArray::fromHex("ffff")
                                                << int(FileError::Malformed);
        QTest::newRow("element count past the end")
            << QByteArray::fromHex("0100 ffffffff 00000000 0102") << int(FileError::Truncated);
        QTest::newRow("bounds cut short") << QByteArray::fromHex("0100 0500")
                                          << int(FileError::Truncated);
    }
    void malformedArrays()
    {
        QFETCH(QByteArray, tail);
        QFETCH(int, error);
        const QByteArray good = DataFiles::encode(fullCentre("good"));
        const QByteArray bad = DataFiles::encode(ServiceCentre{}).left(22) + tail;
        QVector<ServiceCentre> out;
        const FileResult r = DataFiles::decodeAll(good + bad, &out);
        QCOMPARE(int(r.error), error);
        QCOMPARE(r.offset, qint64(good.size()));
        QCOMPARE(out, QVector<ServiceCentre>{fullCentre("good")});
    }

    // A lower bound other than 0 never comes from the program; the bytes are
    // still taken, and the save writes the usual bound.
    void nonZeroLowerBoundReadsItsBytes()
    {
        const QByteArray rec = DataFiles::encode(ServiceCentre{}).left(24)
            + QByteArray::fromHex("0100 02000000 05000000 abcd 0000");
        QVector<ServiceCentre> out;
        QVERIFY(DataFiles::decodeAll(rec, &out).ok());
        QCOMPARE(out.size(), 1);
        QVERIFY(out[0].DeviceConfigBounded);
        QCOMPARE(out[0].DeviceConfig, QByteArray::fromHex("abcd"));
    }

    // Random bytes, and valid files with random bytes flipped, through every
    // reader: it must end, and never claim more than the input holds.
    void randomBytes()
    {
        QRandomGenerator rng(20261213);
        const QVector<Kind> all = kinds();
        QVector<QByteArray> samples;
        for (const Kind &k : all)
            samples.append(k.sample());
        for (int round = 0; round < 3000; ++round) {
            QByteArray bytes;
            if (round % 2) {
                bytes = samples.at(rng.bounded(samples.size()));
                for (int flips = rng.bounded(1, 6); flips > 0; --flips)
                    bytes[rng.bounded(bytes.size())] = char(rng.bounded(256));
            } else {
                bytes.resize(rng.bounded(0, 300));
                for (char &c : bytes)
                    c = char(rng.bounded(256));
            }
            QVector<ServiceCentre> a;
            QVector<DirectoryEntry> b;
            QVector<NameRecord> c;
            QVector<QueueEntry> d;
            const FileResult results[] = {DataFiles::decodeAll(bytes, &a),
                                          DataFiles::decodeAll(bytes, &b),
                                          DataFiles::decodeAll(bytes, &c),
                                          DataFiles::decodeAll(bytes, &d)};
            for (const FileResult &r : results) {
                QVERIFY(r.offset <= bytes.size());
                QVERIFY(r.ok() || (r.offset >= 0 && !r.message.isEmpty()));
            }
            QCOMPARE(results[2].recordsRead, c.size());
            QVERIFY(c.size() <= bytes.size() / 2);
        }
    }
};

QTEST_GUILESS_MAIN(TestDataFiles)
#include "tst_datafiles.moc"
