#include "modem.h"

#include "call.h"
#include "phonebook.h"
#include "recorder.h"

namespace {
const char *resultText(int r)
{
    switch (r) {
    case 0: return "OK";
    case 1: return "CONNECT";
    case 2: return "RING";
    case 3: return "NO CARRIER";
    case 4: return "ERROR";
    case 6: return "NO DIALTONE";
    case 7: return "BUSY";
    case 8: return "NO ANSWER";
    }
    return "ERROR";
}

// Numeric codes of the connect speeds, as the classic command set numbers them.
int connectCode(int speed)
{
    switch (speed) {
    case 1200: return 5;
    case 2400: return 10;
    case 4800: return 11;
    case 9600: return 12;
    case 7200: return 13;
    case 12000: return 14;
    case 14400: return 15;
    }
    return 1;
}

const char *const kIdentity[] = {
    "TELLARO-SIM",                            // I0
    "000",                                    // I1: ROM checksum
    "OK",                                     // I2
    "Tellaro simulated modem 1.0",            // I3
    "Hayes-compatible command set, TAP and menu centres", // I4
};
} // namespace

int Modem::nextCallId()
{
    static int id = 0;
    return ++id;
}

Modem::Modem(const PhoneBook *book, Recorder *recorder, int defaultGuard, QObject *parent)
    : QObject(parent), m_book(book), m_recorder(recorder), m_defaultGuard(defaultGuard)
{
    reset();
    m_dialTimer.setSingleShot(true);
    connect(&m_dialTimer, &QTimer::timeout, this, &Modem::finishDial);
    m_escapeTimer.setSingleShot(true);
    connect(&m_escapeTimer, &QTimer::timeout, this, &Modem::escapeConfirmed);
    m_sinceLastByte.start();
    m_sinceLastPlus.start();
}

void Modem::reset()
{
    m_s.fill(0);
    m_s[2] = 43;  // escape character '+'
    m_s[3] = 13;  // end of command line
    m_s[4] = 10;  // line feed
    m_s[5] = 8;   // backspace
    m_s[6] = 2;   // wait for dial tone, s
    m_s[7] = 50;  // wait for carrier, s
    m_s[8] = 2;   // comma pause, s
    m_s[9] = 6;
    m_s[10] = 14;
    m_s[11] = 95;
    m_s[12] = m_defaultGuard; // escape guard time, 1/50 s
    m_echo = true;
    m_verbose = true;
    m_quiet = false;
    m_x = 4;
    m_currentS = 0;
}

QByteArray Modem::eol() const
{
    return QByteArray(1, char(m_s[3])) + char(m_s[4]);
}

void Modem::result(Result r, int speed)
{
    if (r == None)
        return;
    m_recorder->event(0, QStringLiteral("modem result %1%2").arg(QLatin1String(resultText(r)),
                                                                 m_quiet ? QStringLiteral(" (quiet)") : QString()));
    if (m_quiet)
        return;
    if (m_verbose) {
        QByteArray text = resultText(r);
        if (r == Connect && speed > 0 && m_x > 0)
            text += ' ' + QByteArray::number(speed);
        Q_EMIT output(eol() + text + eol());
    } else {
        const int code = (r == Connect && m_x > 0) ? connectCode(speed) : int(r);
        Q_EMIT output(QByteArray::number(code) + char(m_s[3]));
    }
}

void Modem::infoLine(const QByteArray &text)
{
    Q_EMIT output(eol() + text + eol());
}

void Modem::input(const QByteArray &bytes)
{
    if (m_state == State::Online) {
        onlineBytes(bytes);
        return;
    }
    for (char c : bytes) {
        if (m_state == State::Dialling) {
            if (c == '\n' || c == 0) // the tail of a CR LF line end
                continue;
            // Any key aborts a dial in progress.
            m_dialTimer.stop();
            m_state = State::Command;
            m_recorder->event(0, QStringLiteral("dial to %1 aborted").arg(m_dialled));
            result(NoCarrier);
            continue;
        }
        if (m_state == State::Online) { // ATO earlier in this batch
            onlineBytes(QByteArray(1, c));
            continue;
        }
        commandByte(c);
    }
}

void Modem::commandByte(char c)
{
    if (m_echo)
        Q_EMIT output(QByteArray(1, c));
    if (uchar(c) == m_s[3]) {
        const QByteArray line = m_line;
        m_line.clear();
        executeLine(line);
        return;
    }
    if (uchar(c) == m_s[5] || c == 0x7F) {
        m_line.chop(1);
        return;
    }
    if (c == '\n' || c == 0)
        return;
    if (m_line.size() < 256)
        m_line += c;
    // "A/" repeats the last command line at once, no CR needed.
    if (m_line.size() >= 2 && m_line.right(2).toUpper() == "A/") {
        m_line.clear();
        executeLine(m_lastCommand);
    }
}

