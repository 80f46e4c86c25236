#include "centre.h"

#include "recorder.h"
#include "tapcheck.h"
#include "protocols/tapblock.h"
#include "store/ansi.h"

#include <QJsonObject>
#include <QRandomGenerator>

using namespace Tap;

namespace {
// Block terminators besides ETX: the end of a block within a message, and
// within a field.
constexpr char ETB = 0x17;
constexpr char US = 0x1F;
}

Centre::Centre(const CentreConfig &cfg, const QString &dialled, int call, Recorder *recorder,
               QObject *parent)
    : QObject(parent), m_cfg(cfg), m_dialled(dialled), m_call(call), m_recorder(recorder)
{
    m_queueTimer.setSingleShot(true);
    connect(&m_queueTimer, &QTimer::timeout, this, &Centre::pump);
    m_dropAfterTimer.setSingleShot(true);
    connect(&m_dropAfterTimer, &QTimer::timeout, this, [this] {
        m_recorder->event(m_call, QStringLiteral("carrier lost at the centre"));
        m_queue.clear();
        m_queue.append({0, {}, true});
        pump();
    });
    connect(&m_noiseTimer, &QTimer::timeout, this, &Centre::sendNoise);
    m_clock.start();
}

void Centre::start()
{
    if (m_cfg.behaviour == Behaviour::DropAfter)
        m_dropAfterTimer.start(m_cfg.dropAfterSeconds * 1000);
    if (m_cfg.behaviour == Behaviour::Noise)
        m_noiseTimer.start(m_cfg.noiseIntervalMs);
    if (m_cfg.behaviour == Behaviour::Silent)
        return;
    if (m_cfg.behaviour == Behaviour::BadPassword || m_cfg.behaviour == Behaviour::PasswordInvalid) {
        // The menu centres ask for no logon: they refuse the caller at once.
        if (m_cfg.protocol != CentreProtocol::Tap) {
            say(m_cfg.behaviour == Behaviour::BadPassword ? QByteArray("\r\nBAD PASSWORD\r\n")
                                                          : QByteArray("\r\nPASSWORD INVALID\r\n"));
            dropLine(m_cfg.hangupDelayMs);
            return;
        }
    }
    connected();
}

void Centre::receive(const QByteArray &bytes)
{
    if (m_ended || m_cfg.behaviour == Behaviour::Silent)
        return;
    received(bytes);
}

void Centre::carrierLost()
{
    m_ended = true;
    m_queue.clear();
    m_queueTimer.stop();
    m_dropAfterTimer.stop();
    m_noiseTimer.stop();
}

void Centre::say(const QByteArray &bytes, int pauseMs)
{
    if (m_ended)
        return;
    const qint64 due = qMax(m_clock.elapsed() + m_cfg.replyDelayMs + pauseMs, m_lastDue);
    m_lastDue = due;
    m_queue.append({due, bytes, false});
    pump();
}

void Centre::sayText(const QString &text, int pauseMs)
{
    say(Ansi::fromUnicode(text), pauseMs);
}

void Centre::dropLine(int pauseMs)
{
    if (m_ended)
        return;
    const qint64 due = qMax(m_clock.elapsed() + pauseMs, m_lastDue);
    m_lastDue = due;
    m_queue.append({due, {}, true});
    pump();
}

void Centre::pump()
{
    while (!m_ended && !m_queue.isEmpty()) {
        const qint64 wait = m_queue.first().due - m_clock.elapsed();
        if (wait > 0) {
            m_queueTimer.start(int(wait));
            return;
        }
        const Item item = m_queue.takeFirst();
        if (item.drop) {
            carrierLost();
            Q_EMIT dropped();
            return;
        }
        Q_EMIT output(item.bytes);
    }
}

void Centre::sendNoise()
{
    // Line noise looks like bytes from the upper half of the code page: it can
    // never spell a word or carry a control byte the caller acts on.
    auto *rng = QRandomGenerator::global();
    QByteArray burst;
    const int n = rng->bounded(3, 9);
    for (int i = 0; i < n; ++i)
        burst += char(rng->bounded(0xA1, 0x100));
    if (!m_ended)
        Q_EMIT output(burst);
}

bool Centre::refuses(const QString &recipient) const
{
    const bool refusing = m_cfg.behaviour == Behaviour::RefuseRs
        || m_cfg.behaviour == Behaviour::RefuseNak || m_cfg.behaviour == Behaviour::RefuseText;
    return refusing && (m_cfg.refuseIds.isEmpty() || m_cfg.refuseIds.contains(recipient));
}

