#include "outbox/outboxrecord.h"

#include "store/ansi.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// English names written by hand: the record must read back the same way
// whatever language the user's desktop speaks.
const char *const kDayNames[] = {"Monday", "Tuesday", "Wednesday", "Thursday",
                                 "Friday", "Saturday", "Sunday"};
const char *const kMonthNames[] = {"January", "February", "March",     "April",
                                   "May",     "June",     "July",      "August",
                                   "September", "October", "November", "December"};

const QString kCrLf = QStringLiteral("\r\n");

// Text of a field that starts after the first TAB at or after from and runs
// up to the next CR (or the end of the text).
QString tabField(const QString &text, int from)
{
    const int tab = text.indexOf(u'\t', from);
    const int start = tab < 0 ? from : tab + 1;
    const int cr = text.indexOf(u'\r', start);
    return text.mid(start, cr < 0 ? -1 : cr - start);
}

// Where a label starts. The program writes every label at the start of a
// line, and a record's text fields (a status that quotes a name, say) may
// hold label words too, so a label at a line start is taken first; a record
// that has none there is read by the first occurrence anywhere, as before.
int findLabel(const QString &text, const QString &label)
{
    for (int at = text.indexOf(label); at >= 0; at = text.indexOf(label, at + 1)) {
        if (at == 0 || text.at(at - 1) == u'\n')
            return at;
    }
    return text.indexOf(label);
}

// A missing label makes the readers work on the whole text.
int labelOrStart(const QString &text, const QString &label)
{
    const int at = findLabel(text, label);
    return at < 0 ? 0 : at;
}

// A field that the record gives one line: a control character in it (a CR LF
// in a name handed over by another program) would start a line of its own
// that the readers take for a field of the record, so it becomes a blank.
QString oneLine(const QString &field)
{
    QString out = field;
    for (QChar &c : out) {
        const ushort u = c.unicode();
        if (u < 32 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029)
            c = u' ';
    }
    return out;
}

QString writeError(int err)
{
    return QString::number(err) + QStringLiteral(" Saving to Outbox ")
        + QString::fromLocal8Bit(std::strerror(err));
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += n;
    }
    return true;
}

} // namespace

