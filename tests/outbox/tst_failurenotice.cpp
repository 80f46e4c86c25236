// What a failed message tells the user: the notification's body and the
// run's failure count in the window title.
#include "outbox/failurenotice.h"

#include <QtTest>

// Checks the two things a failed message produces: the notification text built from a queue entry
// and the directory, and the failure count that feeds the window title.
class TestFailureNotice : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void body_data()
    {
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("body");
        // The entry's area code "0212" carries a leading 0 that Bob's directory entry lacks. The
        // expected body still finds Bob and prints +1 212 5552222, so the match must ignore that
        // trunk digit.
        QTest::newRow("a directory name, found by the number as dialled")
            << "1" << "0212" << "5552222"
            << "To Bob (+12125552222): Message Rejected By Pager Company";
        // No directory entry has this number, so the body shows only the international form:
        // country, area and number joined after a plus sign.
        QTest::newRow("a number typed by hand")
            << "44" << "20" << "79460000" << "To +442079460000: Message Rejected By Pager Company";
        // With country, area and number all empty, the body says "No number" where the name and
        // number would go.
        QTest::newRow("no number at all")
            << "" << "" << "" << "To No number: Message Rejected By Pager Company";
    }
    void body()
    {
        QFETCH(QString, country);
        QFETCH(QString, area);
        QFETCH(QString, number);
        QFETCH(QString, body);
        const QVector<DirectoryEntry> directory = {
            {QStringLiteral("Alice"), QStringLiteral("1"), QStringLiteral("212"), QStringLiteral("5551111"), {}},
            // Stored without the trunk prefix; the queue entry carries it.
            {QStringLiteral("Bob"), QStringLiteral("1"), QStringLiteral("212"), QStringLiteral("5552222"), {}},
        };
        QueueEntry e;
        e.CountryCode = country;
        e.AreaCode = area;
        e.Number = number;
        QCOMPARE(FailureNotice::body(QStringLiteral("Message Rejected By Pager Company"), e, directory),
                 body);
    }

    // Only records written between runStarted and runEnded count, and "Message Sent Successfully"
    // is not a failure. Here the timeout and the dial-attempts abort give 2. That count holds
    // until the next runStarted resets it. The title has no suffix for zero and uses the singular
    // for one.
    void tally()
    {
        FailureNotice::RunTally t;
        t.recordWritten(QStringLiteral("Aborted - Zed is not in Telephone Directory"));
        QCOMPARE(t.failures(), 0); // refused at queuing, before any run
        t.runStarted();
        t.recordWritten(QStringLiteral("Message Sent Successfully"));
        t.recordWritten(QStringLiteral("Message Sending Timed Out"));
        t.recordWritten(QStringLiteral("Aborted - Maximum Dial Attempts Exceeded"));
        t.runEnded();
        QCOMPARE(t.failures(), 2);
        t.recordWritten(QStringLiteral("Message Sending Timed Out"));
        QCOMPARE(t.failures(), 2); // the count stays until the next run
        QCOMPARE(FailureNotice::windowTitle(t.failures()),
                 QStringLiteral("Tellaro - Last Send: 2 Messages Not Sent"));
        t.runStarted();
        QCOMPARE(t.failures(), 0);
        QCOMPARE(FailureNotice::windowTitle(0), QStringLiteral("Tellaro"));
        QCOMPARE(FailureNotice::windowTitle(1), QStringLiteral("Tellaro - Last Send: 1 Message Not Sent"));
    }
};

QTEST_GUILESS_MAIN(TestFailureNotice)
#include "tst_failurenotice.moc"
