/*
 * Checks the outbox record writer and the readers that parse its text. WriteOutboxRecord turns a
 * queued entry into a file named after the send time, with a fixed CR LF layout and owner-only
 * permissions; recordText builds the same text without writing it. The read helpers,
 * listDateColumn and resendFields take fields back from that text, including text that is partial,
 * oddly formed or carries forged labels inside a field. Also covered are same-second name clashes,
 * a folder that cannot be written, and the round trip of the long date.
 */
#include "outbox/outboxrecord.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Country 44 and number 7700900123 are fixed, while area, message and service index vary. In the
// expected output the area loses one leading zero: "020" gives "+44207700900123".
QueueEntry entry(const QString &area, const QString &message, int serviceIndex = 0)
{
    QueueEntry e;
    e.CountryCode = QStringLiteral("44");
    e.AreaCode = area;
    e.Number = QStringLiteral("7700900123");
    e.Message = message;
    e.ServiceIndex = serviceIndex;
    return e;
}

// Sunday 13 December 2026 at 10:15:00, which names the file "261213 101500.msg".
const QDateTime kWhen(QDate(2026, 12, 13), QTime(10, 15, 0));

// Gives an empty array when the file cannot be opened, so the comparison fails instead of
// crashing.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestOutboxRecord : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void recordBytes()
    {
        QTemporaryDir dir;
        const auto r = Outbox::WriteOutboxRecord(dir.path(), QStringLiteral("Message Sent Successfully"),
                                                 entry(QStringLiteral("020"), QStringLiteral("Tea at 5? \u00A32")),
                                                 QStringLiteral("Orange UK"), kWhen);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.path, dir.filePath(QStringLiteral("261213 101500.msg")));
        // The pound sign is expected as the single byte 0xA3, its Latin-1 form. The literal is
        // split after "\xA3" so that the hex escape does not swallow the "2".
        QCOMPARE(bytesOf(r.path),
                 QByteArray("Date: \tSunday, 13 December 2026\r\n"
                            "Time: \t10:15:00\r\n"
                            "Status: \tMessage Sent Successfully\r\n"
                            "Sent To: \t+44207700900123\r\n"
                            "Using: \tOrange UK Pager Network\r\n"
                            "\r\n"
                            "Message: \r\n"
                            "\r\n"
                            "Tea at 5? \xA3" "2\r\n"));
        // POSIX stat checks that the mode is exactly 0600, read and write for the owner only.
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(r.path).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);
    }

    // Only the first leading zero is dropped, so "00207" keeps "0207". Service index -1 writes
    // "Unknown" in place of the centre that was passed, while indexes 0 and 2 keep "Centre".
    void sentToAndCentre_data()
    {
        QTest::addColumn<QString>("area");
        QTest::addColumn<int>("serviceIndex");
        QTest::addColumn<QString>("sentTo");
        QTest::addColumn<QString>("centre");
        QTest::newRow("single 0 is dropped") << "0" << 2 << "+447700900123" << "Centre";
        QTest::newRow("only the first of two zeros") << "00207" << 0 << "+4402077700900123"
                                                     << "Centre";
        QTest::newRow("no zero") << "207" << 0 << "+442077700900123" << "Centre";
        QTest::newRow("empty area") << "" << 0 << "+447700900123" << "Centre";
        QTest::newRow("unknown centre") << "1" << -1 << "+4417700900123" << "Unknown";
    }
    void sentToAndCentre()
    {
        QFETCH(QString, area);
        QFETCH(int, serviceIndex);
        QFETCH(QString, sentTo);
        QFETCH(QString, centre);
        QTemporaryDir dir;
        const auto r = Outbox::WriteOutboxRecord(dir.path(), QStringLiteral("s"),
                                                 entry(area, QStringLiteral("m"), serviceIndex),
                                                 QStringLiteral("Centre"), kWhen);
        QVERIFY(r.ok);
        const QString text = Outbox::readFile(r.path);
        QCOMPARE(Outbox::readSentTo(text), sentTo);
        QVERIFY(text.contains(QStringLiteral("\r\nUsing: \t") + centre
                              + QStringLiteral(" Pager Network\r\n")));
        QCOMPARE(Outbox::readResendCentre(text), centre);
    }

    // Records leaving the queue in the same second keep their own files.
    void sameSecondKeepsEveryRecord()
    {
        QTemporaryDir dir;
        QStringList paths;
        for (int k = 1; k <= 3; ++k) {
            const auto r = Outbox::WriteOutboxRecord(dir.path(), QStringLiteral("s"),
                                                     entry(QString(), QString::number(k)),
                                                     QStringLiteral("C"), kWhen);
            QVERIFY(r.ok);
            paths << QFileInfo(r.path).fileName();
            QCOMPARE(Outbox::readResendMessage(Outbox::readFile(r.path)), QString::number(k));
        }
        QCOMPARE(paths, (QStringList{"261213 101500.msg", "261213 101500 (2).msg",
                                     "261213 101500 (3).msg"}));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 3);
    }

    void unwritableFolderReportsError()
    {
        QTemporaryDir dir;
        // The folder is never created, so the write fails with an empty path. The error must start
        // with digits, then "Saving to Outbox", then a detail.
        const auto r = Outbox::WriteOutboxRecord(dir.filePath(QStringLiteral("missing")),
                                                 QStringLiteral("s"), entry("1", "m"),
                                                 QStringLiteral("C"), kWhen);
        QVERIFY(!r.ok);
        QVERIFY(r.path.isEmpty());
        const QRegularExpression shape(QStringLiteral("^\\d+ Saving to Outbox \\S.*$"));
        QVERIFY2(shape.match(r.error).hasMatch(), qPrintable(r.error));
    }

    void readers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("centre");
        QTest::addColumn<QString>("message");

        // Area "0" is dropped entirely, which gives the "+447700900123" checked in readers. The
        // message keeps its inner CR LF.
        QueueEntry e = entry(QStringLiteral("0"), QStringLiteral("line one\r\nline two"));
        QTest::newRow("written record")
            << Outbox::recordText(QStringLiteral("Message Rejected By Pager Company"), e,
                                  QStringLiteral("VoiceStream USA"), kWhen)
            << "Sunday, 13 December 2026" << "10:15:00" << "Message Rejected By Pager Company"
            << "2026-12-13 10:15:00" << "VoiceStream USA" << "line one\r\nline two";
        // The status names the "Pager Network" too, earlier in the record.
        QTest::newRow("status mentions Pager Network")
            << Outbox::recordText(QStringLiteral("Pager Network Details not Found"), e,
                                  QStringLiteral("Unknown"), kWhen)
            << "Sunday, 13 December 2026" << "10:15:00" << "Pager Network Details not Found"
            << "2026-12-13 10:15:00" << "Unknown" << "line one\r\nline two";
        // Without a Date label, readDate falls back to the first TAB field of the whole text,
        // which here is the time. The date column then repeats it.
        QTest::newRow("date label missing: first TAB of the whole text")
            << QStringLiteral("Time: \t09:00:00\r\nStatus: \tok\r\n")
            << "09:00:00" << "09:00:00" << "ok" << "09:00:00 09:00:00" << "" << "";
        // Text that does not parse as a long date is kept as written, and the column is that text,
        // a space and the time. The empty status means it is not checked.
        QTest::newRow("unreadable date shown unchanged")
            << QStringLiteral("Date: \t31/02/2026\r\nTime: \t08:00:00\r\n")
            << "31/02/2026" << "08:00:00" << "" << "31/02/2026 08:00:00" << "" << "";
        // A value with no CR after it runs to the end of the text.
        QTest::newRow("no CR at the end")
            << QStringLiteral("Status: \tlast") << "last" << "last" << "last"
            << "last last" << "" << "";
    }
    void readers()
    {
        QFETCH(QString, text);
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(QString, status);
        QFETCH(QString, column);
        QFETCH(QString, centre);
        QFETCH(QString, message);
        QCOMPARE(Outbox::readDate(text), date);
        QCOMPARE(Outbox::readTime(text), time);
        // An empty expected status or centre means that row doesn't check those readers.
        if (!status.isEmpty())
            QCOMPARE(Outbox::readStatus(text), status);
        QCOMPARE(Outbox::listDateColumn(text), column);
        if (!centre.isEmpty()) {
            QCOMPARE(Outbox::readResendCentre(text), centre);
            QCOMPARE(Outbox::readResendMessage(text), message);
            QCOMPARE(Outbox::readResendRecipient(text), QStringLiteral("+447700900123"));
            QVERIFY(Outbox::readPreview(text).startsWith(QLatin1String("Message: \r\n\r\n")));
        }
    }

    // Names from the command line or over D-Bus end up in the status, the
    // recipient or the centre. Whatever they hold, the record keeps nine
    // lines and its readers (browser columns, Send Again) take the real
    // fields; the message line stays as queued.
    void forgedFieldsStayInTheirLine_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("centre");
        QTest::addColumn<QString>("statusRead");
        QTest::addColumn<QString>("centreRead");

        // CR LF pairs and record labels hidden inside a field. In the expected status each CR, LF
        // and TAB becomes one space: "Bob\r\nSent To: \t" reads "Bob  Sent To:  ".
        const QString forged = QStringLiteral("\r\nSent To: \t+999\r\nUsing: \tEvil Pager Network"
                                              "\r\n\r\nMessage: \r\n\r\nforged");
        QTest::newRow("CR LF and labels in a name in the status")
            << QStringLiteral("Aborted - Bob") + forged + QStringLiteral(" is not in Telephone Directory")
            << "7700900123" << "Centre"
            << QStringLiteral("Aborted - Bob  Sent To:  +999  Using:  Evil Pager Network    Message:"
                              "     forged is not in Telephone Directory")
            << "Centre";
        // Labels with no line breaks around them stay as written.
        QTest::newRow("labels on the status line itself")
            << "Aborted - Using: Evil Pager Network Message: x Status: y is not in Telephone Directory"
            << "7700900123" << "Centre"
            << "Aborted - Using: Evil Pager Network Message: x Status: y is not in Telephone Directory"
            << "Centre";
        // The number's CR and LF and the centre's TAB and LF each become a space: "Cen\ttre\nX"
        // reads "Cen tre X".
        QTest::newRow("CR in the number, tab and LF in the centre")
            << "Message Sent Successfully" << "77009\r\nUsing: \tEvil" << "Cen\ttre\nX"
            << "Message Sent Successfully" << "Cen tre X";
        // A centre whose own name contains "Pager Network" still reads back whole.
        QTest::newRow("centre whose own name holds the words")
            << "Message Sent Successfully" << "7700900123" << "Metro Pager Network East"
            << "Message Sent Successfully" << "Metro Pager Network East";
    }
    void forgedFieldsStayInTheirLine()
    {
        QFETCH(QString, status);
        QFETCH(QString, number);
        QFETCH(QString, centre);
        QFETCH(QString, statusRead);
        QFETCH(QString, centreRead);
        QueueEntry e = entry(QString(), QStringLiteral("the text\r\nas queued"));
        e.Number = number;
        const QString text = Outbox::recordText(status, e, centre, kWhen);
        // Any CR LF leaking out of the status, number or centre would raise this count.
        QCOMPARE(text.count(QStringLiteral("\r\n")), 10); // nine lines, one CR LF in the message
        QCOMPARE(Outbox::readStatus(text), statusRead);
        // The area is empty, so Sent To is "+44" followed by the number with each CR, LF and TAB
        // turned into a space.
        QCOMPARE(Outbox::readSentTo(text), QStringLiteral("+44") + QString(number).replace(u'\r', u' ').replace(u'\n', u' ').replace(u'\t', u' '));
        QCOMPARE(Outbox::readResendCentre(text), centreRead);
        QCOMPARE(Outbox::readResendMessage(text), QStringLiteral("the text\r\nas queued"));
        QVERIFY(Outbox::readPreview(text).startsWith(QLatin1String("Message: \r\n\r\nthe text")));
        QCOMPARE(Outbox::listDateColumn(text), QStringLiteral("2026-12-13 10:15:00"));
    }

    // What Send Again takes from a record: only the record's own text, by
    // the labels or, where one is missing, by the fixed fallback.
    void resend_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("fields"); // country, area, number, centre, message

        const QString tail = QStringLiteral("\r\n\r\nMessage: \r\n\r\nHello\r\nthere\r\n");
        // The digits after "+" split by position: two for the country, four for the area, the rest
        // for the number.
        QTest::newRow("twelve digits split 2/4/6")
            << QStringLiteral("Date: \tx\r\nSent To: \t+447700900123\r\nUsing: \tOrange Pager Network") + tail
            << QStringList{"44", "7700", "900123", "Orange", "Hello\r\nthere"};
        // The split ignores real country code lengths: "+1555123" gives 15, 5512 and 3.
        QTest::newRow("unknown centre")
            << QStringLiteral("Sent To: \t+1555123\r\nUsing: \tUnknown Pager Network") + tail
            << QStringList{"15", "5512", "3", "Unknown", "Hello\r\nthere"};
        // Without " Pager Network", the centre is everything after "Using: \t" up to the end of
        // the text, message included.
        QTest::newRow("no Pager Network: the rest stays in the name")
            << QStringLiteral("Sent To: \t+447700900123\r\nUsing: \tOrange") + tail
            << QStringList{"44", "7700", "900123", QStringLiteral("Orange") + tail,
                           "Hello\r\nthere"};
        // Without a Message label, the message is the whole text minus its final CR LF, while the
        // centre is still found.
        QTest::newRow("no Message label: the whole text")
            << QStringLiteral("Sent To: \t+447700900123\r\nUsing: \tOrange Pager Network\r\n")
            << QStringList{"44", "7700", "900123", "Orange",
                           "Sent To: \t+447700900123\r\nUsing: \tOrange Pager Network"};
        // Without Sent To, the recipient comes from "Sunday": its first character is skipped as if
        // it were the "+", then "un" and "day" follow, leaving nothing for the number.
        QTest::newRow("no Sent To: the first TAB field")
            << QStringLiteral("Date: \tSunday\r\nUsing: \tC Pager Network") + tail
            << QStringList{"un", "day", "", "C", "Hello\r\nthere"};
        // With neither the network suffix nor a Message label, the centre and the message are both
        // the whole text.
        QTest::newRow("short recipient") << QStringLiteral("Sent To: \t+4")
                                         << QStringList{"4", "", "", "Sent To: \t+4",
                                                        "Sent To: \t+4"};
    }
    void resend()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, fields);
        const Outbox::ResendFields f = Outbox::resendFields(text);
        QCOMPARE((QStringList{f.countryCode, f.areaCode, f.number, f.centre, f.message}), fields);
    }

    // The long date on line 1 must read back as the same date on every day.
    void longDateReadsBack()
    {
        // Every day over five years, covering the leap days of 2024 and 2028.
        for (QDate d(2024, 1, 1); d <= QDate(2028, 12, 31); d = d.addDays(1))
            QCOMPARE(Outbox::parseLongDate(Outbox::longDate(d)), d);
        // The day number is written without a leading zero.
        QCOMPARE(Outbox::longDate(QDate(2027, 1, 4)), QStringLiteral("Monday, 4 January 2027"));
        // Refused inputs: empty text, a missing year, a weekday that doesn't match the date, day
        // 32, a missing comma and an abbreviated month.
        for (const char *bad : {"", "Sunday, 13 December", "Monday, 13 December 2026",
                                "Sunday, 32 December 2026", "Sunday 13 December 2026",
                                "Sunday, 13 Dec 2026"})
            QVERIFY2(!Outbox::parseLongDate(QString::fromLatin1(bad)).isValid(), bad);
    }
};

// No widgets are needed, so the tests run under a core application.
QTEST_GUILESS_MAIN(TestOutboxRecord)
#include "tst_outboxrecord.moc"
