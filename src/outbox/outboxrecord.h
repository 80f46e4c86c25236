#pragma once
// One outbox record: nine CR LF lines of Windows-1252 text in Pager/Outbox,
// named "yyMMdd HHmmss.msg" from the local time it was written. A second
// record in the same second gets a counter before ".msg" ("... (2).msg") so
// that nothing is replaced. Dates and times use fixed formats, independent
// of the user's locale, that read back.
#include "store/records.h"

#include <QDateTime>
#include <QString>
#include <QVector>

namespace Outbox {

// Fixed formats: long date "dddd, d MMMM yyyy" (English names), long time
// "HH:mm:ss", short date "yyyy-MM-dd".
QString longDate(const QDate &d);
QString longTime(const QTime &t);
QString shortDate(const QDate &d);
QDate parseLongDate(const QString &text); // invalid when it is not one

// The record text (lines 1..9, CR LF each) as it is written.
QString recordText(const QString &status, const QueueEntry &entry,
                   const QString &centreName, const QDateTime &now);

struct WriteResult {
    bool ok = false;
    QString path;
    QString error; // the text for the status line on failure
};
// centreName is the ProviderName at the entry's ServiceIndex (the caller
// resolves it); an entry whose ServiceIndex is -1 is written as "Unknown".
// The file is created new, readable by the owner only; on failure nothing
// is left behind and error holds the status-line text.
WriteResult WriteOutboxRecord(const QString &outboxFolder, const QString &status,
                              const QueueEntry &entry, const QString &centreName,
                              const QDateTime &now);

// A record in two steps, for a caller that keeps another file in step with
// the outbox (the unsent messages): writePendingRecord writes the whole
// record, flushed to disk, under a hidden name that is not a ".msg" (so no
// reader lists it) and carries tag; publishPendingRecord then gives it its
// record name, claimed as WriteOutboxRecord claims one. A program killed in
// between leaves the pending file: pendingRecords finds those, and the
// caller publishes or discards each one (discardPendingRecord), depending on
// whether the other file still holds the message. A pending record that was
// already given its name is only tidied away by either call.
WriteResult writePendingRecord(const QString &outboxFolder, const QString &status,
                               const QueueEntry &entry, const QString &centreName,
                               const QDateTime &now, qint32 tag);
WriteResult publishPendingRecord(const QString &pendingPath);
void discardPendingRecord(const QString &pendingPath);
struct PendingRecord {
    QString path;
    qint32 tag = 0;
};
QVector<PendingRecord> pendingRecords(const QString &outboxFolder);

// Status, recipient and centre are written on one line each: control
// characters in them become blanks. The message line is written as queued.
//
// Field readers: case-sensitive, never rewriting a file. A label is looked
// for at the start of a line first, then anywhere (first occurrence).
QString readDate(const QString &text);
QString readTime(const QString &text);
QString readSentTo(const QString &text);
QString readStatus(const QString &text);
QString listDateColumn(const QString &text); // short date + " " + time
QString readPreview(const QString &text);    // from "Message:" to the end
QString readResendCentre(const QString &text);
QString readResendRecipient(const QString &text);
QString readResendMessage(const QString &text);
QString readFile(const QString &path); // whole file as Windows-1252 text

// What Send Again puts back into the compose panel: the recipient split at
// fixed places (two digits of country code, four of area code, the rest as
// number), the message and the centre's name. Every field comes from the
// record; a missing label leaves the fixed fallback text in its place.
struct ResendFields {
    QString countryCode;
    QString areaCode;
    QString number;
    QString message;
    QString centre;
};
ResendFields resendFields(const QString &text);

} // namespace Outbox
