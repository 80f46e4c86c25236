// The modem side of a call: result-code lines and the dialer. The input is a
// script of events (bytes from the modem, the timer, a lost device or
// carrier, a drop). Properties: the line splitter hands back every byte it
// was given; the dialer only ever sends its own commands, reports each step
// of the call at most once and in order, and says nothing after "hung up".
#include "fuzz_check.h"

#include "platform/telephony/hayes.h"

#include <QStringList>

namespace {

class Host : public Hayes::Dialer::Host
{
public:
    QList<QByteArray> sent;
    int dialled = 0, connects = 0, disconnects = 0, hungUpCount = 0;
    bool timerRunning = false;

    void send(const QByteArray &bytes) override
    {
        FUZZ_CHECK(hungUpCount == 0);
        sent << bytes;
    }
    void startTimer(int ms) override
    {
        FUZZ_CHECK(ms > 0);
        timerRunning = true;
    }
    void stopTimer() override { timerRunning = false; }
    void dialling() override
    {
        FUZZ_CHECK(dialled == 0 && connects == 0 && disconnects == 0);
        ++dialled;
    }
    void connected(const QByteArray &) override
    {
        FUZZ_CHECK(dialled == 1 && connects == 0 && disconnects == 0 && hungUpCount == 0);
        ++connects;
    }
    void disconnected(Hayes::Dialer::Ended why) override
    {
        FUZZ_CHECK(why != Hayes::Dialer::Ended::None);
        FUZZ_CHECK(disconnects == 0 && hungUpCount == 0);
        ++disconnects;
    }
    void hungUp() override
    {
        FUZZ_CHECK(hungUpCount == 0);
        ++hungUpCount;
    }
};

void splitterKeepsEveryByte(const QByteArray &bytes)
{
    Hayes::LineSplitter s;
    // Fed in pieces of varying size, as reads deliver them.
    for (qsizetype i = 0; i < bytes.size(); i += 1 + (i % 7))
        s.feed(bytes.mid(i, 1 + (i % 7)));
    QByteArray rebuilt;
    QByteArray line;
    qsizetype pos = 0;
    while (s.next(&line)) {
        FUZZ_CHECK(!line.contains('\r') && !line.contains('\n'));
        FUZZ_CHECK(bytes.mid(pos, line.size()) == line);
        pos += line.size();
        // One CR or LF ends the line; a CR LF pair is taken whole.
        FUZZ_CHECK(pos < bytes.size() && (bytes.at(pos) == '\r' || bytes.at(pos) == '\n'));
        if (bytes.at(pos) == '\r' && pos + 1 < bytes.size() && bytes.at(pos + 1) == '\n')
            pos += 2;
        else
            pos += 1;
        Hayes::classify(line);
    }
    FUZZ_CHECK(s.takeRest() == bytes.mid(pos));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    splitterKeepsEveryByte(in.all());

    const QStringList commands{QStringLiteral("ATZ"), QStringLiteral("ATE0V1"),
                               QStringLiteral("AT&C1")};
    const QString dial = QStringLiteral("ATDT5550100");
    Host host;
    Hayes::Dialer d(host);
    d.start(commands, dial, 60000);
    int steps = 0;
    while (!in.atEnd() && ++steps < 500) {
        switch (in.byte() % 6) {
        case 0:
        case 1: {
            const int n = in.byte() % 48;
            QByteArray bytes;
            for (int i = 0; i < n && !in.atEnd(); ++i)
                bytes += char(in.byte());
            d.feed(bytes);
            break;
        }
        case 2:
            d.timerElapsed();
            break;
        case 3:
            d.deviceLost();
            break;
        case 4:
            d.carrierLost();
            break;
        default:
            d.drop();
            break;
        }
    }
    // Only our own commands go to the modem, each whole, in order.
    int nextCommand = 0;
    for (const QByteArray &s : qAsConst(host.sent)) {
        if (s == "+++" || s == "\r" || s == "ATH0\r" || s == dial.toLatin1() + '\r')
            continue;
        FUZZ_CHECK(nextCommand < commands.size());
        FUZZ_CHECK(s == commands.at(nextCommand).toLatin1() + '\r');
        ++nextCommand;
    }
    FUZZ_CHECK(d.isDone() == (host.hungUpCount == 1));
    return 0;
}
