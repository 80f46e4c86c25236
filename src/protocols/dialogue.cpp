#include "protocols/dialogue.h"

#include "protocols/tapblock.h"
#include "store/ansi.h"

namespace {

const QChar kEot = QChar(Tap::EOT);
const QChar kAck = QChar(Tap::ACK);
const QChar kCr = QChar(Tap::CR);
const QChar kNak = QChar(Tap::NAK);
const QChar kEsc = QChar(Tap::ESC);
const QChar kRs = QChar(Tap::RS);

const QString kRejected = QStringLiteral("Message Rejected By Pager Company");
const QString kSent = QStringLiteral("Message Sent Successfully");

QString goAhead() { return QString(kEsc) + QStringLiteral("[p"); }

// The prompt that opens each network dialogue.
QString firstPrompt(ProtocolKind kind)
{
    switch (kind) {
    case ProtocolKind::Orange:
        return QStringLiteral("Send a message");
    case ProtocolKind::Vodafone:
        return QStringLiteral("MOBILE NUMBER");
    case ProtocolKind::Libertel:
        return QStringLiteral("telefoonnummer");
    case ProtocolKind::Tap:
        break;
    }
    return QStringLiteral("ID=");
}

} // namespace

DialogueEngine::DialogueEngine(DialogueHost &host, const QVector<QueueEntry> &sendList,
                               const QVector<ServiceCentre> &centres)
    : m_host(host), m_sendList(sendList), m_centres(centres)
{
}

void DialogueEngine::selectProtocol(const QString &serviceName)
{
    m_protocol = ::selectProtocol(serviceName);
}

QString DialogueEngine::logonLine() const
{
    return QString(kEsc) + QStringLiteral("PG1") + m_password + kCr;
}

QString DialogueEngine::buildTapBlock(const QString &fields)
{
    // The checksum is over the bytes that go down the line, so build the
    // block from the ANSI bytes and hand it back as text.
    return Ansi::toUnicode(Tap::buildBlock(Ansi::fromUnicode(fields)));
}

QString DialogueEngine::tapBlockFor(const QueueEntry &entry)
{
    // Each field is made transparent on its own, so a control character left
    // in it (the yen sign's 3 is ETX, a CR would start another field) cannot
    // end the block or the field early; the CRs between fields stay plain.
    const QByteArray fields = Tap::escapeField(Ansi::fromUnicode(recipientDigits(entry))) + Tap::CR
                              + Tap::escapeField(Ansi::fromUnicode(entry.Message)) + Tap::CR;
    return Ansi::toUnicode(Tap::buildBlock(fields));
}

const QueueEntry *DialogueEngine::head() const
{
    return m_sendList.size() > 1 ? &m_sendList.at(1) : nullptr;
}

void DialogueEngine::waitSecs(int seconds, std::function<void()> then)
{
    // Registered before the host hears of it: a host whose waits end at
    // once (a test, a zero time scale) may call waitElapsed() from inside
    // startWait(). Callers therefore do nothing after waitSecs().
    const quint32 id = ++m_nextWaitId;
    m_waits.push_back({id, std::move(then)});
    m_host.startWait(seconds, id);
}

void DialogueEngine::waitElapsed(quint32 waitId)
{
    for (auto it = m_waits.begin(); it != m_waits.end(); ++it) {
        if (it->id != waitId)
            continue;
        std::function<void()> then = std::move(it->then);
        m_waits.erase(it);
        if (then)
            then();
        return;
    }
    // Not pending: dropped by the end of its call. Nothing to do.
}

void DialogueEngine::callEnded()
{
    m_expected.clear();
    m_buffer.clear();
    m_waits.clear();
    // A call broken off in the middle must not hand its count or a stale
    // "another message follows" to the next call: that would let a message
    // of another centre be typed into this centre's menu.
    m_tapCount = 0;
    m_networkCount = 0;
    m_moreInCall = false;
    m_blockSends = 0;
    m_blockOutstanding = false;
}

void DialogueEngine::endCall()
{
    m_expected.clear();
    m_buffer.clear();
    m_host.hangUp();
}

void DialogueEngine::rejectHead()
{
    if (const QueueEntry *h = head()) {
        m_host.recordStatus(kRejected, *h);
        m_host.removeHead();
    }
}

void DialogueEngine::succeedHead()
{
    if (const QueueEntry *h = head()) {
        m_host.recordStatus(kSent, *h);
        m_host.removeHead();
    }
}