void Modem::executeLine(const QByteArray &line)
{
    // Whatever precedes "AT" is noise (for instance the "+++" of a caller
    // whose escape came too late): the modem only wakes up on "AT".
    const int at = line.toUpper().indexOf("AT");
    if (at < 0)
        return;
    const QByteArray cmd = line.mid(at + 2);
    m_lastCommand = line.mid(at);
    m_recorder->event(0, QStringLiteral("modem command %1").arg(Recorder::readable(m_lastCommand)));
    QByteArray info;
    const Result r = execute(cmd, &info);
    if (!info.isEmpty() && r != Error)
        Q_EMIT output(info);
    result(r);
}

static int takeNumber(const QByteArray &cmd, int *i, int fallback)
{
    if (*i >= cmd.size() || !isdigit(uchar(cmd.at(*i))))
        return fallback;
    int v = 0;
    while (*i < cmd.size() && isdigit(uchar(cmd.at(*i))) && v < 100000)
        v = v * 10 + (cmd.at((*i)++) - '0');
    return v;
}

Modem::Result Modem::execute(const QByteArray &cmd, QByteArray *info)
{
    int i = 0;
    while (i < cmd.size()) {
        const char c = char(toupper(uchar(cmd.at(i++))));
        switch (c) {
        case ' ':
            break;
        case 'E': {
            const int n = takeNumber(cmd, &i, 0);
            if (n > 1) return Error;
            m_echo = n == 1;
            break;
        }
        case 'V': {
            const int n = takeNumber(cmd, &i, 0);
            if (n > 1) return Error;
            m_verbose = n == 1;
            break;
        }
        case 'Q': {
            const int n = takeNumber(cmd, &i, 0);
            if (n > 1) return Error;
            m_quiet = n == 1;
            break;
        }
        case 'X': {
            const int n = takeNumber(cmd, &i, 0);
            if (n > 4) return Error;
            m_x = n;
            break;
        }
        case 'L': case 'M': case 'B': case 'N': case 'Y': case 'C': case 'T': case 'P':
            takeNumber(cmd, &i, 0); // speaker, compatibility, tone/pulse default: accepted
            break;
        case 'Z':
            takeNumber(cmd, &i, 0);
            if (m_call)
                hangUp();
            reset();
            break;
        case 'I': {
            const int n = takeNumber(cmd, &i, 0);
            if (n >= int(std::size(kIdentity)))
                return Error;
            *info += eol() + kIdentity[n] + eol();
            break;
        }
        case 'S': {
            const int reg = takeNumber(cmd, &i, m_currentS);
            if (reg > 255) return Error;
            m_currentS = reg;
            if (i < cmd.size() && cmd.at(i) == '=') {
                ++i;
                const int v = takeNumber(cmd, &i, 0);
                if (v > 255) return Error;
                m_s[reg] = v;
            } else if (i < cmd.size() && cmd.at(i) == '?') {
                ++i;
                *info += eol() + QByteArray::number(m_s[reg]).rightJustified(3, '0') + eol();
            }
            break;
        }
        case '=': { // "ATS7" then "=60" sets the current register
            const int v = takeNumber(cmd, &i, 0);
            if (v > 255) return Error;
            m_s[m_currentS] = v;
            break;
        }
        case '?':
            *info += eol() + QByteArray::number(m_s[m_currentS]).rightJustified(3, '0') + eol();
            break;
        case '&': {
            if (i >= cmd.size()) return Error;
            const char what = char(toupper(uchar(cmd.at(i++))));
            const int n = takeNumber(cmd, &i, 0);
            if (!isalpha(uchar(what))) return Error;
            if (what == 'F') {
                if (m_call)
                    hangUp();
                reset();
            }
            Q_UNUSED(n);
            break;
        }
        case '\\': case '%': case '+': case '#': case '*': {
            // Extended commands (AT+FCLASS=0, AT\N3, ...): this modem has
            // only the one data mode, so they are all accepted as they are.
            const int from = i;
            while (i < cmd.size() && cmd.at(i) != ';')
                ++i;
            const QByteArray ext = cmd.mid(from, i - from).toUpper();
            if (i < cmd.size())
                ++i;
            // Callers ask which service classes there are before they dial;
            // a data modem lists class 0.
            if (c == '+' && (ext == "FCLASS=?" || ext == "FCLASS?"))
                *info += eol() + "0" + eol();
            else if (c == '+' && ext.startsWith("FCLASS=") && ext != "FCLASS=0")
                return Error;
            break;
        }
        case 'H': {
            const int n = takeNumber(cmd, &i, 0);
            if (n > 1) return Error;
            if (n == 0 && m_call)
                hangUp();
            break;
        }
        case 'O': {
            takeNumber(cmd, &i, 0);
            if (!m_call)
                return NoCarrier;
            if (!info->isEmpty())
                Q_EMIT output(*info);
            info->clear();
            m_state = State::Online;
            result(Connect, m_speed);
            m_sinceLastByte.start();
            if (!m_heldOutput.isEmpty())
                Q_EMIT output(m_heldOutput);
            m_heldOutput.clear();
            return None;
        }
        case 'A':
            return NoCarrier; // nobody is calling in
        case 'D':
            if (m_call)
                return Error;
            if (!info->isEmpty())
                Q_EMIT output(*info);
            info->clear();
            dial(cmd.mid(i));
            return None;
        default:
            return Error;
        }
    }
    return Ok;
}

