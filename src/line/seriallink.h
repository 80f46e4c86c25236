#pragma once
// SerialLink: the program side of the byte stream to a service centre.
// OpenCommPort opens the serial library on the connected call's data device;
// the library's notification (CommEventCallback) only stores its code and
// arms timCommEvent, whose tick reads up to 1000 bytes into ReceiveBuffer,
// mirrors them into the debug panes and hands the text to the dialogue
// engine once. SendText is the one way anything is transmitted; it mirrors
// what was sent (with a logon password masked) and restarts the
// no-response count.
//
// The window supplies the pieces that are its own through hooks: the status
// line, ProcessResponse, the CallUp flag, the reply counter and what to do
// with the carriage-return timer when the link opens.
#include "platform/serial/smsc.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class DebugPanes;
class QTimer;
class TAPISubs;

class SerialLink : public QObject
{
    Q_OBJECT
public:
    // timCommEvent is the main window's timer (1 ms, disabled); when null,
    // the link owns one named "timCommEvent".
    SerialLink(DebugPanes *panes, TAPISubs *tapi, QTimer *timCommEvent = nullptr,
               QObject *parent = nullptr);
    ~SerialLink() override;

    // --- hooks (all optional) ---
    std::function<void(const QString &)> showStatus;       // txtInfo
    std::function<void(const QString &)> processResponse;  // ProcessResponse
    std::function<bool()> callUp;                          // read CallUp
    std::function<void(bool)> setCallUp;                   // write CallUp
    std::function<void()> resetResponseSeconds;            // ResponseSeconds = 0
    // After a successful open, before CallUp is set: enable timSendCR for
    // TAP, disable it for the network dialogues.
    std::function<void()> linkOpened;

    void OpenCommPort();
    void CloseCommPort();
    // At shut-down: close whether or not a link is open, ignore the result.
    void closeAtShutdown();
    void CommEventCallback(qint32 code);
    // The timCommEvent handler.
    void timCommEvent_Timer();
    void SendText(const QString &text);

    QTimer *timer() const { return m_timCommEvent; }
    qint32 portHandle() const { return m_portHandle; }
    qint32 lastEventCode() const { return m_lastEventCode; }
    Smsc::Port &port() { return m_port; }

    static constexpr int kReceiveBufferSize = 1000;
    QByteArray ReceiveBuffer; // kReceiveBufferSize bytes

private:
    void status(const QString &text);

    DebugPanes *m_panes;
    TAPISubs *m_tapi;
    QTimer *m_timCommEvent;
    Smsc::Port m_port;
    qint32 m_portHandle = 0;
    qint32 m_lastEventCode = 0;
};
