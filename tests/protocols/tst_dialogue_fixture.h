#pragma once
// A fake dialogue host that writes every action into a log, and a small
// script language to play a call against the engine without an event loop:
//
//   "recv <text>"  a received piece (control characters as <CR>, <ESC>, ...)
//   "elapse"       the oldest wait still running on the host's side ends
//   "hangup"       HangUp from outside the dialogue (user, time-outs)
//   "drop"         the send run removes the head between calls
//   "maxDial <n>"  the dial-attempt limit
//   "call <i>"     a new call to centre i: protocol and password chosen
//
// The log ends with "left <ids>", the MessageIds still in the SendList.
#include "protocols/dialogue.h"

#include <QRegularExpression>
#include <QStringList>
#include <QtTest>

#include <deque>

namespace DialogueFixture {

inline const char *const kNames[32] = {
    nullptr, nullptr, "STX", "ETX", "EOT", nullptr, "ACK", nullptr, nullptr, nullptr,
    "LF",    nullptr, nullptr, "CR", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, "NAK",   nullptr, nullptr, nullptr, nullptr, nullptr, "ESC", nullptr, nullptr,
    "RS",    nullptr};

inline QString readable(const QString &text)
{
    QString out;
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (u < 32)
            out += QStringLiteral("<%1>").arg(kNames[u] ? QString::fromLatin1(kNames[u])
                                                       : QString::number(u));
        else
            out += c;
    }
    return out;
}

inline QString decode(const QString &script)
{
    QString out;
    static const QRegularExpression token(QStringLiteral("<([A-Z]+|[0-9]+)>"));
    int pos = 0;
    auto it = token.globalMatch(script);
    while (it.hasNext()) {
        const auto m = it.next();
        out += script.mid(pos, m.capturedStart() - pos);
        bool numeric = false;
        int code = m.captured(1).toInt(&numeric);
        if (!numeric) {
            code = -1;
            for (int i = 0; i < 32; ++i)
                if (kNames[i] && m.captured(1) == QLatin1String(kNames[i]))
                    code = i;
        }
        if (code < 0)
            out += m.captured(0);
        else
            out += QChar(code);
        pos = m.capturedEnd();
    }
    return out + script.mid(pos);
}

inline ServiceCentre centre(const QString &name, const QString &password,
                            const QString &maxMessages, int multiMessage)
{
    ServiceCentre c;
    c.ProviderName = name;
    c.Password = password;
    c.MaxMessages = maxMessages;
    c.ProviderMultiMessage = multiMessage;
    return c;
}

// Centres every test can address by index.
inline QVector<ServiceCentre> centres()
{
    return {
        centre(QStringLiteral("Metro Paging"), QStringLiteral("secret"), QStringLiteral("3"), 1),
        centre(QStringLiteral("County Pagers"), QString(), QStringLiteral("1"), 0),
        centre(QStringLiteral("Orange UK"), QStringLiteral("x"), QStringLiteral("5"), 1),
        centre(QStringLiteral("Vodafone"), QString(), QStringLiteral("1"), 0),
        centre(QStringLiteral("Libertel NL"), QString(), QStringLiteral("1"), 0),
        centre(QStringLiteral("Vodafone Multi"), QString(), QStringLiteral("2"), 1),
    };
}

// "id|centre|country|area|number|message"
inline QueueEntry entry(const QString &spec)
{
    const QStringList f = spec.split(u'|');
    QueueEntry e;
    e.MessageId = f.value(0).toInt();
    e.ServiceIndex = f.value(1).toInt();
    e.CountryCode = f.value(2);
    e.AreaCode = f.value(3);
    e.Number = f.value(4);
    e.Message = f.value(5);
    const auto all = centres();
    e.ServiceName = all.value(e.ServiceIndex).ProviderName;
    return e;
}

class Call : public DialogueHost
{
public:
    explicit Call(const QStringList &entries)
    {
        sendList.append(QueueEntry()); // sentinel
        for (const QString &s : entries)
            sendList.append(entry(s));
        if (sendList.size() > 1)
            newCall(sendList.at(1).ServiceIndex);
    }

    QVector<ServiceCentre> table = centres();
    QVector<QueueEntry> sendList;
    DialogueEngine engine{*this, sendList, table};
    QStringList log;
    std::deque<quint32> waits;

    void newCall(int centreIndex)
    {
        engine.selectProtocol(table.at(centreIndex).ProviderName);
        engine.setPassword(table.at(centreIndex).Password);
    }

    QStringList run(const QStringList &script)
    {
        for (const QString &step : script) {
            const QString verb = step.section(u' ', 0, 0);
            const QString arg = step.section(u' ', 1);
            if (verb == u"recv") {
                engine.processResponse(decode(arg));
            } else if (verb == u"elapse") {
                if (waits.empty()) {
                    log << QStringLiteral("(no wait running)");
                    continue;
                }
                const quint32 id = waits.front();
                waits.pop_front();
                engine.waitElapsed(id);
            } else if (verb == u"hangup") {
                engine.callEnded();
            } else if (verb == u"drop") {
                sendList.remove(1);
            } else if (verb == u"maxDial") {
                engine.setMaxDial(arg.toInt());
            } else if (verb == u"call") {
                newCall(arg.toInt());
            } else {
                log << QStringLiteral("(bad script step %1)").arg(step);
            }
        }
        QStringList ids;
        for (int i = 1; i < sendList.size(); ++i)
            ids << QString::number(sendList.at(i).MessageId);
        log << (QStringLiteral("left ") + ids.join(u' ')).trimmed();
        return log;
    }

    void sendText(const QString &text) override { log << QStringLiteral("send ") + readable(text); }
    void sendLogon(const QString &line, int start, int length) override
    {
        log << QStringLiteral("logon ") + readable(line.left(start)) + u'[' + line.mid(start, length) + u']'
                   + readable(line.mid(start + length));
    }
    void hangUp() override
    {
        log << QStringLiteral("hangUp");
        engine.callEnded();
    }
    void recordStatus(const QString &status, const QueueEntry &head) override
    {
        log << QStringLiteral("record %1 #%2").arg(status).arg(head.MessageId);
    }
    void removeHead() override
    {
        log << QStringLiteral("removeHead");
        sendList.remove(1);
    }
    void showStatus(const QString &text) override { log << QStringLiteral("status ") + text; }
    void showHead(const QueueEntry &head) override
    {
        log << QStringLiteral("head #%1").arg(head.MessageId);
    }
    void startWait(int seconds, quint32 waitId) override
    {
        log << QStringLiteral("wait %1").arg(seconds);
        waits.push_back(waitId);
    }
    void setCrPrompting(bool on) override
    {
        log << (on ? QStringLiteral("crTimer on") : QStringLiteral("crTimer off"));
    }
    void setReplySupervision(bool on) override
    {
        log << (on ? QStringLiteral("replyTimer on") : QStringLiteral("replyTimer off"));
    }
};

// Lines compared one by one, so a failure names the first line that differs
// instead of printing two long lists.
inline void compareLogs(const QStringList &actual, const QStringList &expected)
{
    const int n = qMax(actual.size(), expected.size());
    for (int i = 0; i < n; ++i) {
        const QString a = actual.value(i, QStringLiteral("(missing)"));
        const QString e = expected.value(i, QStringLiteral("(missing)"));
        if (a != e) {
            qWarning().noquote() << "whole log:\n  " + actual.join(QStringLiteral("\n  "));
            QCOMPARE(QStringLiteral("%1: %2").arg(i).arg(a), QStringLiteral("%1: %2").arg(i).arg(e));
        }
    }
}

} // namespace DialogueFixture