void Modem::dial(const QByteArray &dialString)
{
    if (dialString.trimmed().endsWith(';')) { // dial and stay in command state
        result(Ok);
        return;
    }
    m_dialled = digitsOnly(QString::fromLatin1(dialString));
    m_state = State::Dialling;
    const CentreConfig *centre = m_book->find(m_dialled);
    m_recorder->event(0, QStringLiteral("dialling %1 (%2)")
                             .arg(m_dialled, centre ? centre->name : QStringLiteral("nobody")));
    m_dialTimer.start(centre ? centre->answerDelayMs : 300);
}

void Modem::finishDial()
{
    m_state = State::Command;
    const CentreConfig *centre = m_dialled.isEmpty() ? nullptr : m_book->find(m_dialled);
    if (!centre) {
        m_recorder->event(0, QStringLiteral("no carrier from %1").arg(m_dialled));
        result(NoCarrier);
        return;
    }
    switch (centre->behaviour) {
    case Behaviour::Busy:
        m_recorder->event(0, QStringLiteral("%1 is busy").arg(m_dialled));
        result(m_x >= 3 ? Busy : NoCarrier);
        return;
    case Behaviour::NoDialtone:
        m_recorder->event(0, QStringLiteral("no dial tone"));
        result(m_x >= 2 ? NoDialtone : NoCarrier);
        return;
    case Behaviour::NoAnswer:
        m_recorder->event(0, QStringLiteral("%1 does not answer").arg(m_dialled));
        result(m_x >= 3 ? NoAnswer : NoCarrier);
        return;
    default:
        break;
    }
    connectCall(*centre, m_dialled);
}

void Modem::connectCall(const CentreConfig &centre, const QString &number)
{
    m_speed = centre.baud > 0 ? centre.baud : 9600;
    m_call = new Call(centre, number, nextCallId(), m_recorder, this);
    m_recorder->event(m_call->id(), QStringLiteral("connected to %1 (%2, %3, %4 baud)")
                                        .arg(number, centre.name, protocolName(centre.protocol))
                                        .arg(m_speed));
    connect(m_call, &Call::toCaller, this, [this](const QByteArray &bytes) {
        if (m_state == State::Online)
            Q_EMIT output(bytes);
        else if (m_heldOutput.size() < 65536)
            m_heldOutput += bytes;
    });
    connect(m_call, &Call::ended, this, &Modem::callEnded);
    m_state = State::Online;
    m_plusCount = 0;
    m_heldOutput.clear();
    result(Connect, m_speed);
    m_sinceLastByte.start();
    m_call->start();
}

void Modem::onlineBytes(const QByteArray &bytes)
{
    const int guard = guardMs();
    for (char c : bytes) {
        const qint64 quiet = m_sinceLastByte.elapsed();
        m_sinceLastByte.start();
        if (uchar(c) == m_s[2] && m_s[2] <= 127) {
            if (m_plusCount == 0 ? quiet >= guard
                                 : m_plusCount < 3 && m_sinceLastPlus.elapsed() < qMax(guard, 1)) {
                ++m_plusCount;
            } else {
                m_plusCount = 0;
            }
            m_sinceLastPlus.start();
        } else {
            m_plusCount = 0;
        }
        m_escapeTimer.stop();
        if (m_plusCount == 3)
            m_escapeTimer.start(guard);
    }
    // A real modem passes the escape characters on too: it only knows
    // afterwards that they were an escape.
    if (m_call)
        m_call->fromCaller(bytes);
}

void Modem::escapeConfirmed()
{
    m_plusCount = 0;
    if (m_state != State::Online || !m_call)
        return;
    m_state = State::OnlineCommand;
    m_recorder->event(m_call->id(), QStringLiteral("escape to command state"));
    result(Ok);
}

void Modem::callEnded()
{
    Call *call = m_call;
    m_call = nullptr;
    call->deleteLater();
    m_escapeTimer.stop();
    m_heldOutput.clear();
    m_state = State::Command;
    m_line.clear();
    result(NoCarrier);
}

void Modem::hangUp()
{
    Call *call = m_call;
    m_call = nullptr;
    m_escapeTimer.stop();
    m_heldOutput.clear();
    if (call) {
        call->hangUpByCaller();
        call->deleteLater();
    }
    if (m_state != State::Dialling)
        m_state = State::Command;
}

void Modem::portClosed()
{
    m_recorder->event(0, QStringLiteral("port closed by the caller"));
    m_dialTimer.stop();
    if (m_call)
        hangUp();
    m_state = State::Command;
    m_line.clear();
    m_plusCount = 0;
}
