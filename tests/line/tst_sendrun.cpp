// The send run driven through a fake host, with no window and no event
// loop: timers are flags the test "fires", waits are stored continuations.
#include "line/sendrun.h"

#include <QtTest>

#include <functional>

using Timer = SendRunHost::Timer;

// Implements each SendRunHost call by logging it to ops, statuses, records or questions and
// answering from scripted fields, so a test can drive SendRun one step at a time and inspect what
// it asked of the host. Timers are only flags in timers, and schedule stores the callback with its
// delay. Nothing runs until the test calls tick(), a SendRun tick method or runScheduled().
class FakeHost : public SendRunHost
{
public:
    QueueTable queue;
    QVector<ServiceCentre> centres;
    bool callUp = false;
    // Declared after queue, centres and callUp, because members are constructed in declaration
    // order and run is handed references to those three.
    SendRun run{*this, queue, centres, callUp};

    // Scripted telephony
    int devices = 2;
    bool openOk = true, configOk = true, translateOk = true;
    QVector<int> makeCallResults; // consumed in order; 0 once exhausted
    bool answer = true;           // askYesNo: Yes
    // The answer of the no-response prompt. The default 1 keeps the call up in noResponsePrompt.
    std::function<int(int)> prompt = [](int) { return 1; };

    // What happened
    QStringList statuses;
    QStringList ops;
    QVector<QPair<QString, qint32>> records;
    QStringList questions;
    // A timer that was never set reads as false through value().
    QMap<Timer, bool> timers;
    // scheduled and scheduledMs grow together, one delay per callback, in call order.
    QVector<std::function<void()>> scheduled;
    QVector<int> scheduledMs;
    // The last shown status, which statusText() returns so SendRun can read back what it showed.
    QString status;

    int lineDeviceCount() const override { return devices; }
    bool openLine(int device) override
    {
        ops << QStringLiteral("openLine %1").arg(device);
        return openOk;
    }
    void closeLine() override { ops << "closeLine"; }
    bool applyDeviceConfig(int, const QByteArray &) override
    {
        ops << "applyDeviceConfig";
        return configOk;
    }
    bool translateAddress(int, const QString &canonical, QString *dialable) override
    {
        // The dialable string is the canonical one unchanged, so makeCall entries show the
        // canonical address, for example "makeCall +44 (870) 765".
        ops << "translate " + canonical;
        *dialable = canonical;
        return translateOk;
    }
    int makeCall(const QString &dialable) override
    {
        ops << "makeCall " + dialable;
        // Results are consumed in order; once the list is used up, every dial returns 0.
        return makeCallResults.isEmpty() ? 0 : makeCallResults.takeFirst();
    }
    void dropCall() override { ops << "dropCall"; }
    void restartTapi() override { ops << "restartTapi"; }
    void closeCommPort() override { ops << "closeCommPort"; }
    void prepareDialogue(const QString &name, const QString &password) override
    {
        ops << "prepareDialogue " + name + "/" + password;
    }
    void dialogueCallEnded() override { ops << "callEnded"; }
    void sendText(const QString &text) override { ops << "send " + text; }
    // Delegates to the real queue, so the send list is built by QueueTable itself.
    bool prepareSendList() override { return queue.MoveQueueToSendList(centres).started; }
    void recordStatus(const QString &s, const QueueEntry &e) override
    {
        // Keeps only the status text and the message id of each record.
        records.append({s, e.MessageId});
    }
    void queueReplaced() override { ops << "queueReplaced"; }
    void showStatus(const QString &text) override
    {
        status = text;
        statuses << text;
    }
    QString statusText() const override { return status; }
    void showHead(const QueueEntry &) override {}
    void resetComposePanel() override {}
    void setCallingState(bool calling) override { ops << (calling ? "calling" : "idle"); }
    void disableStopIcon() override {}
    bool askYesNo(const QString &q) override
    {
        questions << q;
        return answer;
    }
    int showNoResponsePrompt(int timeout) override
    {
        ops << QStringLiteral("prompt %1").arg(timeout);
        return prompt(timeout);
    }
    void closeNoResponsePrompt() override { ops << "closePrompt"; }
    void setTimer(Timer t, bool on) override { timers[t] = on; }
    void schedule(int ms, std::function<void()> fn) override
    {
        scheduledMs << ms;
        scheduled << std::move(fn);
    }

