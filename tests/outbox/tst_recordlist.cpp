// The folder browser's record list: which files are listed, what each
// column shows for records, broken records and files that are no record,
// and sorting. Fixture files are spelled out byte by byte.
#include "outbox/recordlist.h"

#include <QDir>
#include <QFile>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Builds a record the way the list expects one: each label is followed by a TAB, lines end in CR
// LF, and the message text follows a blank line. Only date, time, status and recipient vary.
QByteArray record(const char *date, const char *time, const char *status, const char *to)
{
    return QByteArray("Date: \t") + date + "\r\nTime: \t" + time + "\r\nStatus: \t" + status
           + "\r\nSent To: \t" + to + "\r\nUsing: \tC Pager Network\r\n\r\nMessage: \r\n\r\nhi\r\n";
}

// On a failure, QVERIFY and QCOMPARE return from this helper only. The failure is still recorded,
// but the calling test goes on to its next line.
void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

// "file|date|to|status" for every row, in the model's order.
QStringList rowsOf(const Outbox::RecordListModel &m)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r) {
        const Outbox::RecordRow &row = m.row(r);
        // One string per row lets a whole listing be compared at once. A '|' inside a field would
        // blur the columns, but no fixture has one.
        out << row.fileName + u'|' + row.date + u'|' + row.to + u'|' + row.status;
    }
    return out;
}

// Reads the folder two files at a time until loadMore reports nothing left. The 1000-round cap
// makes a model that never finishes fail here instead of hanging the test.
void loadAll(Outbox::RecordListModel &m)
{
    int rounds = 0;
    while (m.loadMore(2))
        QVERIFY(++rounds < 1000);
}

} // namespace

