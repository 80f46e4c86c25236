#include "diagnostics/debugpanes.h"

#include "store/ansi.h"

DebugPanes::DebugPanes(QObject *parent)
    : QObject(parent)
{
}

void DebugPanes::AppendTapiLog(const QString &text)
{
    // Keep the oldest and newest lines visible: once the pane passes 5000
    // characters, 2500 are dropped from its middle before each new line.
    if (m_tapi.size() > 5000)
        m_tapi.remove(2499, 2500);
    ++m_counter;
    m_tapi += QStringLiteral("%1: ").arg(m_counter, 3, 10, QLatin1Char('0'));
    m_tapi += text;
    m_tapi += QLatin1String("\r\n");
    Q_EMIT changed();
}

void DebugPanes::mirrorReceived(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    for (const char ch : bytes) {
        const int b = static_cast<unsigned char>(ch);
        // Control characters are spelled out so a CR or an ACK can be seen.
        const QString piece = b < 32 ? QStringLiteral("<%1>").arg(b) : QString(Ansi::fromCode(b));
        m_from += piece;
        m_to += QString(piece.size(), QLatin1Char('.'));
    }
    Q_EMIT changed();
}

void DebugPanes::mirrorSent(const QString &text, int maskFrom, int maskLen)
{
    if (text.isEmpty())
        return;
    QString shown = text;
    // The logon password never reaches the pane (nor a saved report).
    if (maskFrom >= 0 && maskFrom < shown.size() && maskLen > 0) {
        const int n = qMin(maskLen, int(shown.size()) - maskFrom);
        shown.replace(maskFrom, n, QString(n, QLatin1Char('*')));
    }
    m_to += shown;
    m_from += QString(shown.size(), QLatin1Char('.'));
    Q_EMIT changed();
}

void DebugPanes::trimConversation()
{
    // Cut characters 2 to 201 of both panes so they stay in step.
    if (m_from.size() <= 1000)
        return;
    m_from.remove(1, 200);
    m_to.remove(1, 200);
    Q_EMIT changed();
}

void DebugPanes::clearConversation()
{
    if (m_to.isEmpty() && m_from.isEmpty())
        return;
    m_to.clear();
    m_from.clear();
    Q_EMIT changed();
}

void DebugPanes::setTapiLog(const QString &text)
{
    if (text == m_tapi)
        return;
    m_tapi = text;
    Q_EMIT changed();
}
