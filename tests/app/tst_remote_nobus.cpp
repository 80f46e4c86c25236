// Without a session bus the program runs as before, says so in its debug
// log, and still acts on its command line.
#include "app/frmmain.h"
#include "diagnostics/debugpanes.h"

#include "tst_remote_fixture.h"

#include <QTimer>

class TestRemoteNoBus : public QObject
{
    Q_OBJECT
    QTemporaryDir m_home;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        const QString root = m_home.filePath(QStringLiteral("data"));
        qputenv("TELLARO_HOME", root.toUtf8());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
        qputenv("DBUS_SESSION_BUS_ADDRESS",
                ("unix:path=" + m_home.filePath(QStringLiteral("no-bus-here"))).toUtf8());
        Fixture::writeDataFolder(root);
    }

    void runsWithoutAutomation()
    {
        frmMain w;
        w.startAsProgram({"Alice", "still", "sent"});
        QVERIFY2(w.debugPanes().tapiLog().contains(
                     QLatin1String("Remote automation not available - no D-Bus session bus")),
                 qPrintable(w.debugPanes().tapiLog()));
        QCOMPARE(w.state().queue.count(), 1);
        QCOMPARE(w.state().queue.queue.at(1).Message, QStringLiteral("still sent"));
        QVERIFY(w.tmrCommandLine->isActive());
    }
};

QTEST_MAIN(TestRemoteNoBus)
#include "tst_remote_nobus.moc"
