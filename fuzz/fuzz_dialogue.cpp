// The dialogue engine, driven by random pieces of received text, elapsed
// waits and hang-ups, for each of the four dialogues, with a fake host.
// Properties:
//  - the centre's password leaves only in the logon line, at the place the
//    engine names for it, never in any other text;
//  - every TAP block is framed and checksummed, with no control character
//    inside a field but SUB (transparency), and the same block goes at most
//    three times in one call;
//  - a message is recorded and removed only while it is the head, with one
//    of the program's own status texts.
#include "fuzz_check.h"

#include "protocols/dialogue.h"
#include "protocols/tapblock.h"
#include "store/ansi.h"

#include <QHash>
#include <deque>

namespace {

const QString kPassword = QStringLiteral("Pw!9zQ");

QVector<ServiceCentre> centres()
{
    QVector<ServiceCentre> out;
    const char *names[] = {"Metro Paging", "Orange UK", "Vodafone", "Libertel NL"};
    for (const char *n : names) {
        ServiceCentre c;
        c.ProviderName = QString::fromLatin1(n);
        c.Password = kPassword;
        c.MaxMessages = QStringLiteral("3");
        c.ProviderMultiMessage = 1;
        out << c;
    }
    return out;
}

class Host : public DialogueHost
{
public:
    QVector<ServiceCentre> table = centres();
    QVector<QueueEntry> sendList;
    DialogueEngine engine{*this, sendList, table};
    std::deque<quint32> waits;
    QHash<QString, int> blocksThisCall;

    void newCall()
    {
        blocksThisCall.clear();
        if (sendList.size() > 1) {
            engine.selectProtocol(table.at(sendList.at(1).ServiceIndex).ProviderName);
            engine.setPassword(kPassword);
        }
    }

    void sendText(const QString &text) override
    {
        FUZZ_CHECK(!text.contains(kPassword));
        if (engine.protocol() != ProtocolKind::Tap)
            return;
        const QByteArray bytes = Ansi::fromUnicode(text);
        if (!bytes.startsWith(Tap::STX))
            return;
        QByteArray fields;
        FUZZ_CHECK(Tap::parseBlock(bytes, &fields));
        // Pager ID CR message CR: the only raw control characters are the
        // two field ends.
        FUZZ_CHECK(fields.count(Tap::CR) == 2 && fields.endsWith(Tap::CR));
        for (char c : fields)
            FUZZ_CHECK(uchar(c) >= 32 || c == Tap::CR || c == Tap::SUB);
        FUZZ_CHECK(++blocksThisCall[text] <= 3);
    }
    void sendLogon(const QString &line, int start, int length) override
    {
        FUZZ_CHECK(line.mid(start, length) == kPassword);
        FUZZ_CHECK(!line.left(start).contains(kPassword) && !line.mid(start + length).contains(kPassword));
    }
    void hangUp() override
    {
        engine.callEnded();
        newCall();
    }
    void recordStatus(const QString &status, const QueueEntry &head) override
    {
        FUZZ_CHECK(sendList.size() > 1 && head == sendList.at(1));
        FUZZ_CHECK(status == QLatin1String("Message Sent Successfully")
                   || status == QLatin1String("Message Rejected By Pager Company")
                   || status == QLatin1String("Aborted - Maximum Dial Attempts Exceeded"));
    }
    void removeHead() override
    {
        FUZZ_CHECK(sendList.size() > 1);
        sendList.remove(1);
    }
    void showStatus(const QString &text) override { FUZZ_CHECK(!text.contains(kPassword)); }
    void showHead(const QueueEntry &head) override { FUZZ_CHECK(sendList.size() > 1 && head == sendList.at(1)); }
    void startWait(int seconds, quint32 waitId) override
    {
        FUZZ_CHECK(seconds >= 1 && seconds <= 3);
        waits.push_back(waitId);
    }
    void setCrPrompting(bool) override {}
    void setReplySupervision(bool) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    Host host;
    host.engine.setMaxDial(1 + in.byte() % 4);
    const int centre = in.byte() % 4;
    const int messages = 1 + in.byte() % 4;
    host.sendList.append(QueueEntry()); // element 0
    for (int i = 1; i <= messages; ++i) {
        QueueEntry e;
        e.MessageId = i;
        // Mostly one centre, sometimes the next one, so calls also change centre.
        e.ServiceIndex = (centre + (in.byte() % 4 == 0 ? 1 : 0)) % 4;
        e.ServiceName = host.table.at(e.ServiceIndex).ProviderName;
        e.CountryCode = QStringLiteral("44");
        e.AreaCode = QStringLiteral("0123");
        e.Number = QString::number(4560 + i);
        // No '!' in a message, so the password can only come from the engine.
        e.Message = Ansi::toUnicode(in.piece('\xFF')).replace(u'!', u'.') + u'#' + QString::number(i);
        host.sendList.append(e);
    }
    host.newCall();
    int steps = 0;
    while (!in.atEnd() && ++steps < 400) {
        const quint8 op = in.byte();
        switch (op % 8) {
        case 0:
        case 1:
        case 2:
        case 3:
            host.engine.processResponse(Ansi::toUnicode(in.piece('\xFE')));
            break;
        case 4:
        case 5:
            if (!host.waits.empty()) {
                const quint32 id = host.waits.front();
                host.waits.pop_front();
                host.engine.waitElapsed(id);
            }
            break;
        case 6:
            host.engine.callEnded(); // the user, or the reply supervision
            host.newCall();
            break;
        default: {
            // A prompt the centres send, so that calls get far.
            static const char *const prompts[] = {
                "ID=\r", "\x1b[p\r", "\x06\r", "\x15\r", "\x04\r", "\x1e\r", "Send a message",
                "Pager number", "to send", "accepted", "MOBILE NUMBER", "TELENOTE", "ACCEPTED",
                "telefoonnummer", "bericht", "geaccepteerd"};
            host.engine.processResponse(QString::fromLatin1(prompts[(op >> 3) % 16]));
            break;
        }
        }
    }
    return 0;
}
