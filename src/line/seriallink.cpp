/*
 * Carries bytes between the program and a connected call's data device. OpenCommPort asks the line
 * library for the call's handle and opens the port on it. Each port notification only stores its
 * code and starts timCommEvent, whose tick reads the waiting bytes, mirrors them and hands them to
 * the processResponse hook as text converted from ANSI. SendText converts text the other way,
 * transmits it, mirrors it with any logon password starred and resets the reply count through its
 * hook.
 */
#include "line/seriallink.h"

#include "diagnostics/debugpanes.h"
#include "line/tapisubs.h"
#include "platform/serial/smsc.h"
#include "store/ansi.h"

#include <QCoreApplication>
#include <QTimer>

SerialLink::SerialLink(DebugPanes *panes, TAPISubs *tapi, QTimer *timCommEvent, QObject *parent)
    : QObject(parent), ReceiveBuffer(kReceiveBufferSize, '\0'), m_panes(panes), m_tapi(tapi),
      m_timCommEvent(timCommEvent),
      // The handle is the line library's: it knows the data device behind it.
      m_port([tapi](qint32 handle) { return tapi ? tapi->lines().dataDevice(handle) : nullptr; })
{
    // A timer the link owns starts at 1 ms, so a notification is read on the next pass of the
    // event loop; a supplied timer keeps whatever interval its owner gave it.
    if (!m_timCommEvent) {
        m_timCommEvent = new QTimer(this);
        m_timCommEvent->setObjectName(QStringLiteral("timCommEvent"));
        m_timCommEvent->setInterval(1);
    }
    connect(m_timCommEvent, &QTimer::timeout, this, &SerialLink::timCommEvent_Timer);
}

SerialLink::~SerialLink() = default;

void SerialLink::status(const QString &text)
{
    if (showStatus)
        showStatus(text);
}

void SerialLink::OpenCommPort()
{
    m_portHandle = m_tapi ? m_tapi->GetCommHandle() : 0;
    const qint32 r = m_port.OpenCommunicationsPort(m_portHandle,
                                                  [this](qint32 code) { CommEventCallback(code); });
    // A nonzero result means the port opened. linkOpened runs before CallUp is set, so the
    // carriage-return timer is already set up when the call counts as up.
    if (r != 0) {
        if (m_panes)
            m_panes->AppendTapiLog(QStringLiteral("Comm Port Open"));
        if (linkOpened)
            linkOpened();
        if (setCallUp)
            setCallUp(true);
    } else if (m_panes) {
        m_panes->AppendTapiLog(QStringLiteral("Failed to Open Comm Port"));
    }
}

void SerialLink::CloseCommPort()
{
    // Lets pending events, such as a due timCommEvent tick, run before the port is closed.
    QCoreApplication::processEvents();
    const qint32 r = m_port.CloseCommunicationsPort();
    if (m_panes)
        m_panes->AppendTapiLog(r != 0 ? QStringLiteral("Comm Port Closed")
                                      : QStringLiteral("Failed to Close Comm Port"));
}

void SerialLink::closeAtShutdown()
{
    m_port.CloseCommunicationsPort();
}

void SerialLink::CommEventCallback(qint32 code)
{
    // Only the last code is kept, so several notifications that arrive before the tick give a
    // single read.
    m_lastEventCode = code;
    m_timCommEvent->start();
}

void SerialLink::timCommEvent_Timer()
{
    m_timCommEvent->stop();
    // The interval is 10 s while the tick runs, and every exit puts it back to 1 ms through
    // done(), so the next notification is again read 1 ms after it arrives.
    m_timCommEvent->setInterval(10000);
    auto done = [this] { m_timCommEvent->setInterval(1); };
    if (!(callUp && callUp())) {
        done();
        return;
    }
    if (m_lastEventCode != Smsc::kEventReceived) {
        status(QStringLiteral("Unknown Comm Port Error  "));
        done();
        return;
    }
    QByteArray received;
    const qint32 n = m_port.GetRxCharacters(ReceiveBuffer.data());
    // A read of zero bytes is reported, but processResponse still runs, with empty text.
    if (n == 0) {
        status(QStringLiteral("Error Receiving  "));
    } else if (n < 0 || n > kReceiveBufferSize) {
        // A count the buffer cannot hold: nothing read in this tick is used.
        status(QStringLiteral("9 Comm Error Subscript out of range"));
        done();
        return;
    } else {
        received = ReceiveBuffer.left(n);
        if (m_panes)
            m_panes->mirrorReceived(received);
    }
    if (processResponse)
        processResponse(Ansi::toUnicode(received));
    if (m_panes && m_panes->fromServer().size() > 1000)
        m_panes->trimConversation();
    done();
}

void SerialLink::SendText(const QString &text)
{
    const QByteArray bytes = Ansi::fromUnicode(text);
    // Its result is not looked at: a line that fails shows up as a missing
    // reply, which the response supervision handles.
    m_port.TxCharacters(bytes.constData(), qint32(bytes.size()));
    if (m_panes) {
        // The logon line, ESC "PG1" + password + CR, is shown with the
        // password starred: the debug panes are saved to reports and shown
        // on screen.
        static const QString logon = QStringLiteral("\x1bPG1");
        // Example: "\x1bPG1abc\r" has 8 characters and the prefix has 4, so len is 4 less 1 for
        // the CR, which is 3, and the starred span is "abc", starting at 4.
        if (text.startsWith(logon) && text.size() > logon.size()) {
            int len = int(text.size() - logon.size());
            if (text.endsWith(u'\r'))
                --len;
            m_panes->mirrorSent(text, int(logon.size()), len);
        } else {
            m_panes->mirrorSent(text);
        }
    }
    if (resetResponseSeconds)
        resetResponseSeconds();
    status(QStringLiteral("Waiting for acknowledgement  "));
}
