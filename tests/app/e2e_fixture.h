#pragma once
// Shared by the end-to-end tests: the whole program against the
// service-centre simulator on a real pseudo-terminal.
//
// One simulator serves a whole test file, answering a phone book of centres
// (one per behaviour); E2eSession gives each test its own data folder and
// main window with that same table of centres, records the status line, and
// reads back the outbox. The helpers report through QVERIFY, so a caller
// checks QTest::currentTestFailed() after the ones that return nothing.
#include "app/frmmain.h"
#include "outbox/outboxrecord.h"
#include "platform/datalocation.h"
#include "line/linesettings.h"
#include "store/datafiles.h"
#include "store/datafolder.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace E2e {

struct Centre {
    const char *name;
    const char *number;
    const char *password;      // what the program logs on with
    const char *book;          // the simulator's view of the centre (JSON fields)
    const char *tapiDevice = "0";
    const char *deviceConfig = ""; // as stored in smsc.dat
};
using Centres = QVector<Centre>;

// The simulator's phone book for these centres.
inline QByteArray phoneBook(const Centres &centres)
{
    QByteArray book = "{\"centres\": [\n";
    for (const Centre &c : centres)
        book += QByteArray("{\"number\":\"") + c.number + "\",\"name\":\"" + c.name + "\","
                + c.book + "},\n";
    book.chop(2);
    book += "\n]}\n";
    return book;
}

// The program's table of the same centres: the centres' own country and
// area, up to five messages a call.
inline QVector<ServiceCentre> serviceTable(const Centres &centres)
{
    QVector<ServiceCentre> table;
    for (const Centre &c : centres) {
        ServiceCentre sc;
        sc.ProviderName = QString::fromLatin1(c.name);
        sc.Password = QString::fromLatin1(c.password);
        sc.TapiDevice = QString::fromLatin1(c.tapiDevice);
        sc.DeviceConfig = QByteArray(c.deviceConfig);
        sc.DeviceConfigBounded = !sc.DeviceConfig.isEmpty();
        sc.CountryCode = QStringLiteral("44");
        sc.AreaCode = QStringLiteral("20");
        sc.Number = QString::fromLatin1(c.number);
        sc.ProviderMaxChars = QStringLiteral("160");
        sc.ProviderMultiMessage = 1;
        sc.MaxMessages = QStringLiteral("5");
        table << sc;
    }
    return table;
}

// For the whole test file, before anything reads the clock or the settings
// store: program time at 1/50, and a settings store of the test's own.
inline void useTestEnvironment(const QString &dir)
{
    qputenv("TELLARO_TIME_SCALE", "0.02");
    qputenv("XDG_CONFIG_HOME", QDir(dir).filePath(QStringLiteral("config")).toLocal8Bit());
}

// The built simulator, or an empty string when it is not there.
inline QString simulatorProgram()
{
    const QString sim = qEnvironmentVariable("TELLARO_BUILD_DIR")
                        + QStringLiteral("/tools/sim/tellaro-sim");
    return QFileInfo(sim).isExecutable() ? sim : QString();
}

// One settings file naming one modem, the simulator's pseudo-terminal.
// The dialling location the simulated centres sit in: country 44, area 20.
inline DialLocation simulatorLocation()
{
    DialLocation loc = DialLocation::defaultsFor(QStringLiteral("44"));
    loc.cityCode = QStringLiteral("20");
    return loc;
}

inline void writeModemSettings(const QString &ini, const QString &pty,
                               const QString &defaultCentre)
{
    QSettings s(ini, QSettings::IniFormat);
    Telephony::saveModems(s, {{QStringLiteral("Simulated modem"), pty, {}}});
    // The centres' own country and area: their numbers are dialled as
    // they are.
    Telephony::saveLocation(s, simulatorLocation());
    s.setValue(QStringLiteral("SMSC/Default"), defaultCentre);
    s.sync();
    QCOMPARE(s.status(), QSettings::NoError);
}

// tellaro-sim answering a phone book, with its record and transcript in a
// folder of the test's.
class Simulator
{
public:
    ~Simulator() { stop(); }

    // Answers the phone book of `centres`; the settings store that
    // useTestEnvironment() set up names its pseudo-terminal as the one modem.
    // The same with the simulator of this build: a build without it fails
    // the test rather than letting it pass unseen.
    void start(const QString &dir, const Centres &centres, const QString &defaultCentre)
    {
        const QString program = simulatorProgram();
        QVERIFY2(!program.isEmpty(), "tellaro-sim is not built (TELLARO_BUILD_DIR)");
        start(program, dir, centres, defaultCentre);
    }

