#include "platform/telephony/hayes.h"

namespace Hayes {

Result classify(const QByteArray &raw)
{
    const QByteArray line = raw.trimmed().toUpper();
    if (line.isEmpty())
        return Result::None;
    bool numeric = false;
    const int n = line.toInt(&numeric);
    if (numeric) {
        switch (n) {
        case 0: return Result::Ok;
        case 1: case 5: return Result::Connect;
        case 2: return Result::Ring;
        case 3: return Result::NoCarrier;
        case 4: return Result::Error;
        case 6: return Result::NoDialtone;
        case 7: return Result::Busy;
        case 8: return Result::NoAnswer;
        default:
            // 9 and up are the speed-specific CONNECT codes.
            return n >= 9 && n < 256 ? Result::Connect : Result::None;
        }
    }
    if (line == "OK")
        return Result::Ok;
    if (line == "CONNECT" || line.startsWith("CONNECT "))
        return Result::Connect;
    if (line == "RING")
        return Result::Ring;
    if (line == "NO CARRIER")
        return Result::NoCarrier;
    if (line == "ERROR")
        return Result::Error;
    if (line == "NO DIALTONE" || line == "NO DIAL TONE")
        return Result::NoDialtone;
    if (line == "BUSY")
        return Result::Busy;
    if (line == "NO ANSWER")
        return Result::NoAnswer;
    return Result::None;
}

int connectSpeed(const QByteArray &raw)
{
    const QByteArray line = raw.trimmed().toUpper();
    bool numeric = false;
    const int n = line.toInt(&numeric);
    if (numeric) {
        // The speed-specific numeric codes of the common command set.
        switch (n) {
        case 5: return 1200;
        case 10: return 2400;
        case 11: return 4800;
        case 12: return 9600;
        case 13: return 7200;
        case 14: return 12000;
        case 15: return 14400;
        case 16: return 19200;
        case 17: return 38400;
        default: return 0;
        }
    }
    if (!line.startsWith("CONNECT "))
        return 0;
    // "CONNECT 2400", "CONNECT 2400/ARQ", "CONNECT 28800 V42bis"
    QByteArray digits;
    for (char c : line.mid(8).trimmed()) {
        if (c < '0' || c > '9')
            break;
        digits += c;
    }
    const int bps = digits.toInt();
    return bps >= 50 && bps <= 10000000 ? bps : 0;
}

bool LineSplitter::next(QByteArray *line)
{
    int end = -1;
    for (int i = 0; i < m_raw.size(); ++i)
        if (m_raw[i] == '\r' || m_raw[i] == '\n') {
            end = i;
            break;
        }
    if (end < 0)
        return false;
    *line = m_raw.left(end);
    int skip = end + 1;
    if (skip < m_raw.size() && m_raw[end] == '\r' && m_raw[skip] == '\n')
        ++skip;
    m_raw.remove(0, skip);
    return true;
}

QByteArray LineSplitter::takeRest()
{
    QByteArray rest = m_raw;
    m_raw.clear();
    return rest;
}

void Dialer::start(const QStringList &commands, const QString &dialCommand, int callTimeoutMs)
{
    m_commands = commands;
    m_next = 0;
    m_dial = dialCommand;
    m_callTimeoutMs = callTimeoutMs;
    m_splitter.clear();
    m_connectSpeed = 0;
    m_phase = Phase::Init;
    nextCommand();
}

QString Dialer::pendingCommand() const
{
    // Only a phase that waits for the modem's answer has a command pending.
    // The escape guard is a silence of our own: its timer elapsing is no
    // sign of a silent modem.
    switch (m_phase) {
    case Phase::Init:
        return m_next > 0 ? m_commands.value(m_next - 1) : QString();
    case Phase::Settle:
        return QString(); // answered; the pause is ours
    case Phase::Dialing:
        return m_dial;
    case Phase::Escape:
        return QStringLiteral("+++");
    case Phase::HangUp:
        return QStringLiteral("ATH0");
    default:
        return QString();
    }
}

void Dialer::sendCommand(const QString &cmd)
{
    // Whatever came before this command is no answer to it.
    m_splitter.clear();
    m_host.send(cmd.toLatin1() + '\r');
}

void Dialer::nextCommand()
{
    if (m_next < m_commands.size()) {
        sendCommand(m_commands.at(m_next++));
        m_host.startTimer(m_next <= 2 ? kFirstCommandMs : kCommandMs);
        return;
    }
    m_phase = Phase::Dialing;
    sendCommand(m_dial);
    m_host.dialling();
    m_host.startTimer(m_callTimeoutMs);
}

void Dialer::fail(Ended why)
{
    m_host.stopTimer();
    m_phase = Phase::Disconnected;
    m_host.disconnected(why);
}

void Dialer::hangUpCommand()
{
    m_phase = Phase::HangUp;
    sendCommand(QStringLiteral("ATH0"));
    m_host.startTimer(kHangUpMs);
}

void Dialer::finish()
{
    m_host.stopTimer();
    m_phase = Phase::Done;
    m_host.hungUp();
}

void Dialer::drop()
{
    switch (m_phase) {
    case Phase::Connected:
        m_splitter.clear();
        m_phase = Phase::EscapeGuard;
        m_host.startTimer(kGuardMs);
        break;
    case Phase::Dialing:
        // Any character stops a dial in progress.
        m_host.send("\r");
        hangUpCommand();
        break;
    case Phase::Init:
    case Phase::Settle:
    case Phase::Disconnected:
        hangUpCommand();
        break;
    case Phase::Idle:
        finish();
        break;
    default:
        break; // already ending
    }
}

void Dialer::deviceLost()
{
    switch (m_phase) {
    case Phase::EscapeGuard:
    case Phase::Escape:
    case Phase::HangUp:
        finish(); // it was ending anyway
        break;
    case Phase::Done:
    case Phase::Disconnected:
        break;
    default:
        fail(Ended::DeviceLost);
        break;
    }
}

void Dialer::carrierLost()
{
    if (m_phase == Phase::Connected)
        fail(Ended::CarrierLost);
}

void Dialer::timerElapsed()
{
    switch (m_phase) {
    case Phase::Init:
        fail(Ended::Silent);
        break;
    case Phase::Settle:
        m_phase = Phase::Init;
        nextCommand();
        break;
    case Phase::Dialing:
        fail(Ended::NoAnswer);
        break;
    case Phase::EscapeGuard:
        m_phase = Phase::Escape;
        m_host.send("+++");
        m_host.startTimer(kEscapeAnswerMs);
        break;
    case Phase::Escape:
        hangUpCommand(); // no OK to the escape: hang up anyway
        break;
    case Phase::HangUp:
        finish();
        break;
    default:
        break;
    }
}

void Dialer::onLine(Result r, const QByteArray &line)
{
    switch (m_phase) {
    case Phase::Init:
        if (r == Result::Ok) {
            m_phase = Phase::Settle;
            m_host.startTimer(kSettleMs);
        } else if (r == Result::Error) {
            fail(Ended::Error);
        }
        break;
    case Phase::Dialing:
        switch (r) {
        case Result::Connect:
            m_host.stopTimer();
            m_connectSpeed = Hayes::connectSpeed(line);
            m_phase = Phase::Connected;
            m_host.connected(m_splitter.takeRest());
            break;
        case Result::Busy: fail(Ended::Busy); break;
        case Result::NoAnswer: fail(Ended::NoAnswer); break;
        case Result::NoDialtone: fail(Ended::NoDialtone); break;
        case Result::NoCarrier: fail(Ended::NoCarrier); break;
        case Result::Error: fail(Ended::Error); break;
        default: break;
        }
        break;
    case Phase::Connected:
        // A modem that loses the carrier says so and drops back to command mode.
        if (r == Result::NoCarrier)
            fail(Ended::CarrierLost);
        break;
    case Phase::EscapeGuard:
        // The modem lost the carrier (the centre hung up) and is back in
        // command state already: an escape would go unanswered.
        if (r == Result::NoCarrier)
            hangUpCommand();
        break;
    case Phase::Escape:
        if (r == Result::Ok || r == Result::NoCarrier) {
            m_host.stopTimer();
            hangUpCommand();
        }
        break;
    case Phase::HangUp:
        if (r == Result::Ok || r == Result::NoCarrier || r == Result::Error)
            finish();
        break;
    default:
        break;
    }
}

void Dialer::feed(const QByteArray &bytes)
{
    if (m_phase == Phase::Idle || m_phase == Phase::Done)
        return;
    if (m_phase == Phase::Settle && !bytes.isEmpty())
        m_host.startTimer(kSettleMs); // not quiet yet
    m_splitter.feed(bytes);
    QByteArray line;
    while (m_phase != Phase::Connected && m_phase != Phase::Done && m_splitter.next(&line))
        onLine(classify(line), line);
    if (m_phase != Phase::Connected)
        return;
    // Online the bytes are the conversation, which is not ours; only a line
    // that is exactly NO CARRIER matters. Keep a short unfinished line (a
    // NO CARRIER split over two reads), never the conversation itself.
    // Numeric codes are not looked for here: a centre's "3" is not a modem's.
    while (m_phase == Phase::Connected && m_splitter.next(&line))
        if (line.trimmed().toUpper() == "NO CARRIER")
            onLine(Result::NoCarrier, line);
    if (m_phase == Phase::Connected) {
        const QByteArray rest = m_splitter.takeRest();
        if (rest.size() <= 16)
            m_splitter.feed(rest);
    }
}

} // namespace Hayes
