#pragma once
// What the line tests share: a private settings store with the modems and
// the dialling location written into it, a scripted modem on a real
// pseudo-terminal, the simulator, and a rig that wires TAPISubs and
// SerialLink together the way the main window does.
#include "diagnostics/debugpanes.h"
#include "line/seriallink.h"
#include "line/tapisubs.h"
#include "platform/telephony/modemsettings.h"

#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

namespace LineTest {

// Points the settings store at a fresh folder. Call before anything reads it.
inline QTemporaryDir *isolateSettings()
{
    auto *dir = new QTemporaryDir;
    qputenv("XDG_CONFIG_HOME", dir->path().toLocal8Bit());
    return dir;
}

inline void setModems(const QVector<Telephony::ModemEntry> &modems)
{
    Telephony::saveModems(modems);
}

inline void setLocation(const QString &country, const QString &city)
{
    DialLocation loc = DialLocation::defaultsFor(country);
    loc.cityCode = city;
    Telephony::saveLocation(loc);
}

// The far end of a pseudo-terminal, driven by the test. It can answer each
// line it receives through a script function.
class PtyPeer : public QObject
{
public:
    PtyPeer()
    {
        int slave = -1;
        char name[128] = {};
        if (::openpty(&m_master, &slave, name, nullptr, nullptr) == 0) {
            m_path = QString::fromLocal8Bit(name);
            ::close(slave); // the line layer opens it by path
            ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
            m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
            connect(m_notifier, &QSocketNotifier::activated, this, [this] { readSome(); });
        }
    }
    ~PtyPeer() override { closeMaster(); }

    QString path() const { return m_path; }
    void write(const QByteArray &b) { if (m_master >= 0) (void)!::write(m_master, b.constData(), size_t(b.size())); }
    // Closing the master makes the device vanish under the line layer.
    void closeMaster()
    {
        delete m_notifier;
        m_notifier = nullptr;
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
    }
    QByteArray received;
    // Called with each CR-ended line; whatever it returns is written back.
    std::function<QByteArray(const QByteArray &)> answer;

private:
    void readSome()
    {
        char buf[512];
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n <= 0) {
            // No slave open (EIO): nothing to read until one opens again.
            m_notifier->setEnabled(false);
            QTimer::singleShot(20, this, [this] { if (m_notifier) m_notifier->setEnabled(true); });
            return;
        }
        received.append(buf, int(n));
        m_line.append(buf, int(n));
        int cr;
        while ((cr = m_line.indexOf('\r')) >= 0) {
            const QByteArray line = m_line.left(cr);
            m_line.remove(0, cr + 1);
            if (answer)
                write(answer(line));
        }
    }
    int m_master = -1;
    QString m_path;
    QSocketNotifier *m_notifier = nullptr;
    QByteArray m_line;
};

// The simulator, started with the given options; the first line it prints
// names its line.
class Sim
{
public:
    explicit Sim(const QStringList &args)
    {
        const QString program = qEnvironmentVariable("TELLARO_BUILD_DIR")
                              + QStringLiteral("/tools/sim/tellaro-sim");
        m_proc.setProgram(program);
        m_proc.setArguments(args);
        m_proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_proc.start();
        if (!m_proc.waitForStarted(5000))
            return;
        while (m_proc.state() == QProcess::Running && !m_proc.canReadLine())
            m_proc.waitForReadyRead(100);
        const QString first = QString::fromLocal8Bit(m_proc.readLine()).trimmed();
        if (first.startsWith(QLatin1String("PTY ")))
            m_port = first.mid(4);
        else if (first.startsWith(QLatin1String("TCP ")))
            m_port = QStringLiteral("tcp:") + first.mid(4);
    }
    ~Sim()
    {
        m_proc.terminate();
        if (!m_proc.waitForFinished(3000))
            m_proc.kill();
        m_proc.waitForFinished(1000);
    }
    QString port() const { return m_port; }
    void kill()
    {
        m_proc.kill();
        m_proc.waitForFinished(3000);
    }
    static bool available()
    {
        return QFileInfo::exists(qEnvironmentVariable("TELLARO_BUILD_DIR")
                                 + QStringLiteral("/tools/sim/tellaro-sim"));
    }

private:
    QProcess m_proc;
    QString m_port;
};

// TAPISubs and SerialLink joined as the main window joins them: the caption
// change reactions, a CallUp flag and a HangUp that closes the link and
// drops the call.
struct Rig {
    DebugPanes panes;
    TAPISubs tapi{&panes};
    SerialLink link{&panes, &tapi};
    bool callUp = false;
    // The label starts at the idle caption, so start-up's "1" is no change.
    QString caption = QStringLiteral("1");
    QList<quint32> states;
    QList<quint32> modes;
    QStringList responses;
    QString status;
    int hangUps = 0;

    Rig()
    {
        tapi.setEventCaption = [this](const QString &c) {
            if (c == caption)
                return; // the label signals changes only
            caption = c;
            switch (TAPISubs::reactionFor(c)) {
            case TAPISubs::Reaction::Connected:
                status = QStringLiteral("Connected  ");
                link.OpenCommPort();
                break;
            case TAPISubs::Reaction::Disconnected:
                callUp = true;
                hangUp();
                break;
            case TAPISubs::Reaction::Idle:
                tapi.ReleaseCall();
                break;
            default:
                break;
            }
        };
        QObject::connect(&tapi, &TAPISubs::callStateChanged, &tapi,
                         [this](quint32 s, quint32 m) { states << s; modes << m; });
        link.processResponse = [this](const QString &t) { responses << t; };
        link.callUp = [this] { return callUp; };
        link.setCallUp = [this](bool v) { callUp = v; };
        link.showStatus = [this](const QString &t) { status = t; };
    }
    void hangUp()
    {
        ++hangUps;
        link.CloseCommPort();
        if (callUp)
            tapi.DropCall();
        callUp = false;
    }
    // Opens line 0 and places a call to number; returns MakeCall's result.
    int dial(const QString &number, quint32 device = 0)
    {
        if (!tapi.OpenLine(device))
            return -2;
        tapi.ApplyDeviceConfig(device, QByteArray());
        QString dialable;
        if (!tapi.TranslateAddress(device, number, dialable))
            return -3;
        return tapi.MakeCall(dialable);
    }
    QString allResponses() const { return responses.join(QString()); }
};

} // namespace LineTest
