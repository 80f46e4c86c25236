#pragma once
// Binary data files: a plain concatenation of records, no header, no count.
//   String: u16 LE byte count n, then n Windows-1252 bytes.
//   Long:   4 bytes LE two's complement.
//   Dynamic byte array: u16 LE dimension count d (0 = never bounded, nothing
//   follows); per dimension u32 LE element count and u32 LE lower bound; then
//   the elements, one byte each.
// Readers never trust their input: a record that is not whole ends the load,
// the whole records before it are kept, and the result says where and why.
// Writers replace the file atomically (temporary file + rename).
#include "store/records.h"

#include <QString>
#include <QVector>

#include <functional>

enum class FileError {
    None,
    Io,        // the file could not be opened, read, written or renamed
    Truncated, // the data ends inside a record
    Malformed, // a length or dimension that cannot be right
    TooLong,   // a string of more than 65535 bytes cannot be stored
    Refused,   // saves of the tables are refused until the program restarts
};

struct FileResult {
    FileError error = FileError::None;
    qint64 offset = -1;   // byte offset of the first record that is not whole
    int recordsRead = 0;  // whole records taken from the file
    QString message;      // human-readable, names the file and offset
    QString damagedCopy;  // path of NAME.damaged kept beside, when one was made
    bool ok() const { return error == FileError::None; }
};

namespace DataFiles {

// Record codecs on a byte buffer, usable by tools and tests. encode gives an
// empty array when a text is longer than 65535 bytes.
QByteArray encode(const ServiceCentre &r);
QByteArray encode(const DirectoryEntry &r);
QByteArray encode(const NameRecord &r);
QByteArray encode(const QueueEntry &r);

// Every whole record of bytes into out; on damage, offset is where the first
// record that is not whole starts.
template <typename T>
FileResult decodeAll(const QByteArray &bytes, QVector<T> *out);

// Load rules of the program (create a missing file empty; the empty-file
// rules; smsc.dat always yields at least one centre). On damage, the whole
// records before it are used and the file is copied to NAME.damaged before
// anything can rewrite it; smsc.dat and the queue still get an element 0
// when not even the first record is whole. smsc.dat and queue.dat are
// created readable by the owner only.
// A byte array whose lower bound is not 0 (the program never writes one)
// is read with its bytes and saved again with bound 0.
FileResult loadServiceCentres(const QString &path, QVector<ServiceCentre> *table);
FileResult loadDirectory(const QString &path, QVector<DirectoryEntry> *table);
FileResult loadNames(const QString &path, QVector<NameRecord> *table);
FileResult loadQueue(const QString &path, QVector<QueueEntry> *table);

// Save: every element in index order, replacing the file atomically;
// progress(index), when given, is called before each record is written. A
// string longer than 65535 bytes refuses the save (FileError::TooLong), the
// old file stays.
FileResult saveServiceCentres(const QString &path, const QVector<ServiceCentre> &table);
FileResult saveDirectory(const QString &path, const QVector<DirectoryEntry> &table,
                         const std::function<void(int)> &progress = {});
FileResult saveNames(const QString &path, const QVector<NameRecord> &table);
FileResult saveQueue(const QString &path, const QVector<QueueEntry> &table,
                     const std::function<void(int)> &progress = {});

// After a restore the files in the data folder root are newer than the tables
// in memory. Until the program restarts, saves of the centres, the directory
// and the group files below root are refused (FileError::Refused) so that no
// command writes the old tables over the restored files; the queue is not
// restored and may still be saved. An empty root lifts the refusal.
void refuseTableSaves(const QString &root);

} // namespace DataFiles
