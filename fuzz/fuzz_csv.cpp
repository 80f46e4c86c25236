// The directory's comma-separated import (and the export it reads back).
// Property: an import either names a malformed line and leaves the
// directory as it was, or appends entries with names that are not empty and
// not already there (letter case ignored); exporting what was imported and
// importing that again gives the same names, and a second such round trip
// changes nothing at all.
#include "fuzz_check.h"

#include "directory/csvexchange.h"
#include "store/ansi.h"

#include <QSet>

namespace {

QVector<DirectoryEntry> reimport(const QVector<DirectoryEntry> &entries)
{
    QVector<DirectoryEntry> back;
    const CsvExchange::Result r = CsvExchange::importLines(
        CsvExchange::splitLines(CsvExchange::exportBytes(entries)), {}, &back);
    FUZZ_CHECK(r.ok);
    return back;
}

QStringList names(const QVector<DirectoryEntry> &entries)
{
    QStringList out;
    for (const DirectoryEntry &e : entries)
        out << e.Name;
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    DirectoryEntry existing;
    existing.Name = QStringLiteral("Alice");
    existing.Number = QStringLiteral("5551111");
    const QVector<DirectoryEntry> directory{existing};

    const QStringList lines = CsvExchange::splitLines(bytes);
    for (const QString &l : lines)
        FUZZ_CHECK(!l.contains(u'\r') && !l.contains(u'\n'));
    QVector<DirectoryEntry> merged = directory;
    const CsvExchange::Result r = CsvExchange::importLines(lines, directory, &merged);
    if (!r.ok) {
        FUZZ_CHECK(merged == directory);
        FUZZ_CHECK(r.line >= 2 && r.line <= lines.size() && !r.message.isEmpty());
        return 0;
    }
    FUZZ_CHECK(merged.size() == directory.size() + r.added);
    FUZZ_CHECK(merged.mid(0, directory.size()) == directory);
    QSet<QString> seen;
    for (const DirectoryEntry &e : merged) {
        FUZZ_CHECK(!e.Name.isEmpty());
        FUZZ_CHECK(!seen.contains(e.Name.toLower()));
        seen.insert(e.Name.toLower());
    }

    // The export is Windows-1252: only names it can carry come back as they were.
    for (const DirectoryEntry &e : merged) {
        if (Ansi::toUnicode(Ansi::fromUnicode(e.Name)) != e.Name)
            return 0;
    }
    const QVector<DirectoryEntry> once = reimport(merged);
    FUZZ_CHECK(names(once) == names(merged));
    FUZZ_CHECK(reimport(once) == reimport(reimport(once)));
    return 0;
}