    void start(const QString &program, const QString &dir, const Centres &centres,
               const QString &defaultCentre)
    {
        QFile bookFile(QDir(dir).filePath(QStringLiteral("book.json")));
        QVERIFY(bookFile.open(QIODevice::WriteOnly));
        bookFile.write(phoneBook(centres));
        bookFile.close();
        m_recordPath = QDir(dir).filePath(QStringLiteral("record.jsonl"));
        m_transcriptPath = QDir(dir).filePath(QStringLiteral("transcript.txt"));

        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(program, {QStringLiteral("--book"), bookFile.fileName(),
                                  QStringLiteral("--record"), m_recordPath,
                                  QStringLiteral("--transcript"), m_transcriptPath});
        QVERIFY(m_process.waitForStarted(5000));
        while (!m_process.canReadLine())
            QVERIFY(m_process.waitForReadyRead(5000));
        const QString first = QString::fromUtf8(m_process.readLine()).trimmed();
        QVERIFY2(first.startsWith(QStringLiteral("PTY ")), qPrintable(first));
        m_pty = first.mid(4);
        writeModemSettings(QDir(dir).filePath(QStringLiteral("config/Tellaro/Tellaro.ini")),
                           m_pty, defaultCentre);
    }

    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            m_process.waitForFinished(5000);
        }
    }

    const QString &pty() const { return m_pty; }

    // The simulator's record of messages for one recipient.
    QVector<QJsonObject> records(const QString &recipient) const
    {
        QVector<QJsonObject> out;
        QFile f(m_recordPath);
        if (!f.open(QIODevice::ReadOnly))
            return out;
        while (!f.atEnd()) {
            const QJsonObject o = QJsonDocument::fromJson(f.readLine()).object();
            if (o.value(QStringLiteral("recipient")).toString() == recipient)
                out << o;
        }
        return out;
    }

    // Everything the caller sent in one call, as the transcript spells it
    // (control bytes as <CR> and the like).
    QString callerText(int call) const
    {
        QString out;
        QFile f(m_transcriptPath);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return out;
        // "<time> #<call> C>S <bytes>"
        const QString tag = QStringLiteral(" #%1 C>S ").arg(call);
        while (!f.atEnd()) {
            QString line = QString::fromUtf8(f.readLine());
            line.chop(1);
            const int at = line.indexOf(tag);
            if (at >= 0)
                out += line.mid(at + tag.size());
        }
        return out;
    }

private:
    QProcess m_process;
    QString m_pty;
    QString m_recordPath;
    QString m_transcriptPath;
};

struct Outcome {
    QString status;
    QString sentTo;
    QString message;
};

// A main window over a data folder of its own, holding the centres' table;
// every text the status line shows is kept in order.
class Session
{
public:
    // prepare, when given, writes further data files (a directory, groups)
    // into the fresh data folder before the window loads it.
    void open(const Centres &centres, int maxDial, int timeout,
              const std::function<void(const DataFolder &)> &prepare = {})
    {
        m_home = std::make_unique<QTemporaryDir>();
        qputenv("TELLARO_HOME", m_home->path().toLocal8Bit());
        QVERIFY(DataFiles::saveServiceCentres(DataFolder{m_home->path()}.smsc(),
                                              serviceTable(centres))
                    .ok());
        if (prepare) {
            prepare(DataFolder{m_home->path()});
            if (QTest::currentTestFailed())
                return;
        }
        const QString settings = QStringLiteral("Settings");
        SaveSetting(settings, QStringLiteral("MaxDial"), QString::number(maxDial));
        SaveSetting(settings, QStringLiteral("Timeout"), QString::number(timeout));

        statuses.clear();
        w = std::make_unique<frmMain>();
        if (asProgram)
            w->startAsProgram({});
        QVERIFY(w->txtInfo);
        QObject::connect(w->txtInfo, &QLineEdit::textChanged, w.get(),
                         [this](const QString &t) { statuses << t; });
        QCOMPARE(w->Services->count(), int(centres.size()));
    }

    void close()
    {
        w.reset();
        m_home.reset();
    }

    void queueMessage(const QString &centre, const QString &number, const QString &text)
    {
        w->Services->setCurrentIndex(w->Services->findText(centre));
        w->txtCountryCode->setText(QStringLiteral("44"));
        w->txtAreaCode->setText(QStringLiteral("07700"));
        w->txtNumber->setText(number);
        w->txtMessage->setPlainText(text);
        w->mnuQueue->trigger();
    }

    void send() { w->mnuSend->trigger(); }

    bool runEnded() const
    {
        return w->statusText() == QStringLiteral("There are no more messages in the queue  ");
    }

    // The outbox records, in file-name order.
    QVector<Outcome> outbox() const
    {
        QVector<Outcome> out;
        QDir dir(DataFolder{m_home->path()}.outbox());
        const QStringList files = dir.entryList({QStringLiteral("*.msg")}, QDir::Files, QDir::Name);
        for (const QString &f : files) {
            const QString text = Outbox::readFile(dir.filePath(f));
            out.append({Outbox::readStatus(text), Outbox::readSentTo(text),
                        Outbox::readResendMessage(text)});
        }
        return out;
    }
    QStringList outboxStatuses() const
    {
        QStringList s;
        for (const Outcome &o : outbox())
            s << o.status;
        s.sort();
        return s;
    }

    // Whether `expected` appear in the status texts in this order (others
    // may come between them); the first one missing in *missing.
    bool statusesInOrder(const QStringList &expected, QString *missing) const
    {
        int at = 0;
        for (const QString &s : expected) {
            at = statuses.indexOf(s, at);
            if (at < 0) {
                *missing = s;
                return false;
            }
            ++at;
        }
        return true;
    }

    std::unique_ptr<frmMain> w;
    // The window is started as the program's own (it publishes the
    // automation class).
    bool asProgram = false;
    QStringList statuses;

private:
    std::unique_ptr<QTemporaryDir> m_home;
};

} // namespace E2e