void Centre::recordMessage(const QString &recipient, const QByteArray &text, bool accepted,
                           const QString &reason)
{
    if (accepted)
        ++m_accepted;
    QJsonObject o;
    o.insert(QStringLiteral("time"), Recorder::now());
    o.insert(QStringLiteral("call"), m_call);
    o.insert(QStringLiteral("dialled"), m_dialled);
    o.insert(QStringLiteral("centre"), m_cfg.name);
    o.insert(QStringLiteral("protocol"), protocolName(m_cfg.protocol));
    o.insert(QStringLiteral("recipient"), recipient);
    o.insert(QStringLiteral("text"), Ansi::toUnicode(text));
    o.insert(QStringLiteral("outcome"), accepted ? QStringLiteral("accepted") : QStringLiteral("refused"));
    if (!reason.isEmpty())
        o.insert(QStringLiteral("reason"), reason);
    m_recorder->message(o);
    m_recorder->event(m_call, QStringLiteral("message for %1 %2").arg(recipient, accepted ? QStringLiteral("accepted") : QStringLiteral("refused (") + reason + u')'));
}

namespace {

// TAP transparency undone with the simulator's own code, so that it stays an
// independent check of what the program sends: SUB + character + 64 stands
// for a control character inside a field.
QByteArray fromTransparent(const QByteArray &field)
{
    QByteArray out;
    for (int i = 0; i < field.size(); ++i) {
        if (field.at(i) == '\x1A' && i + 1 < field.size())
            out.append(char(field.at(++i) - 0x40));
        else
            out.append(field.at(i));
    }
    return out;
}

// A paging terminal. It prompts "ID=" for every CR until the caller logs on
// with ESC "PG1" + password + CR, then takes checksummed blocks; a message
// may span several blocks (ETB ends a block within a transaction, US a block
// within a field), the block ending in ETX completes it.
class TapCentre : public Centre
{
public:
    using Centre::Centre;

protected:
    void connected() override {}
    void received(const QByteArray &bytes) override
    {
        m_in += bytes;
        if (m_in.size() > 4096) // a caller that never sends a CR
            m_in = m_in.right(1024);
        while (!hasEnded() && (m_loggedOn ? takeBlockInput() : takeLogonLine())) {
        }
    }

private:
    bool takeLogonLine()
    {
        const int cr = m_in.indexOf(CR);
        if (cr < 0)
            return false;
        const QByteArray line = m_in.left(cr);
        m_in.remove(0, cr + 1);
        if (line.contains(QByteArray() + ESC + EOT)) {
            dropLine();
            return false;
        }
        const int at = line.indexOf(QByteArray() + ESC + "PG1");
        if (at < 0) {
            if (!line.contains(ESC))
                say("ID=\r");
            else
                say(QByteArray() + NAK + CR); // a service we do not offer
            return true;
        }
        logon(line.mid(at + 4));
        return true;
    }

    void logon(const QByteArray &password)
    {
        if (m_cfg.behaviour == Behaviour::BadPassword || m_cfg.behaviour == Behaviour::PasswordInvalid) {
            say(m_cfg.behaviour == Behaviour::BadPassword ? "BAD PASSWORD\r" : "PASSWORD INVALID\r");
            say(QByteArray() + ESC + EOT + CR, m_cfg.hangupDelayMs);
            dropLine();
            return;
        }
        if (m_cfg.checkPassword && password != Ansi::fromUnicode(m_cfg.password)) {
            m_recorder->event(m_call, QStringLiteral("logon refused"));
            if (++m_logonFailures >= m_cfg.maxLogonAttempts) {
                say(QByteArray() + ESC + EOT + CR);
                dropLine();
            } else {
                say(QByteArray() + NAK + CR);
            }
            return;
        }
        m_loggedOn = true;
        say(QByteArray("110 1.8") + CR + ACK + CR + ESC + "[p" + CR);
    }

    bool takeBlockInput()
    {
        // Anything before a block or an end-of-transaction is ignored, as
        // terminals skip stray CRs between blocks.
        int start = 0;
        while (start < m_in.size() && m_in.at(start) != STX && m_in.at(start) != EOT
               && m_in.at(start) != ESC)
            ++start;
        m_in.remove(0, start);
        if (m_in.isEmpty())
            return false;
        const char first = m_in.at(0);
        if (first == EOT) {
            m_in.clear();
            farewell();
            return false;
        }
        if (first == ESC) {
            if (m_in.size() < 2)
                return false;
            if (m_in.at(1) == EOT) {
                m_in.clear();
                farewell();
                return false;
            }
            const int cr = m_in.indexOf(CR);
            if (cr < 0)
                return false;
            m_in.remove(0, cr + 1);
            return true;
        }
        int end = 1;
        while (end < m_in.size() && m_in.at(end) != ETX && m_in.at(end) != ETB && m_in.at(end) != US)
            ++end;
        if (end >= m_in.size()) {
            if (m_in.size() > 1024) { // no block is that long: framing lost
                m_in.clear();
                badBlock();
            }
            return false;
        }
        if (m_in.size() < end + 4)
            return false;
        const bool haveCr = m_in.size() > end + 4 && m_in.at(end + 4) == CR;
        if (!haveCr && m_in.size() == end + 4)
            return false; // the CR is still on its way
        const QByteArray block = m_in.left(end + 1);
        const QByteArray check = m_in.mid(end + 1, 3);
        m_in.remove(0, end + 4 + (haveCr ? 1 : 0));
        if (SimTap::checkCharacters(block) != check) {
            badBlock();
            return true;
        }
        m_badBlocks = 0;
        goodBlock(block.mid(1, block.size() - 2), block.at(block.size() - 1));
        return true;
    }