    // --- test helpers ---
    void addCentre(const QString &name, const QString &device)
    {
        // Fixed fields give the canonical address +44 (870) 765; only the name and modem position
        // vary between centres.
        ServiceCentre c;
        c.ProviderName = name;
        c.Password = "pw";
        c.TapiDevice = device;
        c.CountryCode = "44";
        c.AreaCode = "870";
        c.Number = "765";
        c.MaxMessages = "1";
        centres << c;
    }
    qint32 queueMessage(const QString &centre)
    {
        QueueEntry e;
        e.Number = "5550100";
        e.Message = "hello";
        e.ServiceName = centre;
        // Returns the id that the queue assigns, which records and statuses later refer to.
        return queue.add(e);
    }
    // One tick of timSendMessages; it must have been armed.
    void tick()
    {
        // A failing QVERIFY returns from tick() only; the failure is recorded, but the calling
        // test runs on past it.
        QVERIFY2(timers.value(Timer::SendMessages), "timSendMessages is not armed");
        run.sendMessagesTick();
    }
    void runScheduled()
    {
        // The list is copied and cleared first, so callbacks that schedule again are kept for the
        // next call instead of running in this one.
        auto pending = scheduled;
        scheduled.clear();
        for (auto &fn : pending)
            fn();
    }
    // filter matches substrings with case, so count("prompt") counts the "prompt N" lines but not
    // "closePrompt".
    int count(const QString &op) const { return ops.filter(op).size(); }
    void clearLogs()
    {
        // Leaves records, questions, timers and scheduled callbacks as they are.
        statuses.clear();
        ops.clear();
    }
};

// True when each wanted string appears in seen after the previous match, with other entries
// allowed between; for example, seen a,x,b matches wanted a,b but not b,a.
static bool inOrder(const QStringList &seen, const QStringList &wanted)
{
    int at = 0;
    for (const QString &w : wanted) {
        at = seen.indexOf(w, at);
        if (at < 0)
            return false;
        ++at;
    }
    return true;
}