class TestRecordList : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    // Of these entries, the list counts seven: both dated records (the extension is matched in
    // either case), nodate, huge, binary, empty and the link to a record. It skips notes.txt, the
    // directory, the FIFO and the dangling link.
    void initTestCase()
    {
        const QDir d(m_dir.path());
        put(d.filePath("261213 101500.msg"),
            record("Sunday, 13 December 2026", "10:15:00", "Message Sent Successfully",
                   "+447700900123"));
        put(d.filePath("261214 080000.MSG"),
            record("Monday, 14 December 2026", "08:00:00", "Message Sending Timed Out",
                   "+15551234567"));
        // No "Date:" label: the first TAB field of the text stands in.
        put(d.filePath("nodate.msg"), "Time: \t09:00:00\r\nStatus: \tok\r\nSent To: \t+1\r\n");
        // The labels come after the part of the file the list reads, so the
        // fallbacks work on the head alone.
        QByteArray huge(8 * 1024 * 1024, 'x');
        // The 12 bytes "head\tfield\r\n" replace the first 12 'x's. The file's first line is
        // therefore "head<TAB>field" followed by 8 MiB of 'x' with no label in it.
        huge.replace(0, 12, "head\tfield\r\n");
        huge += record("Sunday, 13 December 2026", "10:15:00", "late", "+99");
        put(d.filePath("huge.msg"), huge);
        // The explicit length of 5 keeps the leading NUL byte. Without it, the C string would end
        // before it.
        put(d.filePath("binary.msg"), QByteArray("\x00\x01\x02\xff\xfe", 5));
        put(d.filePath("empty.msg"), QByteArray());
        put(d.filePath("notes.txt"), record("x", "y", "z", "w"));
        QVERIFY(d.mkdir("folder.msg"));
        // A FIFO opened for reading would block with no writer. Listing the folder must not stall
        // on it, and boundedText expects reading it to fail.
        QCOMPARE(::mkfifo(QFile::encodeName(d.filePath("pipe.msg")).constData(), 0600), 0);
        QVERIFY(QFile::link(d.filePath("261213 101500.msg"), d.filePath("link.msg")));
        QVERIFY(QFile::link(d.filePath("nowhere"), d.filePath("dangling.msg")));
    }

    void columns()
    {
        Outbox::RecordListModel m;
        m.setFolder(m_dir.path());
        // The count of seven is known before any file has been read.
        QCOMPARE(m.total(), 7);
        loadAll(m);
        QStringList rows = rowsOf(m);
        // The order the model reads files in is not checked here, so both sides are sorted as
        // plain strings first.
        rows.sort();
        // Worked fallbacks: nodate has no "Date:", so the first TAB field, "09:00:00", is paired
        // with its time. Huge's head gives "field" for date, time and recipient, and its whole
        // first line as the status. Binary has no TAB, so every column is its five bytes. Empty
        // gives an empty date and time joined by one space.
        QCOMPARE(rows, (QStringList{
                           "261213 101500.msg|2026-12-13 10:15:00|+447700900123|Message Sent Successfully",
                           "261214 080000.MSG|2026-12-14 08:00:00|+15551234567|Message Sending Timed Out",
                           QStringLiteral("binary.msg|\u0000\u0001\u0002\u00ff\u00fe \u0000\u0001\u0002\u00ff\u00fe|"
                                          "\u0000\u0001\u0002\u00ff\u00fe|\u0000\u0001\u0002\u00ff\u00fe"),
                           "empty.msg| ||",
                           "huge.msg|field field|field|head\tfield",
                           "link.msg|2026-12-13 10:15:00|+447700900123|Message Sent Successfully",
                           "nodate.msg|09:00:00 09:00:00|+1|ok",
                       }));
        QCOMPARE(m.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Date Sent:"));
        QCOMPARE(m.headerData(1, Qt::Horizontal).toString(), QStringLiteral("To:"));
        QCOMPARE(m.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Status:"));
        // Data in column 2 is the status, matching the "Status:" header.
        QCOMPARE(m.data(m.index(0, 2)).toString(), m.row(0).status);
    }

    void sorting()
    {
        Outbox::RecordListModel m;
        m.setFolder(m_dir.path());
        // Three files are read before the sort, so the rest arrive after a sort order is already
        // set.
        m.loadMore(3);
        // A sort while reading: the rows read later join in order.
        m.sort(Outbox::RecordListModel::ToColumn, Qt::AscendingOrder);
        loadAll(m);
        QStringList to;
        for (int r = 0; r < m.rowCount(); ++r)
            to << m.row(r).to;
        QStringList expected = to;
        // The recipient column is expected in case-folded text order, not numeric order.
        std::sort(expected.begin(), expected.end(),
                  [](const QString &a, const QString &b) { return a.toCaseFolded() < b.toCaseFolded(); });
        QCOMPARE(to, expected);

        m.sort(Outbox::RecordListModel::DateColumn, Qt::AscendingOrder);
        const QStringList sortedRows = rowsOf(m);
        const int nodate = int(std::find_if(sortedRows.cbegin(), sortedRows.cend(),
                                            [](const QString &s) { return s.startsWith("nodate"); })
                               - sortedRows.cbegin());
        const QPersistentModelIndex kept(m.index(nodate, 1));
        QStringList dates;
        for (int r = 0; r < m.rowCount(); ++r)
            dates << m.row(r).date;
        // The texts are compared, not dates: "09:00:00 ..." comes before
        // "2026-...", and "field" after them.
        QCOMPARE(dates.mid(2), (QStringList{"09:00:00 09:00:00", "2026-12-13 10:15:00",
                                            "2026-12-13 10:15:00", "2026-12-14 08:00:00",
                                            "field field"}));
        // Row 1 is empty.msg's " ". Row 0 is binary.msg, whose date begins with a NUL byte and so
        // sorts below the space.
        QCOMPARE(dates.at(1), QStringLiteral(" "));

        m.sort(Outbox::RecordListModel::DateColumn, Qt::DescendingOrder);
        QStringList reversed;
        for (int r = 0; r < m.rowCount(); ++r)
            reversed << m.row(r).date;
        std::reverse(dates.begin(), dates.end());
        // The two equal "2026-12-13 10:15:00" dates make any tie order invisible in this
        // comparison, so descending must be the exact mirror of ascending.
        QCOMPARE(reversed, dates);
        QCOMPARE(m.row(kept.row()).fileName, QStringLiteral("nodate.msg"));

        const QStringList before = rowsOf(m);
        m.sort(Outbox::RecordListModel::StatusColumn, Qt::AscendingOrder);
        // A status sort is ignored: both the rows and the reported sort column stay as the date
        // sort left them.
        QCOMPARE(rowsOf(m), before);
        QCOMPARE(m.sortColumn(), int(Outbox::RecordListModel::DateColumn));
    }

    void readAheadShowsInOneBatch()
    {
        Outbox::RecordListModel m;
        m.setFolder(m_dir.path());
        m.sort(Outbox::RecordListModel::ToColumn, Qt::DescendingOrder);
        QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
        QSignalSpy sorted(&m, &QAbstractItemModel::layoutChanged);
        // readMore reads without showing, so five rows are pending and none is visible.
        QVERIFY(m.readMore(2));
        QVERIFY(m.readMore(3));
        QCOMPARE(m.rowCount(), 0);
        QCOMPARE(m.unshownCount(), 5);
        QVERIFY(m.loading());
        m.showRead();
        QCOMPARE(m.rowCount(), 5);
        QCOMPARE(inserted.size(), 1);
        // A single rowsInserted covers rows 0 to 4, because all five pending rows are shown in one
        // batch.
        QCOMPARE(inserted.at(0).at(1).toInt(), 0);
        QCOMPARE(inserted.at(0).at(2).toInt(), 4);
        QCOMPARE(sorted.size(), 0); // the sort waits for the last rows
        // Returns false once every file has been read, but loading() stays true until those rows
        // are shown.
        QVERIFY(!m.readMore(100));
        QVERIFY(m.loading()); // read, not yet shown
        m.showRead();
        QVERIFY(!m.loading());
        QCOMPARE(m.rowCount(), 7);
        QCOMPARE(inserted.size(), 2);
        QCOMPARE(sorted.size(), 1);
        // In descending recipient order "field" comes first, since 'f' sorts above '+' and the
        // binary's NUL.
        QCOMPARE(m.row(0).to, QStringLiteral("field"));
        // With nothing pending, no rowsInserted is emitted.
        m.showRead(); // nothing left: no empty insertion
        QCOMPARE(inserted.size(), 2);
        // A new folder forgets what was read and not shown.
        m.setFolder(m_dir.path());
        m.readMore(4);
        // The four rows read for the folder are dropped, so the showRead below adds nothing.
        m.setFolder(QString());
        QVERIFY(!m.loading());
        m.showRead();
        QCOMPARE(m.rowCount(), 0);
    }

    void emptyAndMissingFolders()
    {
        Outbox::RecordListModel m;
        m.setFolder(QString());
        // Both an empty path and a nonexistent folder give no rows and report nothing more to
        // load.
        QVERIFY(!m.loadMore(10));
        QCOMPARE(m.rowCount(), 0);
        m.setFolder(m_dir.filePath("missing"));
        QVERIFY(!m.loadMore(10));
        QCOMPARE(m.rowCount(), 0);
    }

    void boundedText()
    {
        // Starts as true so the check below proves the call clears it.
        bool truncated = true;
        QString error;
        const QString small = Outbox::readRecordText(m_dir.filePath("nodate.msg"), 1 << 20,
                                                     &truncated, &error);
        QVERIFY(!truncated);
        QVERIFY(small.startsWith("Time: \t09:00:00\r\n"));
        const QString big = Outbox::readRecordText(m_dir.filePath("huge.msg"), 1000, &truncated);
        QVERIFY(truncated);
        // The limit counts characters: 1000 are returned from the 8 MiB file, with truncated set.
        QCOMPARE(big.size(), 1000);
        // Reading the FIFO gives empty text and a non-empty error message.
        QVERIFY(Outbox::readRecordText(m_dir.filePath("pipe.msg"), 1000, &truncated, &error).isEmpty());
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRecordList)
#include "tst_recordlist.moc"
