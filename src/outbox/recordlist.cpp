/*
 * Lists a folder's *.msg files and turns each into a table row, reading only the head of every
 * file. setFolder resets the model and records the file names. readMore reads rows into m_unshown,
 * and showRead moves them into m_rows in one insertion. loadMore does both steps. A chosen sort is
 * reapplied once loading ends. readRecordText gives the viewer a capped copy of one file.
 */
#include "outbox/recordlist.h"

#include "outbox/outboxrecord.h"
#include "store/ansi.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <numeric>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool hasMsgExtension(const char *name, size_t len)
{
    // Compares the last four bytes ignoring case, so "a.MSG" matches; names shorter than four
    // bytes are rejected before any pointer arithmetic.
    return len >= 4 && strncasecmp(name + len - 4, ".msg", 4) == 0;
}

// Reads at most limit bytes of a regular file. O_NONBLOCK keeps a named
// pipe that happens to end in ".msg" from stopping the window.
QByteArray readHead(const QString &path, qint64 limit, bool *truncated, int *err)
{
    *truncated = false;
    *err = 0;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *err = errno;
        return QByteArray();
    }
    struct stat st {};
    // st is zero-filled, so a failed fstat reports EINVAL rather than EISDIR; pipes and devices
    // also give EINVAL.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return QByteArray();
    }
    // Sized from the length at fstat time: a 10000-byte file with limit 4096 reads 4096 bytes, and
    // a 300-byte file reads 300.
    const qint64 want = std::min<qint64>(limit, st.st_size);
    QByteArray bytes(int(want), Qt::Uninitialized);
    qint64 got = 0;
    while (got < want) {
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(want - got));
        // End of file before want means the file shrank; the loop stops and keeps what arrived.
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *err = errno;
            break;
        }
        got += n;
    }
    // Drops the unfilled tail after a short read or a read error; bytes read before an error are
    // kept, with *err set.
    bytes.truncate(int(got));
    // A file that grew while it was read counts by what it holds now.
    char probe;
    *truncated = got == limit && ::read(fd, &probe, 1) > 0;
    ::close(fd);
    return bytes;
}

} // namespace

namespace Outbox {

QStringList listRecordFiles(const QString &folder)
{
    QStringList names;
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    // Symlinks and unknown entry types are resolved relative to this descriptor; fstatat with
    // flags 0 follows links, so only links to regular files count.
    const int dfd = ::dirfd(dir);
    while (const dirent *e = ::readdir(dir)) {
        const size_t len = std::strlen(e->d_name);
        if (!hasMsgExtension(e->d_name, len))
            continue;
        bool isFile = e->d_type == DT_REG;
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            struct stat st {};
            isFile = ::fstatat(dfd, e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
        }
        if (isFile)
            names << QFile::decodeName(QByteArray(e->d_name, int(len)));
    }
    ::closedir(dir);
    return names;
}

RecordRow readRecordRow(const QString &folder, const QString &fileName)
{
    bool truncated = false;
    int err = 0;
    const QString text =
        Ansi::toUnicode(readHead(folder + u'/' + fileName, kRecordHeadBytes, &truncated, &err));
    // The read error is ignored here: an unreadable file yields the columns of an empty text.
    return {fileName, listDateColumn(text), readSentTo(text), readStatus(text)};
}

QString readRecordText(const QString &path, qint64 limit, bool *truncated, QString *error)
{
    bool cut = false;
    int err = 0;
    const QByteArray bytes = readHead(path, limit, &cut, &err);
    if (truncated)
        *truncated = cut;
    if (error)
        *error = err ? QString::fromLocal8Bit(std::strerror(err)) : QString();
    return Ansi::toUnicode(bytes);
}

RecordListModel::RecordListModel(QObject *parent) : QAbstractTableModel(parent) {}

void RecordListModel::setFolder(const QString &folder)
{
    beginResetModel();
    m_folder = folder;
    m_rows.clear();
    m_unshown.clear();
    // An empty path lists nothing, so loading() is false at once.
    m_pending = folder.isEmpty() ? QStringList() : listRecordFiles(folder);
    m_next = 0;
    m_rows.reserve(m_pending.size());
    endResetModel();
}

bool RecordListModel::loadMore(int count)
{
    readMore(count);
    showRead();
    return loading();
}

bool RecordListModel::readMore(int count)
{
    // A negative count reads nothing; the end is clamped to the names left.
    const int end = std::min<int>(m_next + std::max(count, 0), m_pending.size());
    for (; m_next < end; ++m_next)
        m_unshown.append(readRecordRow(m_folder, m_pending.at(m_next)));
    return m_next < m_pending.size();
}

void RecordListModel::showRead()
{
    if (m_unshown.isEmpty())
        return;
    const int first = int(m_rows.size());
    // One insertion for every unshown row: with 100 rows shown and 50 unshown, rows 100 to 149 are
    // inserted.
    beginInsertRows(QModelIndex(), first, first + int(m_unshown.size()) - 1);
    for (RecordRow &r : m_unshown)
        m_rows.append(std::move(r));
    m_unshown.clear();
    endInsertRows();
    // Sorting waits until the last batch is shown. Until then, rows read after a sort are appended
    // below the sorted ones.
    if (!loading() && m_sortColumn >= 0)
        applySort();
}

QString RecordListModel::pathOf(int r) const
{
    // r must be a valid row; at() does no bounds recovery.
    return m_folder + u'/' + m_rows.at(r).fileName;
}

int RecordListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RecordListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RecordListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const RecordRow &r = m_rows.at(index.row());
    // The tooltip carries the same text as the cell, so a cut-off column can still be read in
    // full.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        switch (index.column()) {
        case DateColumn: return r.date;
        case ToColumn: return r.to;
        case StatusColumn: return r.status;
        default: break;
        }
    }
    return QVariant();
}

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case DateColumn: return QStringLiteral("Date Sent:");
    case ToColumn: return QStringLiteral("To:");
    case StatusColumn: return QStringLiteral("Status:");
    default: return QVariant();
    }
}

void RecordListModel::sort(int column, Qt::SortOrder order)
{
    // A click on Status leaves the previous sort column and order untouched.
    if (column != DateColumn && column != ToColumn)
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    applySort();
}

void RecordListModel::applySort()
{
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const int n = int(m_rows.size());
    // Case-folded keys once, then plain comparisons: much cheaper than
    // folding inside every comparison of a large folder.
    QVector<QString> keys(n);
    // Date keys like "2026-12-13 09:05:00" sort chronologically as text. A date that would not
    // parse keeps its long form and sorts among them by text.
    for (int i = 0; i < n; ++i)
        keys[i] = (m_sortColumn == DateColumn ? m_rows.at(i).date : m_rows.at(i).to).toCaseFolded();
    // The sort permutes row indices. stable_sort keeps equal keys in their current order, and
    // swapping the arguments for descending order keeps that stability.
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    if (m_sortOrder == Qt::AscendingOrder)
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return keys.at(a) < keys.at(b); });
    else
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return keys.at(b) < keys.at(a); });

    QVector<RecordRow> sorted;
    sorted.reserve(n);
    std::vector<int> newRow(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        sorted.append(std::move(m_rows[order[size_t(i)]]));
        // newRow maps each old row to its new position: order {2,0,1} gives newRow[2]=0,
        // newRow[0]=1 and newRow[1]=2.
        newRow[size_t(order[size_t(i)])] = i;
    }
    m_rows = std::move(sorted);

    // Persistent indexes, such as a view's selection and current item, are moved to their rows'
    // new places so they stay on the same records.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &i : before)
        after << index(newRow[size_t(i.row())], i.column());
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace Outbox