    void badBlock()
    {
        m_recorder->event(m_call, QStringLiteral("block with a wrong checksum"));
        if (++m_badBlocks >= 3) {
            say(QByteArray("503 Repeated checksum mismatches") + CR + ESC + EOT + CR);
            dropLine();
        } else {
            say(QByteArray() + NAK + CR);
        }
    }

    void goodBlock(const QByteArray &body, char terminator)
    {
        m_partial += body;
        int cr;
        while ((cr = m_partial.indexOf(CR)) >= 0) {
            m_fields << m_partial.left(cr);
            m_partial.remove(0, cr + 1);
        }
        if (terminator != ETX) {
            say(QByteArray() + ACK + CR);
            return;
        }
        if (!m_partial.isEmpty())
            m_fields << m_partial;
        const QString pagerId = m_fields.isEmpty() ? QString() : QString::fromLatin1(fromTransparent(m_fields.at(0)));
        const QByteArray text = m_fields.size() > 1 ? fromTransparent(m_fields.at(1)) : QByteArray();
        m_fields.clear();
        m_partial.clear();

        bool digits = !pagerId.isEmpty();
        for (QChar c : pagerId)
            digits = digits && c >= u'0' && c <= u'9';
        if (!digits) {
            recordMessage(pagerId, text, false, QStringLiteral("pager-id"));
            say(QByteArray("Pager ID not known") + CR + RS + CR);
        } else if (limitReached()) {
            recordMessage(pagerId, text, false, QStringLiteral("limit"));
            say(QByteArray("Page limit for this call reached") + CR + RS + CR);
        } else if (refuses(pagerId)) {
            switch (m_cfg.behaviour) {
            case Behaviour::RefuseRs:
                recordMessage(pagerId, text, false, QStringLiteral("RS"));
                say(QByteArray("Message refused") + CR + RS + CR);
                break;
            case Behaviour::RefuseNak:
                recordMessage(pagerId, text, false, QStringLiteral("NAK"));
                say(QByteArray() + NAK + CR);
                break;
            default:
                recordMessage(pagerId, text, false, QStringLiteral("text"));
                sayText(m_cfg.refusalText + u'\r');
                break;
            }
        } else {
            recordMessage(pagerId, text, true);
            say(QByteArray("211 Page sent") + CR + ACK + CR);
        }
    }

    void farewell()
    {
        say(QByteArray("115 Goodbye") + CR + ESC + EOT + CR);
        dropLine(m_cfg.hangupDelayMs);
    }

    QByteArray m_in;
    QByteArray m_partial;
    QList<QByteArray> m_fields;
    bool m_loggedOn = false;
    int m_logonFailures = 0;
    int m_badBlocks = 0;
};

struct MenuTexts {
    const char *banner;
    const char *menu;         // nullptr: no menu, straight to the number
    const char *numberPrompt;
    const char *textPrompt;
    const char *accepted;
    const char *limit;
    const char *end;
};

// None of these may contain a word a caller takes for a refusal or a
// farewell, nor a later prompt before its turn.
const MenuTexts kOrange = {
    "\r\nOrange Paging Centre\r\n",
    "\r\nMain menu\r\n  S  Send a message\r\n  Q  Quit\r\nChoose an option: ",
    "\r\nPager number: ",
    "\r\nType the message to send and press Enter:\r\n",
    "\r\nMessage accepted for delivery.\r\n",
    "\r\nMessage limit for this call reached.\r\n",
    "\r\nThank you for calling.\r\n",
};
const MenuTexts kVodafone = {
    "\r\nVODAFONE PAGING BUREAU\r\n",
    nullptr,
    "\r\nMOBILE NUMBER: ",
    "\r\nTELENOTE: ",
    "\r\nMESSAGE ACCEPTED\r\n",
    "\r\nMESSAGE LIMIT REACHED\r\n",
    "\r\nSESSION ENDED\r\n",
};
const MenuTexts kLibertel = {
    "\r\nLibertel semafoondienst\r\n",
    nullptr,
    "\r\nVoer het telefoonnummer in: ",
    "\r\nTyp uw bericht: ",
    "\r\nUw bericht is geaccepteerd.\r\n",
    "\r\nMaximum aantal berichten bereikt.\r\n",
    "\r\nVerbinding verbroken. Tot ziens.\r\n",
};

// A network's menu: typed answers end with CR, except the menu choice, which
// is a single key.
class MenuCentre : public Centre
{
public:
    MenuCentre(const MenuTexts &texts, const CentreConfig &cfg, const QString &dialled, int call,
               Recorder *recorder, QObject *parent)
        : Centre(cfg, dialled, call, recorder, parent), m_t(texts)
    {
    }

protected:
    void connected() override
    {
        say(m_t.banner);
        prompt(0);
    }

