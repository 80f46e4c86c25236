#pragma once
// What the line tests share: a private settings store with the modems and
// the dialling location written into it, a scripted modem on a real
// pseudo-terminal, the simulator, and a rig around the program's real
// CallSession.
#include "diagnostics/debugpanes.h"
#include "line/callsession.h"
#include "line/callview.h"
#include "line/seriallink.h"
#include "line/tapisubs.h"
#include "queue/queueservice.h"
#include "line/linesettings.h"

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

// A view that records what the call session shows. Every hang-up shows
// "Disconnecting  " first, so counting it counts hang-ups.
struct RecordingView : CallView {
    QString status;
    QString caption = QStringLiteral("1"); // the mirror of the last call state
    int hangUps = 0;

    void showCallStatus(const QString &text) override
    {
        status = text;
        if (text == QLatin1String("Disconnecting  "))
            ++hangUps;
    }
    void showCallState(quint32 state) override { caption = QString::number(state); }
    void showHead(const QueueEntry &) override {}
    void resetComposePanel() override {}
    void setCallingState(bool) override {}
    void disableStopIcon() override {}
    bool askYesNo(const QString &) override { return false; }
    int showNoResponsePrompt(int) override { return 0; }
    void closeNoResponsePrompt() override {}
};

// The program's real call session over empty tables, with its line layer
// and serial link at hand, so a test can dial by hand and watch how the
// session reacts to the call states.
struct Rig {
    DebugPanes panes;
    QTemporaryDir home;
    DataFolder folder{home.path()};
    QueueTable table;
    QVector<ServiceCentre> centres;
    QVector<DirectoryEntry> directory;
    QueueService queue{table, centres, directory, folder,
                       [] { return QDateTime::currentDateTime(); }};
    bool callUp = false;
    RecordingView view;
    CallSession session{view, queue, centres, callUp, &panes};
    TAPISubs &tapi = session.tapi();
    SerialLink &link = session.link();
    QString &caption = view.caption;
    QString &status = view.status;
    const int &hangUps = view.hangUps;
    QList<quint32> states;
    QList<quint32> modes;
    QStringList responses;

    Rig()
    {
        QObject::connect(&tapi, &TAPISubs::callStateChanged, &tapi,
                         [this](quint32 s, quint32 m) { states << s; modes << m; });
        QObject::connect(&session, &CallSession::textReceived, &session,
                         [this](const QString &t) { responses << t; });
    }
    void hangUp() { session.HangUp(); }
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
