#include "directory/csvexchange.h"

#include "directory/directoryedit.h"
#include "store/ansi.h"
#include "store/safesave.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <cmath>
#include <utility>

qint16 SubstituteNumber(qint16 code)
{
    if (code >= 48 && code <= 57)
        return code;
    if (code >= 128 && code - 128 >= 32)
        return qint16(code - 128);
    return 32;
}

void FindNonNumber(QString &text)
{
    bool digitsOnly = true;
    for (const QChar c : std::as_const(text)) {
        if (c < u'0' || c > u'9') {
            digitsOnly = false;
            break;
        }
    }
    if (digitsOnly)
        return;
    // Every character as read is examined once; kept ones move down in place.
    int kept = 0;
    for (int i = 0; i < text.size(); ++i) {
        const qint16 code = SubstituteNumber(qint16(Ansi::code(text.at(i))));
        if (code != 32)
            text[kept++] = Ansi::fromCode(code);
    }
    text.truncate(kept);
}

namespace CsvExchange {

namespace {

const QByteArray kHeader = QByteArrayLiteral("\"Name\",\"CountryCode\",\"AreaCode\",\"PhoneNumber\"\r\n");

void appendField(QByteArray *out, const QString &text)
{
    out->append('"');
    const QByteArray bytes = Ansi::fromUnicode(text);
    if (bytes.contains('"')) {
        // Doubled, as comma-separated files do everywhere; without it the
        // quote would end the field early and the import would lose the rest.
        QByteArray doubled = bytes;
        doubled.replace("\"", "\"\"");
        out->append(doubled);
    } else {
        out->append(bytes);
    }
    out->append('"');
}

QString fileName(const QString &path) { return QFileInfo(path).fileName(); }

} // namespace

int exportProgress(int k, int n)
{
    if (n <= 0)
        return 0;
    return int(std::floor(100.0 / n * k));
}

int importProgress(int i, int c)
{
    if (c <= 0)
        return 0;
    return int(std::floor(100.0 / c * i));
}

QByteArray exportBytes(const QVector<DirectoryEntry> &directory,
                       const std::function<void(int k)> &progress)
{
    QByteArray out = kHeader;
    out.reserve(kHeader.size() + directory.size() * 48);
    for (int k = 0; k < directory.size(); ++k) {
        if (progress)
            progress(k);
        const DirectoryEntry &e = directory.at(k);
        appendField(&out, e.Name);
        out.append(',');
        appendField(&out, QStringLiteral("+") + e.CountryCode);
        out.append(',');
        appendField(&out, e.AreaCode);
        out.append(',');
        appendField(&out, e.Number);
        out.append("\r\n");
    }
    return out;
}

Result writeExport(const QString &path, const QVector<DirectoryEntry> &directory,
                   const std::function<void(int k)> &progress)
{
    Result result;
    const QByteArray bytes = exportBytes(directory, progress);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
        || !SafeSave::writeWhole(f, bytes) || !SafeSave::commit(f)) {
        result.ok = false;
        result.message = QStringLiteral("%1 could not be written: %2").arg(path, f.errorString());
    }
    return result;
}

QStringList splitLines(const QByteArray &bytes)
{
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        text = QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    else
        text = Ansi::toUnicode(bytes);

    QStringList lines;
    const QChar *p = text.constData();
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c != u'\r' && c != u'\n')
            continue;
        lines << text.mid(start, i - start);
        if (c == u'\r' && i + 1 < n && p[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

Result readLines(const QString &path, QStringList *lines)
{
    Result result;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        result.ok = false;
        result.message = QStringLiteral("%1 could not be read: %2").arg(path, f.errorString());
        return result;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        result.ok = false;
        result.message = QStringLiteral("%1 could not be read: %2").arg(path, f.errorString());
        return result;
    }
    *lines = splitLines(bytes);
    return result;
}

bool splitFields(const QString &line, Fields *fields)
{
    QString *out[4] = {&fields->name, &fields->countryCode, &fields->areaCode, &fields->number};
    const qsizetype n = line.size();
    qsizetype pos = 0;
    for (int k = 0; k < 4; ++k) {
        if (k > 0) {
            if (pos >= n || line.at(pos) != u',')
                return false;
            ++pos;
        }
        if (pos >= n || line.at(pos) != u'"')
            return false;
        ++pos;
        QString value;
        for (;;) {
            const qsizetype quote = line.indexOf(u'"', pos);
            if (quote < 0)
                return false; // the field never closes
            value += QStringView(line).mid(pos, quote - pos);
            if (quote + 1 < n && line.at(quote + 1) == u'"') {
                value += u'"';
                pos = quote + 2;
                continue;
            }
            pos = quote + 1;
            break;
        }
        *out[k] = value;
    }
    return true;
}

Result importLines(const QStringList &lines, const QVector<DirectoryEntry> &directory,
                   QVector<DirectoryEntry> *merged, const std::function<void(int i)> &progress)
{
    Result result;
    QVector<DirectoryEntry> table = directory;
    // Names as FindDirectoryEntry compares them (letter case ignored); a set,
    // so a file of a hundred thousand lines is not a hundred thousand scans.
    QSet<QString> known;
    known.reserve(table.size() + lines.size());
    for (const DirectoryEntry &e : table)
        known.insert(e.Name.toCaseFolded());

    const int c = int(lines.size());
    for (int i = 2; i <= c; ++i) {
        if (progress)
            progress(i);
        Fields f;
        if (!splitFields(lines.at(i - 1), &f)) {
            result.ok = false;
            result.line = i;
            result.added = 0;
            result.message = QStringLiteral("line %1 is not four quoted fields separated by commas")
                                 .arg(i);
            return result;
        }
        if (f.name.isEmpty())
            continue;
        const QString key = f.name.toCaseFolded();
        if (known.contains(key))
            continue;
        known.insert(key);
        DirectoryEntry e;
        e.Name = f.name;
        FindNonNumber(f.countryCode);
        FindNonNumber(f.areaCode);
        FindNonNumber(f.number);
        e.CountryCode = f.countryCode;
        e.AreaCode = f.areaCode;
        e.Number = f.number;
        DirectoryEdit::add(table, e);
        ++result.added;
    }
    *merged = std::move(table);
    return result;
}

FileResult saveImportedDirectory(const DataFolder &folder, const QVector<DirectoryEntry> &directory,
                                 const std::function<void(int k)> &progress)
{
    // The old file is copied, not renamed away: a failure between the two
    // steps must never leave the data folder without a phones.dat.
    QFile old(folder.phones());
    if (old.exists()) {
        FileResult result;
        QByteArray bytes;
        if (!old.open(QIODevice::ReadOnly)) {
            result.error = FileError::Io;
            result.message = QStringLiteral("phones.dat could not be read for its backup: %1")
                                 .arg(old.errorString());
            return result;
        }
        bytes = old.readAll();
        old.close();
        QSaveFile bak(folder.phonesBak());
        if (!bak.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
            || !SafeSave::writeWhole(bak, bytes) || !SafeSave::commit(bak)) {
            result.error = FileError::Io;
            result.message = QStringLiteral("%1 could not be written: %2")
                                 .arg(fileName(folder.phonesBak()), bak.errorString());
            return result;
        }
    }
    return DirectoryEdit::save(folder.phones(), directory, progress);
}

} // namespace CsvExchange
