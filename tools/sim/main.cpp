// tellaro-sim: a service centre at the end of a simulated modem line, for
// trying Tellaro without a modem or a paging company. See README.md.
#include "call.h"
#include "directline.h"
#include "modem.h"
#include "phonebook.h"
#include "ptyport.h"
#include "recorder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>

#include <csignal>
#include <memory>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

void fail(const QString &text)
{
    std::fprintf(stderr, "tellaro-sim: %s\n", qPrintable(text));
    std::exit(2);
}

int intOption(const QCommandLineParser &p, const QString &name, int min, int max, int fallback)
{
    if (!p.isSet(name))
        return fallback;
    bool ok = false;
    const int v = p.value(name).toInt(&ok);
    if (!ok || v < min || v > max)
        fail(QStringLiteral("--%1 wants a number from %2 to %3").arg(name).arg(min).arg(max));
    return v;
}

const char *const kHelpTail = R"(
Phone book (--book FILE): a JSON list of centres, or an object
{"centres": [...], "default": {...}}; a centre whose number is "*" is the
default, which answers every number not listed. Fields of a centre:
  number            digits as dialled (other characters are ignored)
  name              shown in the record and the transcript
  protocol          tap | orange | vodafone | libertel
  password          TAP logon password; when absent any password is taken
  behaviour         accept | refuse-rs | refuse-nak | refuse-text |
                    bad-password | password-invalid | busy | no-answer |
                    no-dialtone | drop-after | silent | slow | noise
  baud              0 (no pacing), 300, 1200, 2400, ...: 10 bits a byte,
                    the centre's bytes handed over one at a time
  jitterMs          up to this much random delay added to each byte the
                    centre sends at a baud (0)
  maxBlocks         messages taken per call (0: no limit); more are refused
  dropAfterSeconds  drop-after: carrier lost this long after connecting (5)
  replyDelayMs      added before every reply (slow: 3000)
  answerDelayMs     from ATD to the result code (300)
  repromptDelayMs   menus: pause before the next prompt (500)
  hangupDelayMs     pause between a last text and dropping the line (500)
  noiseIntervalMs   noise: time between bursts (700)
  maxLogonAttempts  TAP: wrong passwords before ESC EOT (3)
  echo              menus echo what the caller types (false)
  refusalText       refuse-text: the text sent ("Message refused: sorry")
  refuseIds         refusals apply to these pager IDs / numbers only
The centre options below give the defaults for fields a book leaves out;
without --book they make one centre, at --number or else at every number.

Output: the first lines name the lines, in this order: "PTY /dev/pts/N"
(the modem), "DIRECT /dev/pts/N" (--direct) and "TCP HOST:PORT" (--tcp).
Busy, no-answer and no-dialtone turn a TCP caller away at once; they mean
nothing on a direct line. --record appends one JSON object per message that reached
a centre (time, call, dialled, centre, protocol, recipient, text, outcome
"accepted" or "refused", reason). --transcript logs both directions with
control bytes spelt out (C>S: caller to centre, S>C: centre to caller).
)";

// Only ever replaces a link of our own making, never a file.
void makeLink(const QString &target, const QString &link)
{
    if (QFileInfo(link).isSymLink())
        QFile::remove(link);
    if (!QFile::link(target, link))
        fail(QStringLiteral("cannot make the link %1").arg(link));
}

