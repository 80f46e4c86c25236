// How long a TAP call takes, at real time, against the simulator at 1200
// baud: one call carrying one message and one carrying five, each set
// against the floor that the protocol's waits and the line speed impose.
// What is left above the floor is what the program (and the simulator's
// 5 ms pacing tick) adds.
//
//   bench_call [runs]      (default 2 runs of each)
//
// The call is timed from the "Connected  " status to the "Disconnected  "
// that follows the centre's farewell.
#include "app/frmmain.h"
#include "platform/datalocation.h"
#include "platform/telephony/modemsettings.h"
#include "store/datafiles.h"
#include "store/datafolder.h"
#include "ui/showmessage.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

constexpr int kBaud = 1200;
constexpr double kByteMs = 10 * 1000.0 / kBaud; // 10 bits a byte
const char *const kPassword = "BENCH";
const char *const kCountry = "44";
const char *const kArea = "07700";

// A paced transmission of n bytes: the first leaves at once, each further
// one 10 bits later.
double paced(int bytes) { return (bytes - 1) * kByteMs; }

// The floor of one TAP call with these messages: the first carriage-return
// prompt (2 s after the link opens), the 2 s wait after each acknowledgement,
// and every byte of both directions at the line speed, one transmission
// after the other. The centre's texts are the simulator's: "ID=" CR;
// "110 1.8" CR ACK CR ESC "[p" CR; "211 Page sent" CR ACK CR; "115 Goodbye"
// CR ESC EOT CR.
double floorMs(const QStringList &numbers, const QString &text)
{
    double ms = 2000;                          // first CR prompt
    ms += paced(1) + paced(4);                 // CR, "ID=" CR
    ms += paced(5 + int(strlen(kPassword)));   // ESC "PG1" password CR
    ms += paced(14);                           // logon accepted, go-ahead
    for (const QString &n : numbers) {
        const int id = int(strlen(kCountry)) + int(strlen(kArea)) - 1 + n.size();
        ms += paced(id + text.size() + 8);     // STX id CR text CR ETX sum CR
        ms += paced(16);                       // "211 Page sent" CR ACK CR
        ms += 2000;                            // the wait after the ACK
    }
    ms += paced(2) + paced(15);                // EOT CR, farewell
    return ms;
}

struct Bench {
    QString sim;
    QString pty;
    QProcess process;
    QTemporaryDir dir;

    bool startSimulator()
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(sim, {QStringLiteral("--number"), QStringLiteral("5550100"),
                            QStringLiteral("--protocol"), QStringLiteral("tap"),
                            QStringLiteral("--password"), QString::fromLatin1(kPassword),
                            QStringLiteral("--baud"), QString::number(kBaud)});
        if (!process.waitForStarted(5000))
            return false;
        while (!process.canReadLine())
            if (!process.waitForReadyRead(5000))
                return false;
        const QString first = QString::fromUtf8(process.readLine()).trimmed();
        if (!first.startsWith(QStringLiteral("PTY ")))
            return false;
        pty = first.mid(4);
        QSettings s(dir.filePath(QStringLiteral("config/Tellaro/Tellaro.ini")), QSettings::IniFormat);
        Telephony::saveModems(s, {{QStringLiteral("Simulated modem"), pty, {}}});
        DialLocation loc = DialLocation::defaultsFor(QStringLiteral("44"));
        loc.cityCode = QStringLiteral("20");
        Telephony::saveLocation(s, loc);
        return s.status() == QSettings::NoError;
    }

    // Runs one call carrying these messages; returns its length in ms, or
    // -1 when it did not complete.
    double call(const QStringList &numbers, const QString &text)
    {
        QTemporaryDir home;
        qputenv("TELLARO_HOME", home.path().toLocal8Bit());
        ServiceCentre c;
        c.ProviderName = QStringLiteral("Bench TAP");
        c.Password = QString::fromLatin1(kPassword);
        c.TapiDevice = QStringLiteral("0");
        c.CountryCode = QStringLiteral("44");
        c.AreaCode = QStringLiteral("20");
        c.Number = QStringLiteral("5550100");
        c.ProviderMaxChars = QStringLiteral("160");
        c.ProviderMultiMessage = 1;
        c.MaxMessages = QStringLiteral("5");
        if (!DataFiles::saveServiceCentres(DataFolder{home.path()}.smsc(), {c}).ok())
            return -1;

        frmMain w;
        QElapsedTimer clock;
        clock.start();
        qint64 connectedAt = -1, endedAt = -1;
        const bool trace = qEnvironmentVariableIsSet("BENCH_CALL_TRACE");
        QObject::connect(w.txtInfo, &QLineEdit::textChanged, [&](const QString &t) {
            if (trace && !t.endsWith(u'.'))
                std::fprintf(stderr, "%8lld %s\n", clock.elapsed(), qPrintable(t));
            if (t == QStringLiteral("Connected  ") && connectedAt < 0)
                connectedAt = clock.elapsed();
            else if (t == QStringLiteral("Disconnected  ") && connectedAt >= 0 && endedAt < 0)
                endedAt = clock.elapsed();
        });
        for (const QString &n : numbers) {
            w.Services->setCurrentIndex(0);
            w.txtCountryCode->setText(QString::fromLatin1(kCountry));
            w.txtAreaCode->setText(QString::fromLatin1(kArea));
            w.txtNumber->setText(n);
            w.txtMessage->setPlainText(text);
            w.mnuQueue->trigger();
        }
        w.mnuSend->trigger();
        QElapsedTimer limit;
        limit.start();
        while (endedAt < 0 && limit.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // Let the line close before the next call.
        const qint64 settle = clock.elapsed() + 1500;
        while (clock.elapsed() < settle)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return endedAt < 0 ? -1 : double(endedAt - connectedAt);
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("TELLARO_TIME_SCALE"); // real time: the protocol's waits as they are
    QApplication app(argc, argv);
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 2;

    Bench b;
    qputenv("XDG_CONFIG_HOME", b.dir.filePath(QStringLiteral("config")).toLocal8Bit());
    b.sim = QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/sim/tellaro-sim");
    if (!b.startSimulator()) {
        std::fprintf(stderr, "bench_call: cannot start %s\n", qPrintable(b.sim));
        return 1;
    }
    setMessageAnswerer([](const QString &prompt, MsgStyle, const QString &) {
        std::fprintf(stderr, "bench_call: unexpected message box: %s\n", qPrintable(prompt));
        return MsgResult::Ok;
    });

    const QString text = QStringLiteral("Benchmark page: the quick brown fox jumps over the lazy dog");
    std::printf("TAP call against tellaro-sim at %d baud (%.2f ms a byte), real time\n", kBaud, kByteMs);
    std::printf("%-10s %4s %10s %10s %12s %14s\n", "messages", "run", "call ms", "floor ms",
                "above ms", "above/message");
    int failures = 0;
    for (const int n : {1, 5}) {
        QStringList numbers;
        for (int i = 0; i < n; ++i)
            numbers << QStringLiteral("9000%1").arg(i + 10);
        const double floor = floorMs(numbers, text);
        for (int r = 1; r <= runs; ++r) {
            const double ms = b.call(numbers, text);
            if (ms < 0) {
                std::printf("%-10d %4d %10s\n", n, r, "failed");
                ++failures;
                continue;
            }
            std::printf("%-10d %4d %10.0f %10.0f %12.0f %14.1f\n", n, r, ms, floor, ms - floor,
                        (ms - floor) / n);
        }
    }
    std::printf("target: under 100 ms a message above the floor\n");
    b.process.terminate();
    b.process.waitForFinished(5000);
    return failures ? 1 : 0;
}
