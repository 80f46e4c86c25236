#pragma once
// The dialogue engine: every received piece of text of a call goes through
// processResponse(). It speaks TAP or one of the three network menu
// dialogues and acts only through DialogueHost, so a whole call can be played
// byte by byte in a unit test with no window and no event loop.
//
// How a call flows. The send run picks the dialogue from the head's service
// name (selectProtocol) and hands over the centre's password when it dials.
// Once the link is up the host feeds each received piece to processResponse.
// The first piece of a call starts the dialogue: ExpectedReply becomes the
// first prompt ("ID=" for TAP, the network's own prompt otherwise) and reply
// supervision is switched on. Each piece then passes the common checks in a
// fixed order (EOT, NAK, the password complaints, the refusal words,
// GOODBYE, RS) and finally the prompt check, which answers the prompt the
// dialogue is waiting for:
//
//   TAP:      "ID=" -> logon line; ESC "[p" -> the head as one checksummed
//             block; ACK -> the head is recorded as sent and leaves the
//             SendList, then either the next block or EOT CR; NAK -> the
//             block arrived damaged and goes again, three copies in all
//             before the message is recorded as rejected.
//   networks: number prompt -> the recipient's digits; text prompt -> the
//             message; acceptance -> recorded, next entry or CR and hang-up.
//
// TAP looks only at the latest piece; the network dialogues accumulate
// everything received since the buffer was last emptied, so a prompt split
// over pieces is still seen. Whether the next SendList entry goes in the same
// call (MoreInCall) is decided per message from the centre's MaxMessages and
// ProviderMultiMessage and a messages-in-call count that starts at 0 with
// each call.
//
// Waits are continuations: the engine calls startWait(seconds, id) and keeps
// what follows; the host calls waitElapsed(id) when the time is up. Text that
// arrives meanwhile is processed at once, as it would be by a wait that keeps
// dispatching events. callEnded() (from HangUp) drops every pending
// continuation, so nothing of one call (a late EOT, a block for the next
// head) leaks into the next; an id that is no longer pending is ignored.
#include "protocols/protocol.h"
#include "store/records.h"

#include <QString>
#include <QVector>

#include <functional>
#include <vector>

class DialogueHost
{
public:
    virtual ~DialogueHost() = default;
    virtual void sendText(const QString &text) = 0;  // SendText
    // The logon line; the password is line.mid(passwordStart, passwordLength),
    // so that a mirror of the line can mask it.
    virtual void sendLogon(const QString &line, int passwordStart, int passwordLength)
    {
        Q_UNUSED(passwordStart);
        Q_UNUSED(passwordLength);
        sendText(line);
    }
    virtual void hangUp() = 0;                       // HangUp; calls DialogueEngine::callEnded()
    virtual void recordStatus(const QString &status, const QueueEntry &head) = 0; // WriteOutboxRecord
    virtual void removeHead() = 0;                   // AdvanceSendList
    virtual void showStatus(const QString &text) = 0;
    virtual void showHead(const QueueEntry &head) = 0; // compose panel
    // Call DialogueEngine::waitElapsed(waitId) once, `seconds` later. Several
    // waits can be running at once.
    virtual void startWait(int seconds, quint32 waitId) = 0;
    virtual void setCrPrompting(bool on) = 0;        // timSendCR
    virtual void setReplySupervision(bool on) = 0;   // timResponse
};

class DialogueEngine
{
public:
    // sendList: element 0 is a sentinel, element 1 the head. Both tables are
    // read only; the host changes them (removeHead) between calls into here.
    DialogueEngine(DialogueHost &host, const QVector<QueueEntry> &sendList,
                   const QVector<ServiceCentre> &centres);

    void selectProtocol(const QString &serviceName);
    ProtocolKind protocol() const { return m_protocol; }
    void setPassword(const QString &password) { m_password = password; }
    void setMaxDial(int maxDial) { m_maxDial = maxDial; }

    void processResponse(const QString &text); // ProcessResponse
    void waitElapsed(quint32 waitId);
    // Empties ExpectedReply and ReplyBuffer, drops pending waits and starts
    // the next call afresh (messages-in-call counts, MoreInCall).
    void callEnded();

    // ESC "PG1" + password + CR.
    QString logonLine() const;
    static constexpr int kLogonPasswordStart = 4;
    // STX + fields + ETX + three checksum characters + CR (BuildTapBlock).
    static QString buildTapBlock(const QString &fields);
    // The block for a message: pager ID and text, each field made
    // transparent (control characters as SUB + character + 64).
    static QString tapBlockFor(const QueueEntry &entry);

    const QString &expectedReply() const { return m_expected; }
    const QString &replyBuffer() const { return m_buffer; }
    bool moreInCall() const { return m_moreInCall; }
    bool waiting() const { return !m_waits.empty(); }

private:
    struct PendingWait {
        quint32 id;
        std::function<void()> then;
    };

    void checksFromPassword(); // the centre's answers that end a call, then the awaited prompt
    void answerPrompt();
    void answerTap();
    void answerNetwork();
    void sendTapBlock();
    void resendTapBlock();
    void decideMoreInCall(int &count);
    void rejectHead();
    void succeedHead();
    void endCall();
    void waitSecs(int seconds, std::function<void()> then);
    const QueueEntry *head() const;

    DialogueHost &m_host;
    const QVector<QueueEntry> &m_sendList;
    const QVector<ServiceCentre> &m_centres;
    ProtocolKind m_protocol = ProtocolKind::Tap;
    QString m_password;
    int m_maxDial = 3;
    QString m_expected;
    QString m_buffer;
    bool m_moreInCall = false;
    int m_tapCount = 0;
    int m_networkCount = 0;
    qint32 m_lastSentId = -1;
    int m_sendAttempts = 0;
    // Copies of the current block sent in this call; a NAK asks for another
    // until kMaxBlockSends have gone out.
    int m_blockSends = 0;
    static constexpr int kMaxBlockSends = 3;
    // A block went out and its ACK or NAK has not come yet.
    bool m_blockOutstanding = false;
    std::vector<PendingWait> m_waits;
    quint32 m_nextWaitId = 0;
};
