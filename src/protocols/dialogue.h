#pragma once
// The dialogue engine: every received piece of text of a call goes through
// processResponse(). It speaks TAP or one of the three network menu
// dialogues and acts only through DialogueHost, so a whole call can be played
// byte by byte in a unit test with no window and no event loop.
//
// Waits are continuations: startWait(n) asks the host to call waitElapsed()
// n seconds later; callEnded() (from HangUp) drops a pending continuation so
// nothing of one call leaks into the next.
#include "protocols/protocol.h"
#include "store/records.h"

#include <QString>
#include <QVector>

#include <functional>

class DialogueHost
{
public:
    virtual ~DialogueHost() = default;
    virtual void sendText(const QString &text) = 0;  // SendText
    virtual void hangUp() = 0;                       // HangUp; calls DialogueEngine::callEnded()
    virtual void recordStatus(const QString &status, const QueueEntry &head) = 0; // WriteOutboxRecord
    virtual void removeHead() = 0;                   // AdvanceSendList
    virtual void showStatus(const QString &text) = 0;
    virtual void showHead(const QueueEntry &head) = 0; // compose panel
    virtual void startWait(int seconds) = 0;         // then DialogueEngine::waitElapsed()
    virtual void setCrPrompting(bool on) = 0;        // timSendCR
    virtual void setReplySupervision(bool on) = 0;   // timResponse
};

class DialogueEngine
{
public:
    DialogueEngine(DialogueHost &host, const QVector<QueueEntry> &sendList,
                   const QVector<ServiceCentre> &centres);

    void selectProtocol(const QString &serviceName);
    ProtocolKind protocol() const { return m_protocol; }
    void setPassword(const QString &password) { m_password = password; }
    void setMaxDial(int maxDial) { m_maxDial = maxDial; }

    void processResponse(const QString &text); // ProcessResponse
    void waitElapsed();
    void callEnded(); // empties ExpectedReply and ReplyBuffer, drops a pending wait

    // The logon line ESC "PG1" + password + CR, and where the password sits
    // in it (so that mirrors can mask it).
    QString logonLine() const;

    const QString &expectedReply() const { return m_expected; }
    const QString &replyBuffer() const { return m_buffer; }
    bool moreInCall() const { return m_moreInCall; }
    bool waiting() const { return bool(m_pending); }

private:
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
    std::function<void()> m_pending;
};
