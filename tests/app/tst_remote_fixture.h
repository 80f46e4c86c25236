#pragma once
// Fixtures shared by the automation and command-line tests:
//  - PrivateBus: a session bus of the test's own (dbus-daemon), so that the
//    service name org.tellaro.Tellaro is never contended with other tests
//    running at the same time, and so that bus activation can be pointed at
//    the build tree's activation file;
//  - writeDataFolder: a small data folder with two centres, a directory and
//    two groups, written through the program's own file writers.
#include "outbox/outboxrecord.h"
#include "store/datafiles.h"
#include "store/datafolder.h"
#include "support/testenv.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class PrivateBus
{
public:
    ~PrivateBus() { stop(); }

    // servicesDir: where bus activation looks for .service files (may be
    // empty). env: the environment a bus-started program inherits.
    bool start(const QString &servicesDir = QString(),
               const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty() || !m_dir.isValid())
            return false;
        QFile conf(m_dir.filePath(QStringLiteral("bus.conf")));
        if (!conf.open(QIODevice::WriteOnly))
            return false;
        QByteArray xml =
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>session</type>\n"
            "<listen>unix:dir=" + m_dir.path().toUtf8() + "</listen>\n";
        if (!servicesDir.isEmpty())
            xml += "<servicedir>" + servicesDir.toUtf8() + "</servicedir>\n";
        xml += "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
               "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
        conf.write(xml);
        conf.close();

        m_daemon.setProcessEnvironment(env);
        m_daemon.setProcessChannelMode(QProcess::SeparateChannels);
        m_daemon.start(daemon, {QStringLiteral("--config-file=") + conf.fileName(),
                                QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted(5000))
            return false;
        while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(5000)) {
        }
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        return !m_address.isEmpty();
    }

    void stop()
    {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            if (!m_daemon.waitForFinished(5000))
                m_daemon.kill();
            m_daemon.waitForFinished(1000);
        }
    }

    QString address() const { return m_address; }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};

namespace Fixture {

inline ServiceCentre centre(const QString &name, const QString &tapiDevice = QStringLiteral("0"))
{
    ServiceCentre c = TestEnv::centre(name);
    c.Password = QStringLiteral("secret");
    c.TapiDevice = tapiDevice;
    return c;
}

inline DirectoryEntry person(const QString &name, const QString &number, const QString &service)
{
    return DirectoryEntry{name, QStringLiteral("1"), QStringLiteral("0212"), number, service};
}

// Centres "Alpha Paging" (0) and "Beta Paging" (1); Alice on Alpha, Bob on
// Beta; group "Team" holds both, group "Nobody" has no members.
inline void writeDataFolder(const QString &root)
{
    const DataFolder f{root};
    QDir().mkpath(f.dataDir());
    QVERIFY(DataFiles::saveServiceCentres(
                f.smsc(), {centre(QStringLiteral("Alpha Paging")), centre(QStringLiteral("Beta Paging"))})
                .ok());
    QVERIFY(DataFiles::saveDirectory(
                f.phones(), {person(QStringLiteral("Alice"), QStringLiteral("5551111"),
                                    QStringLiteral("Alpha Paging")),
                             person(QStringLiteral("Bob"), QStringLiteral("5552222"),
                                    QStringLiteral("Beta Paging"))})
                .ok());
    QVERIFY(DataFiles::saveNames(f.groups(), {NameRecord{QStringLiteral("Team")},
                                              NameRecord{QStringLiteral("Nobody")}})
                .ok());
    QVERIFY(DataFiles::saveNames(f.groupMembers(QStringLiteral("Team")),
                                 {NameRecord{QStringLiteral("Alice")}, NameRecord{QStringLiteral("Bob")}})
                .ok());
}

inline QStringList outboxStatuses(const QString &root)
{
    const DataFolder f{root};
    QStringList statuses;
    for (const QString &name :
         QDir(f.outbox()).entryList({QStringLiteral("*.msg")}, QDir::Files, QDir::Name))
        statuses << Outbox::readStatus(Outbox::readFile(f.outbox() + u'/' + name));
    return statuses;
}

inline void clearOutbox(const QString &root)
{
    const DataFolder f{root};
    for (const QString &name : QDir(f.outbox()).entryList({QStringLiteral("*.msg")}, QDir::Files))
        QFile::remove(f.outbox() + u'/' + name);
}

} // namespace Fixture