class TestSendRun : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A head that cannot be dialled is redialled on the following steps and
    // given up after MaxDial dials; the run then goes on with the next head.
    void dialAttempts_data()
    {
        QTest::addColumn<int>("maxDial");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("makeCalls");
        // makeCalls is the expected number of dials: a configuration or translation failure stops
        // each attempt before makeCall.
        QTest::newRow("make call fails, MaxDial 3") << 3 << "makeCall" << 3;
        QTest::newRow("make call fails, MaxDial 1") << 1 << "makeCall" << 1;
        QTest::newRow("configuration fails") << 3 << "config" << 0;
        QTest::newRow("translation fails") << 3 << "translate" << 0;
    }
    void dialAttempts()
    {
        QFETCH(int, maxDial);
        QFETCH(QString, failure);
        QFETCH(int, makeCalls);

        FakeHost h;
        h.addCentre("Alpha", "0");
        h.addCentre("Beta", "1");
        const qint32 first = h.queueMessage("Alpha");
        h.queueMessage("Beta");
        h.run.setMaxDial(maxDial);
        h.configOk = failure != "config";
        h.translateOk = failure != "translate";
        // Four failures, more than the largest MaxDial used in the rows.
        if (failure == "makeCall")
            h.makeCallResults = {-1, -1, -1, -1};
        // Armed by hand because tick() requires the send timer to be on.
        h.timers[Timer::SendMessages] = true;

        for (int dial = 0; dial < maxDial; ++dial) {
            h.tick();
            QVERIFY(!h.run.sendRunActive()); // hung up and re-armed: never stands still
            QVERIFY(h.timers.value(Timer::SendMessages));
            QVERIFY(h.records.isEmpty());
        }
        QCOMPARE(h.count("makeCall"), makeCalls);
        if (failure != "makeCall")
            QCOMPARE(h.count("closeLine"), maxDial); // nothing else would close it

        // Dial n from 2 on adds its number. For example, MaxDial 3 gives "Dialing", "Failed -
        // Dialing Again 2", "Failed - Dialing Again 3", then the abort line with the first head's
        // id.
        QStringList expected{"Dialing  "};
        for (int n = 2; n <= maxDial; ++n)
            expected << QStringLiteral("Failed - Dialing Again  %1").arg(n);
        expected << QStringLiteral("Message #%1 Aborted - Maximum Dial Attempts Exceeded  ").arg(first);
        h.tick(); // the step after the last dial gives the head up
        QVERIFY2(inOrder(h.statuses, expected), qPrintable(h.statuses.join('|')));
        QCOMPARE(h.statuses.filter("Failed - Dialing Again").size(), maxDial - 1);
        QCOMPARE(h.records.size(), 1);
        QCOMPARE(h.records.at(0).first, QStringLiteral("Aborted - Maximum Dial Attempts Exceeded"));
        QCOMPARE(h.records.at(0).second, first);
        // The send list still holds two entries once the first head is given up.
        QCOMPARE(h.queue.sendList.size(), 2);

        h.clearLogs();
        h.tick(); // the next head starts from its first dial
        QCOMPARE(h.statuses.filter("Failed").size(), 0);
        QVERIFY(h.statuses.contains("Dialing  "));
        // value(0) yields an empty string if nothing was opened; "openLine 1" shows that Beta's
        // head is the one being dialled.
        QCOMPARE(h.ops.filter("openLine").value(0), QStringLiteral("openLine 1"));
    }

    // A line that will not open, and a centre whose modem position names no
    // line device: the head ends with its record, TAPI is restarted, and
    // the next head is dialled on the next step.
    void unusableLine_data()
    {
        QTest::addColumn<QString>("tapiDevice");
        QTest::addColumn<bool>("openOk");
        QTest::addColumn<bool>("opened");
        // opened tells whether openLine is reached. Only a plain index below lineDeviceCount (2
        // here) is tried, so "", "modem", "1x", "-1" and "2" are rejected before opening.
        QTest::newRow("line will not open") << "0" << false << true;
        QTest::newRow("empty modem position") << "" << true << false;
        QTest::newRow("not a number") << "modem" << true << false;
        QTest::newRow("digits then text") << "1x" << true << false;
        QTest::newRow("negative") << "-1" << true << false;
        QTest::newRow("out of range") << "2" << true << false;
    }
    void unusableLine()
    {
        QFETCH(QString, tapiDevice);
        QFETCH(bool, openOk);
        QFETCH(bool, opened);

        FakeHost h;
        h.addCentre("Alpha", tapiDevice);
        h.addCentre("Beta", "1");
        const qint32 first = h.queueMessage("Alpha");
        h.queueMessage("Beta");
        h.openOk = openOk;
        h.timers[Timer::SendMessages] = true;

        h.tick();
        QCOMPARE(h.count("openLine"), opened ? 1 : 0);
        QCOMPARE(h.count("makeCall"), 0);
        QCOMPARE(h.count("restartTapi"), 1);
        QCOMPARE(h.records.size(), 1);
        QCOMPARE(h.records.at(0),
                 qMakePair(QStringLiteral("Aborted - Unable to Open Line, Re-Starting Tapi"), first));
        // The retry status is shown even though the head is aborted at once.
        QVERIFY(h.statuses.contains("Unable to Open Line - Retrying  "));

        h.openOk = true;
        h.clearLogs();
        h.tick();
        QCOMPARE(h.ops.filter("openLine"), QStringList{"openLine 1"});
        QCOMPARE(h.count("makeCall"), 1);
        // A successful dial arms the safety timer.
        QVERIFY(h.timers.value(Timer::Safety));
    }

    void canonicalAddress_data()
    {
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("expected");
        // Built from the centre's country, area and number. An empty country drops the whole
        // prefix, but an empty area keeps its empty brackets.
        QTest::newRow("full") << "44" << "870" << "+44 (870) 765";
        QTest::newRow("no country code: number alone") << "" << "870" << "765";
        QTest::newRow("no area code") << "44" << "" << "+44 () 765";
    }
    void canonicalAddress()
    {
        QFETCH(QString, country);
        QFETCH(QString, area);
        QFETCH(QString, expected);
        FakeHost h;
        h.addCentre("Alpha", "0");
        h.centres[0].CountryCode = country;
        h.centres[0].AreaCode = area;
        h.queueMessage("Alpha");
        h.timers[Timer::SendMessages] = true;
        h.tick();
        QCOMPARE(h.ops.filter("makeCall"), QStringList{"makeCall " + expected});
    }

    // A busy line is tried again every 10 seconds without counting as a
    // dial; hanging up meanwhile does not re-arm the run.
    void busyLineRetries()
    {
        FakeHost h;
        h.addCentre("Alpha", "0");
        h.queueMessage("Alpha");
        // Two busy results, then a successful dial.
        h.makeCallResults = {1, 1, 0};
        h.timers[Timer::SendMessages] = true;
        h.tick();
        QCOMPARE(h.status, QStringLiteral("Line In Use  "));
        QVERIFY(h.run.lineInUseRetry());
        // The busy retry goes through schedule() with a 10000 ms delay, not through the send
        // timer, and the safety timer stays off.
        QCOMPARE(h.scheduledMs, QVector<int>{10000});
        QVERIFY(!h.timers.value(Timer::Safety));

        h.run.HangUp(); // e.g. a stray disconnected state
        QVERIFY(!h.timers.value(Timer::SendMessages));
        // The run stays active because the busy wait is still pending.
        QVERIFY(h.run.sendRunActive());

        // The first callback meets a busy line again and schedules another; the second dials
        // successfully, giving three makeCall entries in all.
        h.runScheduled();
        h.runScheduled();
        QCOMPARE(h.count("makeCall"), 3);
        QCOMPARE(h.count("applyDeviceConfig"), 3); // back to the configuration step
        QCOMPARE(h.count("openLine"), 1);
        // Busy results are not counted toward MaxDial.
        QCOMPARE(h.run.dialAttempts(), 0);
        QVERIFY(!h.run.lineInUseRetry());
        QVERIFY(h.timers.value(Timer::Safety));
    }

    // The stop command ends the busy-line wait: the wait does not dial
    // again, and the next step gives the head up as stopped by the user.
    void stopEndsBusyWait()
    {
        FakeHost h;
        h.addCentre("Alpha", "0");
        const qint32 id = h.queueMessage("Alpha");
        h.makeCallResults = {1, 1, 1};
        h.timers[Timer::SendMessages] = true;
        h.tick();
        // Stopping during the busy wait clears the retry and arms the send timer again, so the
        // next tick handles the head, not the wait.
        h.run.stopCommand();
        QVERIFY(!h.run.lineInUseRetry());
        QVERIFY(h.timers.value(Timer::SendMessages));
        // The stored retry still runs, but it does not dial.
        h.runScheduled();
        QCOMPARE(h.count("makeCall"), 1);

        h.tick();
        QCOMPARE(h.records, (QVector<QPair<QString, qint32>>{{"Aborted - User Pressed Stop", id}}));
        QCOMPARE(h.count("makeCall"), 1);
        // The aborted head leaves the send list, so the following tick finds nothing more to send.
        QVERIFY(h.queue.sendListEmpty());
        h.tick();
        QCOMPARE(h.status, QStringLiteral("There are no more messages in the queue  "));
    }

    void stopWithOneMessage()
    {
        FakeHost h;
        h.addCentre("Alpha", "0");
        const qint32 id = h.queueMessage("Alpha");
        h.timers[Timer::SendMessages] = true;
        h.tick();
        // Marks the call as connected, so stopping has to drop it.
        h.run.CallUp = true; // connected
        h.run.stopCommand();
        QCOMPARE(h.count("dropCall"), 1);
        // With a single message no question is asked, and the abort record is written on the next
        // tick, not by stopCommand itself.
        QVERIFY(h.questions.isEmpty());
        QVERIFY(h.records.isEmpty());
        h.tick();
        QCOMPARE(h.records, (QVector<QPair<QString, qint32>>{{"Aborted - User Pressed Stop", id}}));
        QCOMPARE(h.statuses.filter("Aborted").value(0),
                 QStringLiteral("Message #%1 Aborted - User Pressed Stop  ").arg(id));
        h.tick();
        QCOMPARE(h.status, QStringLiteral("There are no more messages in the queue  "));
    }

    void stopWithThreeMessages_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("Yes: back to the queue") << true;
        QTest::newRow("No: the run goes on") << false;
    }
    void stopWithThreeMessages()
    {
        QFETCH(bool, answer);
        FakeHost h;
        h.addCentre("Alpha", "0");
        const qint32 a = h.queueMessage("Alpha");
        const qint32 b = h.queueMessage("Alpha");
        const qint32 c = h.queueMessage("Alpha");
        h.answer = answer;
        h.timers[Timer::SendMessages] = true;
        h.tick();
        h.run.CallUp = true;
        h.run.stopCommand();
        QCOMPARE(h.questions,
                 QStringList{"Do you want to abort sending the remaining messages in the buffer "
                             "and save them back to the Message Queue?"});
        if (answer) {
            QCOMPARE(h.records, (QVector<QPair<QString, qint32>>{{"Aborted - User Pressed Stop", a}}));
            QCOMPARE(h.queue.count(), 2);
            QCOMPARE(h.queue.queue.at(1).MessageId, b);
            QCOMPARE(h.queue.queue.at(2).MessageId, c);
            QVERIFY(h.queue.sendListEmpty());
            // Yes puts b and c back and shows the queue count instead of a dialling status.
            QCOMPARE(h.status, QStringLiteral("2 Messages in Queue"));
            QCOMPARE(h.count("queueReplaced"), 1);
            QVERIFY(!h.timers.value(Timer::SendMessages));
            QVERIFY(!h.run.sendRunActive());
        } else {
            QVERIFY(h.records.isEmpty());
            QVERIFY(h.timers.value(Timer::SendMessages));
            h.tick();
            QCOMPARE(h.records, (QVector<QPair<QString, qint32>>{{"Aborted - User Pressed Stop", a}}));
            h.clearLogs();
            h.tick(); // the stop request is spent: the next head is dialled
            QVERIFY(h.statuses.contains("Dialing  "));
            QCOMPARE(h.queue.head()->MessageId, b);
        }
    }

    // The third safety tick of a call times it out; the head keeps its
    // place. Ticks of an earlier call are not carried into the next one.
    void safetyTimeOut_data()
    {
        QTest::addColumn<bool>("headLeft");
        QTest::newRow("head in the send list") << true;
        QTest::newRow("send list empty") << false;
    }
    void safetyTimeOut()
    {
        QFETCH(bool, headLeft);
        FakeHost h;
        h.addCentre("Alpha", "0");
        const qint32 id = h.queueMessage("Alpha");
        h.timers[Timer::SendMessages] = true;
        h.tick();
        QVERIFY(h.timers.value(Timer::Safety));
        // Emptying the send list first checks that no record is written for a head that is already
        // gone.
        if (!headLeft)
            h.queue.AdvanceSendList();
        // Two ticks change nothing. The third drops the call, shows "Timed Out", arms the send
        // timer again and stops the safety timer.
        h.run.safetyTick();
        h.run.safetyTick();
        QVERIFY(h.records.isEmpty());
        QCOMPARE(h.count("dropCall"), 0);
        h.run.safetyTick();
        QCOMPARE(h.count("dropCall"), 1);
        QVERIFY(h.statuses.contains("Timed Out  "));
        QVERIFY(h.timers.value(Timer::SendMessages));
        QVERIFY(!h.timers.value(Timer::Safety));
        if (headLeft) {
            QCOMPARE(h.records,
                     (QVector<QPair<QString, qint32>>{{"Message Sending Timed Out", id}}));
            // The timed-out head stays at the front, to be sent again.
            QCOMPARE(h.queue.head()->MessageId, id);
        } else {
            QVERIFY(h.records.isEmpty());
        }
    }
    void safetyCountRestartsWithEachCall()
    {
        FakeHost h;
        h.addCentre("Alpha", "0");
        h.queueMessage("Alpha");
        h.timers[Timer::SendMessages] = true;
        h.tick();
        h.run.safetyTick();
        h.run.safetyTick();
        // After HangUp and a new call the count starts from zero, so the next two ticks do nothing
        // and the third is the one that times out.
        h.run.HangUp(); // the call ends normally, the head is still there
        h.tick();
        h.run.safetyTick();
        h.run.safetyTick();
        QCOMPARE(h.count("dropCall"), 0);
        QVERIFY(h.records.isEmpty());
        h.run.safetyTick();
        QCOMPARE(h.records.size(), 1);
    }

    // The reply count and the no-response prompt.
    void noResponsePrompt_data()
    {
        QTest::addColumn<int>("timeout");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("ticksToPrompt");
        // ticksToPrompt is how many responseTick calls bring up the prompt: Timeout ticks, but at
        // least one, so Timeout 0 behaves like 1.
        QTest::newRow("Timeout 30, Yes") << 30 << 1 << 30;
        QTest::newRow("Timeout 30, No") << 30 << 0 << 30;
        QTest::newRow("Timeout 1 prompts on the first tick") << 1 << 1 << 1;
        QTest::newRow("Timeout 0 prompts on the first tick") << 0 << 0 << 1;
    }
    void noResponsePrompt()
    {
        QFETCH(int, timeout);
        QFETCH(int, answer);
        QFETCH(int, ticksToPrompt);
        FakeHost h;
        h.addCentre("Alpha", "0");
        h.queueMessage("Alpha");
        h.timers[Timer::SendMessages] = true;
        h.tick();
        h.run.CallUp = true;
        h.run.setTimeout(timeout);
        h.prompt = [&](int) { return answer; };
        // The response timer is armed by hand, because no real dialogue runs here.
        h.timers[Timer::Response] = true;
        h.showStatus("Waiting for acknowledgement  ");

        for (int i = 1; i < ticksToPrompt; ++i)
            h.run.responseTick();
        QCOMPARE(h.count("prompt"), 0);
        // Each tick without a prompt adds one dot to the waiting status; for example, Timeout 30
        // leaves 29 dots after 29 ticks.
        QCOMPARE(h.status, "Waiting for acknowledgement  " + QString(ticksToPrompt - 1, u'.'));
        h.run.transmitted(); // a transmission restarts the count
        for (int i = 1; i < ticksToPrompt; ++i)
            h.run.responseTick();
        QCOMPARE(h.count("prompt"), 0);
        h.run.responseTick();
        QCOMPARE(h.ops.filter("prompt"), QStringList{QStringLiteral("prompt %1").arg(timeout)});
        // After the prompt returns, the unload timer is off and the reply count is back at zero.
        QVERIFY(!h.timers.value(Timer::UnloadResponse));
        QCOMPARE(h.run.responseSeconds(), 0);
        if (answer == 1) {
            QCOMPARE(h.status, QStringLiteral("Waiting for acknowledgement  "));
            QCOMPARE(h.count("dropCall"), 0);
            for (int i = 0; i < ticksToPrompt; ++i)
                h.run.responseTick();
            QCOMPARE(h.count("prompt"), 2); // asks again after another Timeout
        } else {
            // No hangs up, but the message is neither recorded nor removed.
            QCOMPARE(h.count("dropCall"), 1);
            QVERIFY(!h.timers.value(Timer::Response));
            QVERIFY(h.records.isEmpty());
            QVERIFY(!h.queue.sendListEmpty()); // the head stays
        }
    }

    // While the prompt is open the dialogue may move on: a status line
    // without the waiting text closes it (answer 3); the waiting text
    // leaves it open.
    void promptClosedByProgress()
    {
        FakeHost h;
        h.addCentre("Alpha", "0");
        h.queueMessage("Alpha");
        h.timers[Timer::SendMessages] = true;
        h.tick();
        h.run.CallUp = true;
        h.run.setTimeout(1);
        int closedWhileOpen = -1;
        // The callback acts as the modal prompt's own event loop, with ticks arriving while the
        // prompt is open.
        h.prompt = [&](int) {
            h.run.responseTick(); // timers keep running under a modal prompt
            h.showStatus("Waiting for acknowledgement  ");
            // With the waiting text still showing, this leaves the prompt open; after the status
            // changes, the next unloadResponseTick closes it and sets answer 3.
            h.run.unloadResponseTick();
            closedWhileOpen = h.count("closePrompt");
            h.showStatus("Sending Message Text  ");
            h.run.unloadResponseTick();
            // The -1 returned here does not replace answer 3, as noResponseAnswer() shows below.
            return -1;
        };
        h.showStatus("Waiting for acknowledgement  ");
        h.run.responseTick();
        QCOMPARE(h.count("prompt"), 1); // no second prompt from the nested tick
        QCOMPARE(closedWhileOpen, 0);
        QCOMPARE(h.count("closePrompt"), 1);
        QCOMPARE(h.run.noResponseAnswer(), 3);
        QCOMPARE(h.run.responseSeconds(), 0);
        QCOMPARE(h.count("dropCall"), 0);
        QVERIFY(!h.timers.value(Timer::UnloadResponse));
    }

    // A call that ends while the prompt is open closes the prompt, and the
    // answer given to it afterwards does not hang up again (by then the
    // next call may be up).
    void promptOutlivesItsCall()
    {
        FakeHost h;
        h.addCentre("Alpha", "0");
        h.queueMessage("Alpha");
        h.timers[Timer::SendMessages] = true;
        h.tick();
        h.run.CallUp = true;
        h.run.setTimeout(1);
        // Three safety ticks inside the prompt time the call out and hang up once; the 0 returned
        // afterwards must not cause a second "Disconnecting" or dropCall.
        h.prompt = [&](int) {
            h.run.safetyTick();
            h.run.safetyTick();
            h.run.safetyTick(); // times the call out
            return 0;           // and the user says No a moment later
        };
        h.run.responseTick();
        QCOMPARE(h.count("closePrompt"), 1);
        QCOMPARE(h.statuses.filter("Disconnecting").size(), 1);
        QCOMPARE(h.count("dropCall"), 1);
        QVERIFY(h.timers.value(Timer::SendMessages));
    }

    // A dialogue wait whose call ended is dropped, also when it fires in the
    // middle of the next call.
    void dialogueWaitDroppedWithItsCall()
    {
        FakeHost h;
        h.addCentre("Alpha", "0");
        QStringList ran;
        // Both waits are stored. HangUp between them ties the first to an ended call, so running
        // both callbacks leaves only the second one's effect.
        h.run.dialogueWait(2000, [&] { ran << "first call"; });
        h.run.HangUp();
        h.run.dialogueWait(1000, [&] { ran << "second call"; });
        QCOMPARE(h.scheduledMs, (QVector<int>{2000, 1000}));
        h.runScheduled();
        QCOMPARE(ran, QStringList{"second call"});
    }

    void carriageReturnPrompting()
    {
        FakeHost h;
        // One tick sends a lone carriage return and nothing else.
        h.run.sendCrTick();
        QCOMPARE(h.ops, QStringList{"send \r"});
    }
};

// A QCoreApplication is enough here, since SendRun and the fake host need neither windows nor a
// running event loop.
QTEST_GUILESS_MAIN(TestSendRun)
#include "tst_sendrun.moc"
