#include "store/datafiles.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run {
    int status = -1;
    QList<QJsonObject> records;
    QString err;
    QString out;
};

} // namespace

class TestDataTool : public QObject
{
    Q_OBJECT

    QString m_tool;
    QTemporaryDir m_dir;

    Run run(const QStringList &args)
    {
        QProcess p;
        p.start(m_tool, args);
        Run r;
        if (!p.waitForFinished(30000)) {
            p.kill();
            return r;
        }
        r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
        for (const QString &line : lines) {
            QJsonParseError e{};
            const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8(), &e);
            if (e.error == QJsonParseError::NoError && doc.isObject())
                r.records.append(doc.object());
            else
                r.records.append(QJsonObject{{"unparsable", line}});
        }
        return r;
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void initTestCase()
    {
        const QByteArray build = qgetenv("TELLARO_BUILD_DIR");
        if (build.isEmpty())
            QSKIP("TELLARO_BUILD_DIR is not set (run through CTest)");
        m_tool = QString::fromLocal8Bit(build) + QStringLiteral("/tools/data/tellaro-data");
        QVERIFY2(QFileInfo(m_tool).isExecutable(), qPrintable(m_tool));
        QVERIFY(m_dir.isValid());

        ServiceCentre c;
        c.ProviderName = QStringLiteral("Caf\u00E9 \"TAP\"");
        c.Password = QStringLiteral("hunter2");
        c.ProviderMultiMessage = -1;
        c.DeviceConfigBounded = true;
        c.DeviceConfig = QByteArray::fromHex("00ff10");
        QVERIFY(DataFiles::saveServiceCentres(path("smsc.dat"), {c, ServiceCentre{}}).ok());
        QVERIFY(DataFiles::saveDirectory(path("PHONES.DAT"),
                                         {{"Ann", "44", "020", "1\t2", "X"}}).ok());
        QVERIFY(DataFiles::saveNames(path("Friends.dat"), {{"Ann"}, {"Bob"}}).ok());
        QueueEntry q;
        q.Message = QStringLiteral("line\r\nbreak");
        q.MessageId = 7;
        q.ServiceIndex = -1;
        QVERIFY(DataFiles::saveQueue(path("queue.dat"), {QueueEntry{}, q}).ok());
    }

    void dumpsEveryType()
    {
        const Run r = run({"dump", path("smsc.dat"), path("PHONES.DAT"), path("Friends.dat"),
                           path("queue.dat")});
        QCOMPARE(r.status, 0);
        QVERIFY(r.err.isEmpty());
        QCOMPARE(r.records.size(), 2 + 1 + 2 + 2);

        const QJsonObject c = r.records.at(0);
        QCOMPARE(c.value("type").toString(), QStringLiteral("ServiceCentre"));
        QCOMPARE(c.value("record").toInt(), 0);
        QCOMPARE(c.value("ProviderName").toString(), QStringLiteral("Caf\u00E9 \"TAP\""));
        QCOMPARE(c.value("Password").toString(), QStringLiteral("***"));
        QCOMPARE(c.value("ProviderMultiMessage").toInt(), -1);
        QCOMPARE(c.value("DeviceConfig").toObject(),
                 (QJsonObject{{"bounded", true}, {"hex", "00ff10"}}));
        QCOMPARE(c.value("ReservedArray").toObject(),
                 (QJsonObject{{"bounded", false}, {"hex", ""}}));
        QCOMPARE(r.records.at(1).value("Password").toString(), QString()); // none set
        QVERIFY(!r.out.contains(QLatin1String("hunter2")));

        QCOMPARE(r.records.at(2).value("type").toString(), QStringLiteral("DirectoryEntry"));
        QCOMPARE(r.records.at(2).value("Number").toString(), QStringLiteral("1\t2"));
        QCOMPARE(r.records.at(4).value("type").toString(), QStringLiteral("NameRecord"));
        QCOMPARE(r.records.at(4).value("Name").toString(), QStringLiteral("Bob"));
        const QJsonObject q = r.records.at(6);
        QCOMPARE(q.value("type").toString(), QStringLiteral("QueueEntry"));
        QCOMPARE(q.value("Message").toString(), QStringLiteral("line\r\nbreak"));
        QCOMPARE(q.value("ServiceIndex").toInt(), -1);
        QCOMPARE(q.value("MessageId").toInt(), 7);
    }

    void showPasswordsOnRequest()
    {
        const Run r = run({"dump", "--show-passwords", path("smsc.dat")});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.records.at(0).value("Password").toString(), QStringLiteral("hunter2"));
    }

    void typeFromOptionOrName_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("copyAs");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("type");
        QTest::newRow("--type overrides") << QStringList{"--type", "names"} << "Friends.dat"
                                          << "names.bin" << 0
                                          << "NameRecord";
        QTest::newRow("--type=queue") << QStringList{"--type=queue"} << "queue.dat" << "q.bin" << 0
                                      << "QueueEntry";
        QTest::newRow("damaged copy keeps its type") << QStringList{} << "queue.dat"
                                                     << "queue.dat.damaged" << 0
                                                     << "QueueEntry";
        QTest::newRow("unknown name") << QStringList{} << "queue.dat" << "queue.bin" << 2 << "";
        QTest::newRow("unknown type word") << QStringList{"--type", "pets"} << "queue.dat"
                                          << "x.dat" << 2 << "";
    }
    void typeFromOptionOrName()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, source);
        QFETCH(QString, copyAs);
        QFETCH(int, status);
        QFETCH(QString, type);
        QFile::remove(path(copyAs));
        QVERIFY(QFile::copy(path(source), path(copyAs)));
        const Run r = run(QStringList{"dump"} + args + QStringList{path(copyAs)});
        QCOMPARE(r.status, status);
        if (type.isEmpty()) {
            QVERIFY(r.records.isEmpty());
            QVERIFY(!r.err.isEmpty());
        } else {
            QVERIFY(!r.records.isEmpty());
            QCOMPARE(r.records.first().value("type").toString(), type);
        }
    }

    void damagedFile()
    {
        QFile whole(path("Friends.dat"));
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        QFile cut(path("Cut.dat"));
        QVERIFY(cut.open(QIODevice::WriteOnly));
        cut.write(bytes.left(bytes.size() - 1)); // "Bob" loses its last byte
        cut.close();

        const Run r = run({"dump", path("Cut.dat")});
        QCOMPARE(r.status, 1);
        QCOMPARE(r.records.size(), 1);
        QCOMPARE(r.records.at(0).value("Name").toString(), QStringLiteral("Ann"));
        QVERIFY2(r.err.contains(path("Cut.dat")) && r.err.contains(QLatin1String("byte 5")),
                 qPrintable(r.err));
    }

    void missingFileAndUsage()
    {
        Run r = run({"dump", path("nothing.dat")});
        QCOMPARE(r.status, 1);
        QVERIFY(r.err.contains(QLatin1String("nothing.dat")));
        QVERIFY(!QFileInfo::exists(path("nothing.dat"))); // a dump never creates files

        r = run({"--help"});
        QCOMPARE(r.status, 0);
        QVERIFY(r.out.startsWith(QLatin1String("Usage: tellaro-data dump")));
        r = run({});
        QCOMPARE(r.status, 2);
        r = run({"dump", "--bogus", path("smsc.dat")});
        QCOMPARE(r.status, 2);
    }
};

QTEST_GUILESS_MAIN(TestDataTool)
#include "tst_datatool.moc"