// The centre a line without dialling reaches: the one at the number given,
// else the default, else a book's only centre.
const CentreConfig *centreFor(const PhoneBook &book, const QString &number)
{
    const CentreConfig *centre = book.find(number);
    if (!centre && number.isEmpty() && book.centres().size() == 1)
        centre = &book.centres().first();
    return centre;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tellaro-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "A paging or SMS service centre behind a simulated Hayes modem on a pseudo-terminal,\n"
        "or behind a TCP listener. It speaks TAP and the Orange, Vodafone and Libertel menus."));
    p.addHelpOption();
    p.addVersionOption();
    p.addOptions({
        {QStringLiteral("pty"), QStringLiteral("Offer a modem on a pseudo-terminal (the default without --tcp).")},
        {QStringLiteral("link"), QStringLiteral("Also make a symbolic link to the pseudo-terminal at PATH."), QStringLiteral("PATH")},
        {QStringLiteral("direct"), QStringLiteral("Offer a terminal wired to a pseudo-terminal, no modem: opening it is the call.")},
        {QStringLiteral("direct-link"), QStringLiteral("Also make a symbolic link to the direct line at PATH."), QStringLiteral("PATH")},
        {QStringLiteral("direct-number"), QStringLiteral("The number whose centre is on the direct line (default centre otherwise)."), QStringLiteral("NUMBER")},
        {QStringLiteral("tcp"), QStringLiteral("Listen for TCP callers on PORT (0: any free port); no modem, a connection is a call."), QStringLiteral("PORT")},
        {QStringLiteral("tcp-host"), QStringLiteral("Address to listen on (127.0.0.1)."), QStringLiteral("HOST"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("tcp-number"), QStringLiteral("The number a TCP caller reaches (default centre otherwise)."), QStringLiteral("NUMBER")},
        {QStringLiteral("book"), QStringLiteral("Phone book of centres (JSON)."), QStringLiteral("FILE")},
        {QStringLiteral("record"), QStringLiteral("Append every message received to FILE (JSON lines)."), QStringLiteral("FILE")},
        {QStringLiteral("transcript"), QStringLiteral("Append a transcript of every call to FILE."), QStringLiteral("FILE")},
        {QStringLiteral("verbose"), QStringLiteral("Also write the transcript to standard error.")},
        {QStringLiteral("guard"), QStringLiteral("Default of S12, the escape guard time in 1/50 s (50)."), QStringLiteral("N")},
        {QStringLiteral("number"), QStringLiteral("Centre option: the number it answers."), QStringLiteral("NUMBER")},
        {QStringLiteral("name"), QStringLiteral("Centre option: its name."), QStringLiteral("NAME")},
        {QStringLiteral("protocol"), QStringLiteral("Centre option: tap, orange, vodafone or libertel (tap)."), QStringLiteral("P")},
        {QStringLiteral("password"), QStringLiteral("Centre option: TAP password (any taken when absent)."), QStringLiteral("PW")},
        {QStringLiteral("behaviour"), QStringLiteral("Centre option: see below (accept)."), QStringLiteral("B")},
        {QStringLiteral("baud"), QStringLiteral("Centre option: line speed, 0 for none (0)."), QStringLiteral("N")},
        {QStringLiteral("jitter"), QStringLiteral("Centre option: up to MS of random delay on each paced byte (0)."), QStringLiteral("MS")},
        {QStringLiteral("max-blocks"), QStringLiteral("Centre option: messages per call (0: no limit)."), QStringLiteral("N")},
        {QStringLiteral("drop-after"), QStringLiteral("Centre option: seconds to carrier loss for drop-after (5)."), QStringLiteral("S")},
        {QStringLiteral("reply-delay"), QStringLiteral("Centre option: ms before every reply."), QStringLiteral("MS")},
        {QStringLiteral("answer-delay"), QStringLiteral("Centre option: ms from ATD to its result (300)."), QStringLiteral("MS")},
        {QStringLiteral("reprompt-delay"), QStringLiteral("Centre option: ms before a menu prompts again (500)."), QStringLiteral("MS")},
        {QStringLiteral("hangup-delay"), QStringLiteral("Centre option: ms between a last text and hanging up (500)."), QStringLiteral("MS")},
    });
    if (!p.parse(QCoreApplication::arguments()))
        fail(p.errorText());
    if (p.isSet(QStringLiteral("help"))) {
        std::printf("%s%s", qPrintable(p.helpText()), kHelpTail);
        return 0;
    }
    if (p.isSet(QStringLiteral("version")))
        p.showVersion();
    if (!p.positionalArguments().isEmpty())
        fail(QStringLiteral("unexpected argument %1").arg(p.positionalArguments().first()));

    // Centre options: one centre for the common case, and the defaults of
    // whatever a phone book leaves out.
    CentreConfig base;
    QJsonObject opts;
    const auto copy = [&](const char *option, const char *field) {
        if (p.isSet(QLatin1String(option)))
            opts.insert(QLatin1String(field), p.value(QLatin1String(option)));
    };
    copy("name", "name");
    copy("protocol", "protocol");
    copy("password", "password");
    copy("behaviour", "behaviour");
    copy("baud", "baud");
    copy("jitter", "jitterMs");
    copy("max-blocks", "maxBlocks");
    copy("drop-after", "dropAfterSeconds");
    copy("reply-delay", "replyDelayMs");
    copy("answer-delay", "answerDelayMs");
    copy("reprompt-delay", "repromptDelayMs");
    copy("hangup-delay", "hangupDelayMs");
    QString error;
    CentreConfig fromOptions;
    if (!PhoneBook::centreFromJson(opts, base, &fromOptions, &error))
        fail(error);
    fromOptions.name = p.value(QStringLiteral("name"));
    if (fromOptions.name.isEmpty())
        fromOptions.name = QStringLiteral("Simulated %1 centre").arg(protocolName(fromOptions.protocol).toUpper());

    PhoneBook book;
    if (p.isSet(QStringLiteral("book"))) {
        CentreConfig defaults = fromOptions;
        defaults.name.clear();
        if (!book.load(p.value(QStringLiteral("book")), defaults, &error))
            fail(error);
    }
    if (p.isSet(QStringLiteral("number"))) {
        fromOptions.number = digitsOnly(p.value(QStringLiteral("number")));
        if (fromOptions.number.isEmpty())
            fail(QStringLiteral("--number has no digits"));
        book.add(fromOptions);
    } else if (!p.isSet(QStringLiteral("book"))) {
        book.setDefault(fromOptions);
    }

    Recorder recorder;
    recorder.setEcho(p.isSet(QStringLiteral("verbose")));
    if (p.isSet(QStringLiteral("record")) && !recorder.openRecord(p.value(QStringLiteral("record")), &error))
        fail(error);
    if (p.isSet(QStringLiteral("transcript"))
        && !recorder.openTranscript(p.value(QStringLiteral("transcript")), &error))
        fail(error);

    const int guard = intOption(p, QStringLiteral("guard"), 0, 255, 50);
    const bool tcp = p.isSet(QStringLiteral("tcp"));
    const bool direct = p.isSet(QStringLiteral("direct"));
    const bool pty = p.isSet(QStringLiteral("pty")) || (!tcp && !direct);

    std::unique_ptr<PtyPort> port;
    std::unique_ptr<Modem> modem;
    QStringList links;
    if (pty) {
        port = std::make_unique<PtyPort>();
        if (!port->open(&error))
            fail(error);
        modem = std::make_unique<Modem>(&book, &recorder, guard);
        QObject::connect(port.get(), &PtyPort::received, modem.get(), &Modem::input);
        QObject::connect(modem.get(), &Modem::output, port.get(), &PtyPort::write);
        QObject::connect(port.get(), &PtyPort::closedByCaller, modem.get(), &Modem::portClosed);
        if (p.isSet(QStringLiteral("link"))) {
            links << p.value(QStringLiteral("link"));
            makeLink(port->slavePath(), links.last());
        }
        std::printf("PTY %s\n", qPrintable(port->slavePath()));
    }

    std::unique_ptr<PtyPort> directPort;
    std::unique_ptr<DirectLine> directLine;
    if (direct) {
        const QString number = digitsOnly(p.value(QStringLiteral("direct-number")));
        const CentreConfig *centre = centreFor(book, number);
        if (!centre)
            fail(QStringLiteral("no centre for the direct line: give --direct-number or a default centre"));
        directPort = std::make_unique<PtyPort>();
        if (!directPort->open(&error))
            fail(error);
        directLine = std::make_unique<DirectLine>(*centre, number, &recorder);
        QObject::connect(directPort.get(), &PtyPort::openedByCaller, directLine.get(), &DirectLine::opened);
        QObject::connect(directPort.get(), &PtyPort::received, directLine.get(), &DirectLine::input);
        QObject::connect(directPort.get(), &PtyPort::closedByCaller, directLine.get(), &DirectLine::closed);
        QObject::connect(directLine.get(), &DirectLine::output, directPort.get(), &PtyPort::write);
        if (p.isSet(QStringLiteral("direct-link"))) {
            links << p.value(QStringLiteral("direct-link"));
            makeLink(directPort->slavePath(), links.last());
        }
        std::printf("DIRECT %s\n", qPrintable(directPort->slavePath()));
    }

    QTcpServer server;
    if (tcp) {
        const int tcpPort = intOption(p, QStringLiteral("tcp"), 0, 65535, 0);
        QHostAddress host;
        if (!host.setAddress(p.value(QStringLiteral("tcp-host"))))
            fail(QStringLiteral("--tcp-host wants an IP address"));
        if (!server.listen(host, quint16(tcpPort)))
            fail(QStringLiteral("cannot listen on %1:%2: %3").arg(host.toString()).arg(tcpPort).arg(server.errorString()));
        const QString number = digitsOnly(p.value(QStringLiteral("tcp-number")));
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&server, &book, &recorder, number] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                const CentreConfig *centre = centreFor(book, number);
                const bool answers = centre && centre->behaviour != Behaviour::Busy
                    && centre->behaviour != Behaviour::NoAnswer && centre->behaviour != Behaviour::NoDialtone;
                if (!answers) {
                    recorder.event(0, QStringLiteral("TCP caller turned away"));
                    socket->close();
                    socket->deleteLater();
                    continue;
                }
                auto *call = new Call(*centre, number, Modem::nextCallId(), &recorder, socket);
                recorder.event(call->id(), QStringLiteral("TCP caller connected to %1 (%2)")
                                               .arg(centre->name, protocolName(centre->protocol)));
                QObject::connect(socket, &QTcpSocket::readyRead, call, [socket, call] {
                    call->fromCaller(socket->readAll());
                });
                QObject::connect(call, &Call::toCaller, socket, [socket](const QByteArray &bytes) {
                    socket->write(bytes);
                });
                QObject::connect(call, &Call::ended, socket, [socket] { socket->disconnectFromHost(); });
                QObject::connect(socket, &QTcpSocket::disconnected, call, [socket, call] {
                    call->hangUpByCaller();
                    socket->deleteLater();
                });
                call->start();
            }
        });
        std::printf("TCP %s:%d\n", qPrintable(server.serverAddress().toString()), int(server.serverPort()));
    }
    std::fflush(stdout);

    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) == 0) {
        auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
        std::signal(SIGTERM, onSignal);
        std::signal(SIGINT, onSignal);
        std::signal(SIGHUP, onSignal);
    }
    const int rc = app.exec();
    for (const QString &link : links)
        if (QFileInfo(link).isSymLink())
            QFile::remove(link);
    return rc;
}
