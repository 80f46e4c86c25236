#pragma once
// The three diagnostic panes: the numbered TAPI log and the two conversation
// panes, which are kept the same length so that a byte sent and the reply to
// it line up. Held here, outside any window, so the record is kept whether
// or not the debug window is ever shown.
#include <QObject>
#include <QString>

class DebugPanes : public QObject
{
    Q_OBJECT
public:
    explicit DebugPanes(QObject *parent = nullptr);

    const QString &tapiLog() const { return m_tapi; }
    const QString &toServer() const { return m_to; }
    const QString &fromServer() const { return m_from; }

    // AppendTapiLog: trims a pane over 5000 characters, then appends
    // "NNN: text\r\n" with the line counter (at least three digits).
    void AppendTapiLog(const QString &text);
    // Received bytes: control characters as "<n>", padding "." on the other pane.
    void mirrorReceived(const QByteArray &bytes);
    // Sent text: unchanged, padding "." on the other pane. maskFrom/maskLen
    // replace that many characters with "*" (the logon password).
    void mirrorSent(const QString &text, int maskFrom = -1, int maskLen = 0);
    // The 1000/200 trim after a receive tick.
    void trimConversation();
    void clearConversation();
    void setTapiLog(const QString &text); // the window's edits, if any

    int lineCounter() const { return m_counter; }

Q_SIGNALS:
    void changed();

private:
    QString m_tapi, m_to, m_from;
    int m_counter = 0;
};