    void received(const QByteArray &bytes) override
    {
        for (char c : bytes) {
            if (hasEnded())
                return;
            if (m_state == State::Menu) {
                menuKey(c);
                continue;
            }
            if (c == '\n' || c == 0)
                continue;
            if (c == '\b' || c == 0x7F) {
                if (!m_line.isEmpty()) {
                    m_line.chop(1);
                    if (m_cfg.echo)
                        say("\b \b");
                }
                continue;
            }
            if (c != CR) {
                if (m_line.size() < 2000)
                    m_line += c;
                if (m_cfg.echo)
                    say(QByteArray(1, c));
                continue;
            }
            const QByteArray line = m_line;
            m_line.clear();
            if (m_state == State::Number)
                numberEntered(line);
            else
                textEntered(line);
        }
    }

private:
    enum class State { Menu, Number, Text };

    void prompt(int pauseMs)
    {
        if (m_t.menu) {
            m_state = State::Menu;
            say(m_t.menu, pauseMs);
        } else {
            m_state = State::Number;
            say(m_t.numberPrompt, pauseMs);
        }
    }

    void end()
    {
        say(m_t.end);
        dropLine(m_cfg.hangupDelayMs);
    }

    void menuKey(char c)
    {
        if (c == '\n' || c == 0)
            return;
        if (m_cfg.echo && c != CR)
            say(QByteArray(1, c));
        if (c == 's' || c == 'S') {
            m_state = State::Number;
            say(m_t.numberPrompt);
        } else if (c == CR || c == 'q' || c == 'Q') {
            end();
        } else {
            say("\r\nPlease press S or Q: ");
        }
    }

    void numberEntered(const QByteArray &line)
    {
        if (line.trimmed().isEmpty()) {
            if (m_t.menu)
                prompt(0);
            else
                end();
            return;
        }
        m_recipient = digitsOnly(QString::fromLatin1(line));
        if (m_recipient.isEmpty()) {
            say(m_t.numberPrompt);
            return;
        }
        m_state = State::Text;
        say(m_t.textPrompt);
    }

    void textEntered(const QByteArray &text)
    {
        if (limitReached()) {
            recordMessage(m_recipient, text, false, QStringLiteral("limit"));
            say(m_t.limit);
            dropLine(m_cfg.hangupDelayMs);
            return;
        }
        if (refuses(m_recipient)) {
            switch (m_cfg.behaviour) {
            case Behaviour::RefuseRs:
                recordMessage(m_recipient, text, false, QStringLiteral("RS"));
                say(QByteArray() + CR + RS + CR);
                break;
            case Behaviour::RefuseNak:
                recordMessage(m_recipient, text, false, QStringLiteral("NAK"));
                say(QByteArray() + CR + NAK + CR);
                break;
            default:
                recordMessage(m_recipient, text, false, QStringLiteral("text"));
                sayText(QStringLiteral("\r\n") + m_cfg.refusalText + QStringLiteral("\r\n"));
                break;
            }
        } else {
            recordMessage(m_recipient, text, true);
            say(m_t.accepted);
        }
        // Prompted again after a pause, so the next prompt never arrives
        // glued to the acknowledgement.
        prompt(m_cfg.repromptDelayMs);
    }

    const MenuTexts &m_t;
    State m_state = State::Number;
    QByteArray m_line;
    QString m_recipient;
};

} // namespace

Centre *Centre::create(const CentreConfig &cfg, const QString &dialled, int call,
                       Recorder *recorder, QObject *parent)
{
    switch (cfg.protocol) {
    case CentreProtocol::Orange:
        return new MenuCentre(kOrange, cfg, dialled, call, recorder, parent);
    case CentreProtocol::Vodafone:
        return new MenuCentre(kVodafone, cfg, dialled, call, recorder, parent);
    case CentreProtocol::Libertel:
        return new MenuCentre(kLibertel, cfg, dialled, call, recorder, parent);
    case CentreProtocol::Tap:
        break;
    }
    return new TapCentre(cfg, dialled, call, recorder, parent);
}