void DialogueEngine::processResponse(const QString &text)
{
    if (m_expected.isEmpty()) {
        if (m_protocol == ProtocolKind::Tap) {
            m_expected = firstPrompt(m_protocol);
            m_host.setReplySupervision(true);
        } else {
            m_host.setCrPrompting(false);
            m_host.setReplySupervision(true);
            m_expected = firstPrompt(m_protocol);
        }
    }

    // TAP answers each piece on its own; the menu dialogues collect text so
    // that a prompt split over pieces is still found.
    if (m_protocol == ProtocolKind::Tap)
        m_buffer = text;
    else
        m_buffer += text;

    // Every check sees the buffer as the previous one left it, so a check
    // that ends the call leaves nothing for the later ones.
    if (m_buffer.contains(kEot))
        endCall();

    if (m_buffer.contains(QString(kNak) + kCr)) {
        if (m_expected == QString(kAck)) {
            if (!m_blockOutstanding) {
                // No block waits for its answer (a repeated NAK during the
                // pause before the next block): nothing to send again, and
                // the next message, not yet sent, is not refused for it.
                checksFromPassword();
                return;
            }
            // NAK means the block arrived damaged (line noise, a bad
            // checksum), not that the centre refuses the page: send it again
            // in this call, and give up only when the third copy fails too.
            if (m_blockSends < kMaxBlockSends) {
                resendTapBlock();
                checksFromPassword();
                return;
            }
            m_blockOutstanding = false;
            rejectHead();
            if (m_moreInCall) {
                waitSecs(2, [this] {
                    sendTapBlock();
                    checksFromPassword();
                });
            } else {
                m_host.showStatus(kRejected + QStringLiteral("  "));
                waitSecs(2, [this] {
                    m_expected = QString(kEot);
                    m_host.sendText(QString(kEot) + kCr);
                    checksFromPassword();
                });
            }
            return;
        }
        // The logon was refused: try again, as often as the centre lets us
        // before the reply supervision gives up.
        m_host.showStatus(QStringLiteral("Failed - Logging On Again  "));
        const QString line = logonLine();
        m_host.sendLogon(line, kLogonPasswordStart, m_password.size());
    }
    checksFromPassword();
}

void DialogueEngine::checksFromPassword()
{
    if (m_buffer.contains(u"BAD PASSWORD")) {
        m_host.showStatus(QStringLiteral("Unrecognised Password  "));
        endCall();
    }
    if (m_buffer.toUpper().contains(u"PASSWORD INVALID")) {
        m_host.showStatus(QStringLiteral("Invalid Password  "));
        endCall();
    }
    const QString lower = m_buffer.toLower();
    if (lower.contains(u"sorry") || lower.contains(u"unavailable") || lower.contains(u"invalid")
        || m_buffer.toUpper().contains(u"ERROR")) {
        rejectHead();
        endCall();
        // Shown after the hang-up's own texts, so it stays on the status
        // line until the send run moves on.
        m_host.showStatus(kRejected + QStringLiteral("  "));
    }
    if (m_buffer.toUpper().contains(u"GOODBYE"))
        endCall();
    if (m_buffer.contains(kRs)) {
        rejectHead();
        endCall();
    }
    if (!m_expected.isEmpty() && m_buffer.contains(m_expected))
        answerPrompt();
}

void DialogueEngine::answerPrompt()
{
    if (m_protocol == ProtocolKind::Tap)
        answerTap();
    else
        answerNetwork();
}

void DialogueEngine::answerTap()
{
    if (m_expected == u"ID=") {
        m_host.setCrPrompting(false);
        m_host.showStatus(QStringLiteral("Logging On  "));
        const QString line = logonLine();
        m_host.sendLogon(line, kLogonPasswordStart, m_password.size());
        m_expected = goAhead();
        // Nothing follows the pause; it only lets the centre settle.
        waitSecs(1, nullptr);
    } else if (m_expected == goAhead()) {
        m_expected = QString(kAck);
        sendTapBlock();
    } else if (m_expected == QString(kAck)) {
        // Only the answer to a block that is out counts: a repeated ACK
        // during the pause before the next block must not mark that next
        // message, not yet sent, as delivered.
        if (!m_blockOutstanding)
            return;
        m_blockOutstanding = false;
        succeedHead();
        if (m_moreInCall) {
            waitSecs(2, [this] { sendTapBlock(); });
        } else {
            m_host.showStatus(kSent + QStringLiteral("  "));
            waitSecs(2, [this] {
                m_expected = QString(kEot);
                m_host.sendText(QString(kEot) + kCr);
            });
        }
    } else {
        m_host.showStatus(QStringLiteral("Unknown Error In Receiving  "));
    }
}