namespace Outbox {

QString longDate(const QDate &d)
{
    if (!d.isValid())
        return QString();
    return QStringLiteral("%1, %2 %3 %4")
        .arg(QLatin1String(kDayNames[d.dayOfWeek() - 1]))
        .arg(d.day())
        .arg(QLatin1String(kMonthNames[d.month() - 1]))
        .arg(d.year(), 4, 10, QLatin1Char('0'));
}

QString longTime(const QTime &t)
{
    return t.toString(QStringLiteral("HH:mm:ss"));
}

QString shortDate(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

QDate parseLongDate(const QString &text)
{
    // "Sunday, 13 December 2026": the day name is checked against the date,
    // so a text that merely looks like one is not taken for a date.
    const QStringList parts = text.split(u' ');
    if (parts.size() != 4 || !parts.at(0).endsWith(u','))
        return QDate();
    bool dayOk = false;
    bool yearOk = false;
    const int day = parts.at(1).toInt(&dayOk);
    const int year = parts.at(3).toInt(&yearOk);
    int month = 0;
    for (int m = 0; m < 12; ++m) {
        if (parts.at(2) == QLatin1String(kMonthNames[m]))
            month = m + 1;
    }
    if (!dayOk || !yearOk || month == 0 || parts.at(3).size() != 4)
        return QDate();
    const QDate d(year, month, day);
    if (!d.isValid() || parts.at(0).chopped(1) != QLatin1String(kDayNames[d.dayOfWeek() - 1]))
        return QDate();
    return d;
}

QString recordText(const QString &status, const QueueEntry &entry,
                   const QString &centreName, const QDateTime &now)
{
    QString t;
    t += QStringLiteral("Date: \t") + longDate(now.date()) + kCrLf;
    t += QStringLiteral("Time: \t") + longTime(now.time()) + kCrLf;
    t += QStringLiteral("Status: \t") + oneLine(status) + kCrLf;
    t += QStringLiteral("Sent To: \t+") + oneLine(recipientDigits(entry)) + kCrLf;
    t += QStringLiteral("Using: \t") + oneLine(centreName) + QStringLiteral(" Pager Network") + kCrLf;
    t += kCrLf;
    t += QStringLiteral("Message: ") + kCrLf;
    t += kCrLf;
    t += entry.Message + kCrLf;
    return t;
}

WriteResult WriteOutboxRecord(const QString &outboxFolder, const QString &status,
                              const QueueEntry &entry, const QString &centreName,
                              const QDateTime &now)
{
    WriteResult result;
    const QString name = entry.ServiceIndex == -1 ? QStringLiteral("Unknown") : centreName;
    const QByteArray bytes = Ansi::fromUnicode(recordText(status, entry, name, now));
    const QString stem = outboxFolder + u'/' + now.toString(QStringLiteral("yyMMdd HHmmss"));

    // Several records can leave the queue within one second (a refused
    // message and the next one, an abandoned run). Each gets its own file:
    // the name is claimed with exclusive creation and a counter added until
    // a free one is found, so no record ever replaces another.
    int fd = -1;
    int err = 0;
    for (int n = 1; n <= 9999; ++n) {
        result.path = n == 1 ? stem + QStringLiteral(".msg")
                             : stem + QStringLiteral(" (%1).msg").arg(n);
        fd = ::open(QFile::encodeName(result.path).constData(),
                    O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
            break;
        err = errno;
        if (err != EEXIST)
            break;
    }
    if (fd < 0) {
        result.error = writeError(err);
        result.path.clear();
        return result;
    }
    bool written = writeAll(fd, bytes);
    err = written ? 0 : errno;
    if (::close(fd) != 0 && written) {
        written = false;
        err = errno;
    }
    if (written) {
        result.ok = true;
        return result;
    }
    // A record that could not be written whole is left out rather than kept
    // half: the readers would take a cut message for the one that was sent.
    QFile::remove(result.path);
    result.path.clear();
    result.error = writeError(err);
    return result;
}

namespace {

// ".pending <tag> <yyMMdd HHmmss>": hidden, and no ".msg" at the end.
const QString kPendingPrefix = QStringLiteral(".pending ");

// Whether the pending file is also linked under a record name already (a
// program killed between the two steps of publishing it).
bool alreadyPublished(const QString &pendingPath)
{
    struct stat st;
    return ::stat(QFile::encodeName(pendingPath).constData(), &st) == 0 && st.st_nlink > 1;
}

} // namespace

WriteResult writePendingRecord(const QString &outboxFolder, const QString &status,
                               const QueueEntry &entry, const QString &centreName,
                               const QDateTime &now, qint32 tag)
{
    WriteResult result;
    const QString name = entry.ServiceIndex == -1 ? QStringLiteral("Unknown") : centreName;
    const QByteArray bytes = Ansi::fromUnicode(recordText(status, entry, name, now));
    result.path = outboxFolder + u'/' + kPendingPrefix + QString::number(tag) + u' '
                  + now.toString(QStringLiteral("yyMMdd HHmmss"));
    // A pending file of the same tag can only be one that a killed program
    // left and nobody took up; this record replaces it.
    const QByteArray native = QFile::encodeName(result.path);
    ::unlink(native.constData());
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        result.error = writeError(errno);
        result.path.clear();
        return result;
    }
    // On disk before the caller lets go of its own copy of the message.
    bool written = writeAll(fd, bytes) && ::fdatasync(fd) == 0;
    int err = written ? 0 : errno;
    if (::close(fd) != 0 && written) {
        written = false;
        err = errno;
    }
    if (!written) {
        ::unlink(native.constData());
        result.path.clear();
        result.error = writeError(err);
        return result;
    }
    result.ok = true;
    return result;
}

WriteResult publishPendingRecord(const QString &pendingPath)
{
    WriteResult result;
    const QByteArray from = QFile::encodeName(pendingPath);
    if (alreadyPublished(pendingPath)) {
        ::unlink(from.constData());
        result.ok = true;
        return result;
    }
    const QString file = pendingPath.mid(pendingPath.lastIndexOf(u'/') + 1);
    const QString stem = pendingPath.left(pendingPath.size() - file.size())
                         + file.section(u' ', 2); // "yyMMdd HHmmss"
    // A hard link claims the record name exclusively, as creating it would;
    // the pending name goes only once the record has its own.
    int err = 0;
    for (int n = 1; n <= 9999; ++n) {
        result.path = n == 1 ? stem + QStringLiteral(".msg")
                             : stem + QStringLiteral(" (%1).msg").arg(n);
        if (::link(from.constData(), QFile::encodeName(result.path).constData()) == 0) {
            ::unlink(from.constData());
            result.ok = true;
            return result;
        }
        err = errno;
        if (err != EEXIST)
            break;
    }
    result.path.clear();
    result.error = writeError(err);
    return result;
}

void discardPendingRecord(const QString &pendingPath)
{
    ::unlink(QFile::encodeName(pendingPath).constData());
}

QVector<PendingRecord> pendingRecords(const QString &outboxFolder)
{
    QVector<PendingRecord> out;
    const QStringList names = QDir(outboxFolder).entryList(
        {kPendingPrefix + u'*'}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &n : names) {
        bool ok = false;
        const qint32 tag = n.section(u' ', 1, 1).toInt(&ok);
        if (ok && n.section(u' ', 2).size() == 13)
            out.append({outboxFolder + u'/' + n, tag});
    }
    return out;
}

QString readDate(const QString &text)
{
    return tabField(text, labelOrStart(text, QStringLiteral("Date:")));
}

QString readTime(const QString &text)
{
    return tabField(text, labelOrStart(text, QStringLiteral("Time:")));
}

QString readSentTo(const QString &text)
{
    return tabField(text, labelOrStart(text, QStringLiteral("Sent To:")));
}

QString readStatus(const QString &text)
{
    const int at = findLabel(text, QStringLiteral("Status:"));
    const int start = at < 0 ? 0 : qMin(at + 9, int(text.size()));
    const int cr = text.indexOf(u'\r', start);
    return text.mid(start, cr < 0 ? -1 : cr - start);
}

QString listDateColumn(const QString &text)
{
    const QString date = readDate(text);
    const QDate d = parseLongDate(date);
    return (d.isValid() ? shortDate(d) : date) + u' ' + readTime(text);
}

QString readPreview(const QString &text)
{
    return text.mid(labelOrStart(text, QStringLiteral("Message:")));
}

QString readResendCentre(const QString &text)
{
    const QString suffix = QStringLiteral("Pager Network");
    const int at = findLabel(text, QStringLiteral("Using:"));
    if (at >= 0) {
        // The name ends before " Pager Network" at the end of its own line.
        // Searching the whole text instead would stop at a status such as
        // "Pager Network Details not Found", which comes earlier in the
        // record; searching from the left would cut a centre whose own
        // name holds the words.
        const int start = qMin(at + 8, int(text.size()));
        const int cr = text.indexOf(u'\r', start);
        const QString line = text.mid(start, cr < 0 ? -1 : cr - start);
        const int p = line.lastIndexOf(suffix);
        if (p >= 0)
            return line.left(qMax(0, p - 1));
        // No "Pager Network": the rest of the record stays in the name, so
        // it matches no centre rather than a wrong one.
        return text.mid(start);
    }
    const int p = text.indexOf(suffix);
    return p < 0 ? text : text.left(qMax(0, p - 1));
}

QString readResendRecipient(const QString &text)
{
    return readSentTo(text);
}

QString readResendMessage(const QString &text)
{
    // Past "Message: " and two CR LF pairs; a record without the label is
    // resent whole.
    const int at = findLabel(text, QStringLiteral("Message:"));
    QString message = at < 0 ? text : text.mid(at + 13);
    if (message.endsWith(kCrLf))
        message.chop(2);
    return message;
}

ResendFields resendFields(const QString &text)
{
    ResendFields f;
    const QString to = readResendRecipient(text);
    // The record keeps the digits without separators; the fixed split
    // gives back the same digit string to dial.
    f.countryCode = to.mid(1, 2);
    f.areaCode = to.mid(3, 4);
    f.number = to.mid(7);
    f.message = readResendMessage(text);
    f.centre = readResendCentre(text);
    return f;
}

QString readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return Ansi::toUnicode(f.readAll());
}

} // namespace Outbox
