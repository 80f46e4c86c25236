#pragma once
// PrivateBus: a session bus of the test's own (dbus-daemon), so that service
// names (org.tellaro.Tellaro, org.freedesktop.Notifications) are never
// contended with other tests running at the same time, and so that bus
// activation can be pointed at the build tree's activation file.
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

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