void DialogueEngine::sendTapBlock()
{
    const QueueEntry *h = head();
    if (!h) {
        // Nothing left to send (the list was emptied under the call).
        endCall();
        return;
    }
    const QueueEntry entry = *h;
    if (entry.MessageId == m_lastSentId) {
        ++m_sendAttempts;
    } else {
        m_lastSentId = entry.MessageId;
        m_sendAttempts = 0;
    }
    if (m_sendAttempts > m_maxDial - 1) {
        // The message leaves with a record, like one that ran out of dial
        // attempts, so the outbox accounts for every message that left.
        m_host.showStatus(QStringLiteral("Message # ") + QString::number(entry.MessageId)
                          + QStringLiteral(" Aborted - Maximum Dial Attempts Exceeded  "));
        m_host.recordStatus(QStringLiteral("Aborted - Maximum Dial Attempts Exceeded"), entry);
        m_host.removeHead();
        m_sendAttempts = 0;
        endCall();
        return;
    }
    m_moreInCall = false;
    m_blockSends = 1;
    m_host.showStatus((m_sendAttempts == 0 ? QStringLiteral("Sending Message #")
                                           : QStringLiteral("Failed - Re-Sending Message #"))
                      + QString::number(entry.MessageId) + QStringLiteral("  "));
    decideMoreInCall(m_tapCount);
    m_host.showHead(entry);
    m_blockOutstanding = true;
    m_host.sendText(tapBlockFor(entry));
}

void DialogueEngine::resendTapBlock()
{
    const QueueEntry *h = head();
    if (!h) {
        endCall();
        return;
    }
    // The same block once more. MoreInCall and the messages-in-call count
    // were settled when it first went out, and a copy sent because of line
    // noise is no new send attempt toward the dial limit.
    ++m_blockSends;
    m_host.showStatus(QStringLiteral("Failed - Re-Sending Message #") + QString::number(h->MessageId)
                      + QStringLiteral("  "));
    m_blockOutstanding = true;
    m_host.sendText(tapBlockFor(*h));
}

void DialogueEngine::decideMoreInCall(int &count)
{
    if (m_sendList.size() <= 2)
        return;
    const QueueEntry &h = m_sendList.at(1);
    const bool known = h.ServiceIndex >= 0 && h.ServiceIndex < m_centres.size();
    // A head whose centre is gone goes alone, as with MaxMessages "1".
    const int maxMessages = known ? decimalValue(m_centres.at(h.ServiceIndex).MaxMessages) : 1;
    if (qint64(maxMessages) - 1 > count) {
        if (m_sendList.at(2).ServiceIndex == h.ServiceIndex
            && m_centres.at(h.ServiceIndex).ProviderMultiMessage == 1) {
            m_moreInCall = true;
            ++count;
        }
    } else {
        m_moreInCall = false;
        count = 0;
    }
}

void DialogueEngine::answerNetwork()
{
    const bool orange = m_protocol == ProtocolKind::Orange;
    const bool libertel = m_protocol == ProtocolKind::Libertel;
    const QString numberPrompt = orange ? QStringLiteral("Pager number")
                                 : libertel ? QStringLiteral("telefoonnummer")
                                            : QStringLiteral("MOBILE NUMBER");
    const QString textPrompt = orange ? QStringLiteral("to send")
                               : libertel ? QStringLiteral("bericht")
                                          : QStringLiteral("TELENOTE");
    const QString accepted = orange ? QStringLiteral("accepted")
                             : libertel ? QStringLiteral("geaccepteerd")
                                        : QStringLiteral("ACCEPTED");

    // The next prompt is awaited from before each pause: the buffer still
    // holds the prompt just answered, and a piece arriving during the pause
    // (the rest of the prompt line, say) must not answer it a second time.
    if (orange && m_expected == u"Send a message") {
        m_expected = numberPrompt;
        waitSecs(2, [this] { m_host.sendText(QStringLiteral("s")); });
    } else if (m_expected == numberPrompt) {
        const QueueEntry *h = head();
        if (!h) {
            endCall();
            return;
        }
        decideMoreInCall(m_networkCount);
        m_host.showHead(*h);
        m_host.showStatus(QStringLiteral("Sending Mobile Number  "));
        m_expected = textPrompt;
        waitSecs(2, [this] {
            if (const QueueEntry *h = head())
                m_host.sendText(recipientDigits(*h) + kCr);
        });
    } else if (m_expected == textPrompt) {
        m_expected = accepted;
        const auto sendMessage = [this] {
            if (const QueueEntry *h = head())
                m_host.sendText(h->Message + kCr);
        };
        if (orange) {
            m_host.showStatus(QStringLiteral("Sending Message Text  "));
            waitSecs(2, sendMessage);
        } else {
            waitSecs(1, [this, sendMessage] {
                m_host.showStatus(QStringLiteral("Sending Message Text  "));
                sendMessage();
            });
        }
    } else if (m_expected == accepted) {
        succeedHead();
        if (m_moreInCall) {
            m_buffer.clear();
            m_moreInCall = false;
            m_expected = numberPrompt;
            if (orange)
                waitSecs(3, [this] { m_host.sendText(QStringLiteral("s")); });
            else
                waitSecs(2, nullptr); // the centre prompts again by itself
        } else {
            m_expected.clear();
            m_buffer.clear();
            m_host.sendText(QString(kCr));
            m_host.hangUp();
        }
    } else {
        m_host.showStatus(QStringLiteral("Unknown Error In Receiving  "));
    }
}
