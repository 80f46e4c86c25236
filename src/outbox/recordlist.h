#pragma once
// The record list of the folder browser as a table model: one row per *.msg
// file of a folder, with the date column, the recipient and the status that
// the reading rules of an outbox record give.
//
// A folder can hold tens of thousands of records, so the model lists the
// file names first and reads the records in batches the window asks for
// (loadMore) between its events. Only the head of each file is read: every
// label the list needs sits in the first lines of a record, and a file that
// is huge or no record at all must not be read whole into the list.
#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <QVector>

namespace Outbox {

// Bytes of a file the list reads; a record's labelled lines come well
// within them.
constexpr qint64 kRecordHeadBytes = 4096;

struct RecordRow {
    QString fileName; // as on disk
    QString date;     // the list's date column
    QString to;
    QString status;
};

// The file names matching *.msg (any letter case) that are files or links
// to files, in the order the directory listing gives them.
QStringList listRecordFiles(const QString &folder);

// The list's columns for one file, read from at most kRecordHeadBytes. A
// file that cannot be read, or is not a regular file, gives the columns of
// an empty text.
RecordRow readRecordRow(const QString &folder, const QString &fileName);

// Up to limit bytes of a regular file as Windows-1252 text; *truncated
// tells whether there was more. Empty for a file that cannot be read, with
// *error set.
QString readRecordText(const QString &path, qint64 limit, bool *truncated = nullptr,
                       QString *error = nullptr);

class RecordListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { DateColumn, ToColumn, StatusColumn, ColumnCount };

    explicit RecordListModel(QObject *parent = nullptr);

    // Forgets the rows and lists the file names of folder (an empty path
    // lists nothing). Rows appear as loadMore reads them.
    void setFolder(const QString &folder);
    QString folder() const { return m_folder; }
    // Reads up to count more records and shows them with those read
    // before; false once every file is listed.
    bool loadMore(int count);
    // Reads up to count more records without showing them yet: a view lays
    // out all its rows again for every insertion, so a large folder joins
    // it in a few large batches rather than many small ones. False once
    // every file is read.
    bool readMore(int count);
    // Shows the rows read and not shown yet, in one insertion.
    void showRead();
    int unshownCount() const { return int(m_unshown.size()); }
    bool loading() const { return m_next < m_pending.size() || !m_unshown.isEmpty(); }
    int total() const { return int(m_pending.size()); }

    const RecordRow &row(int r) const { return m_rows.at(r); }
    QString pathOf(int r) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Date and To sort by their text ignoring case; the status column does
    // not sort. Rows read after a sort join in sorted order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

private:
    void applySort();

    QString m_folder;
    QStringList m_pending;
    int m_next = 0;
    QVector<RecordRow> m_rows;
    QVector<RecordRow> m_unshown;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

} // namespace Outbox
