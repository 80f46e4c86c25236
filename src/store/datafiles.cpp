#include "store/datafiles.h"

#include "store/ansi.h"
#include "store/safesave.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

constexpr int kMaxString = 0xFFFF;

// ---------------------------------------------------------------- writing

class Writer
{
public:
    explicit Writer(QByteArray *out) : m_out(out) {}

    void u16(quint16 v)
    {
        m_out->append(char(v & 0xFF));
        m_out->append(char(v >> 8));
    }
    void u32(quint32 v)
    {
        for (int s = 0; s < 32; s += 8)
            m_out->append(char((v >> s) & 0xFF));
    }
    void i32(qint32 v) { u32(quint32(v)); }
    void str(const QString &s)
    {
        const QByteArray bytes = Ansi::fromUnicode(s);
        // The length prefix is 16 bits; a longer text would be stored with a
        // wrong length and break every record after it.
        if (bytes.size() > kMaxString) {
            m_tooLong = true;
            return;
        }
        u16(quint16(bytes.size()));
        m_out->append(bytes);
    }
    void array(bool bounded, const QByteArray &bytes)
    {
        if (!bounded) {
            u16(0);
            return;
        }
        u16(1);
        u32(quint32(bytes.size()));
        u32(0); // lower bound
        m_out->append(bytes);
    }
    bool tooLong() const { return m_tooLong; }

private:
    QByteArray *m_out;
    bool m_tooLong = false;
};

void put(Writer &w, const ServiceCentre &r)
{
    w.str(r.ProviderName);
    w.str(r.Password);
    w.str(r.TapiDevice);
    w.str(r.CountryCode);
    w.str(r.AreaCode);
    w.str(r.Number);
    w.str(r.ProviderMaxChars);
    w.i32(r.ProviderAutoSplit);
    w.i32(r.ProviderMultiMessage);
    w.array(r.ReservedArrayBounded, r.ReservedArray);
    w.array(r.DeviceConfigBounded, r.DeviceConfig);
    w.str(r.MaxMessages);
}

void put(Writer &w, const DirectoryEntry &r)
{
    w.str(r.Name);
    w.str(r.CountryCode);
    w.str(r.AreaCode);
    w.str(r.Number);
    w.str(r.Service);
}

void put(Writer &w, const NameRecord &r) { w.str(r.Name); }

void put(Writer &w, const QueueEntry &r)
{
    w.str(r.CountryCode);
    w.str(r.AreaCode);
    w.str(r.Number);
    w.str(r.Message);
    w.i32(r.MessageId);
    w.i32(r.ServiceIndex);
    w.str(r.ServiceName);
}

// ---------------------------------------------------------------- reading

class Reader
{
public:
    explicit Reader(const QByteArray &bytes) : m_bytes(bytes) {}

    qint64 pos() const { return m_pos; }
    qint64 remaining() const { return m_bytes.size() - m_pos; }
    bool atEnd() const { return m_pos >= m_bytes.size(); }
    bool failed() const { return m_error != FileError::None; }
    FileError error() const { return m_error; }
    const QString &why() const { return m_why; }

    bool u16(quint16 *v)
    {
        if (!need(2, "a length"))
            return false;
        *v = quint16(byte(0) | (byte(1) << 8));
        m_pos += 2;
        return true;
    }
    bool u32(quint32 *v)
    {
        if (!need(4, "a number"))
            return false;
        *v = quint32(byte(0)) | (quint32(byte(1)) << 8) | (quint32(byte(2)) << 16)
            | (quint32(byte(3)) << 24);
        m_pos += 4;
        return true;
    }
    bool i32(qint32 *v)
    {
        quint32 u = 0;
        if (!u32(&u))
            return false;
        *v = qint32(u);
        return true;
    }
    bool str(QString *s)
    {
        quint16 n = 0;
        if (!u16(&n))
            return false;
        if (!need(n, "a text"))
            return false;
        *s = Ansi::toUnicode(m_bytes.mid(qsizetype(m_pos), n));
        m_pos += n;
        return true;
    }
    bool array(bool *bounded, QByteArray *bytes)
    {
        quint16 dims = 0;
        if (!u16(&dims))
            return false;
        if (dims == 0) {
            *bounded = false;
            bytes->clear();
            return true;
        }
        // The program only ever stores one-dimensional byte arrays. Any other
        // dimension count is garbage, and trusting it would let one bad word
        // claim gigabytes.
        if (dims != 1)
            return fail(FileError::Malformed,
                        QStringLiteral("an array with %1 dimensions").arg(dims));
        quint32 count = 0;
        quint32 lower = 0;
        if (!u32(&count) || !u32(&lower))
            return false;
        // The lower bound is always 0 when the program writes; another value
        // changes nothing about the bytes, so it is read and not kept.
        Q_UNUSED(lower);
        if (qint64(count) > remaining())
            return fail(FileError::Truncated,
                        QStringLiteral("an array of %1 bytes runs past the end").arg(count));
        *bounded = true;
        *bytes = m_bytes.mid(qsizetype(m_pos), qsizetype(count));
        m_pos += count;
        return true;
    }

private:
    int byte(int k) const { return uchar(m_bytes.at(qsizetype(m_pos) + k)); }
    bool need(qint64 n, const char *what)
    {
        if (remaining() >= n)
            return true;
        return fail(FileError::Truncated,
                    QStringLiteral("%1 runs past the end").arg(QLatin1String(what)));
    }
    bool fail(FileError e, const QString &why)
    {
        if (m_error == FileError::None) {
            m_error = e;
            m_why = why;
        }
        return false;
    }

    const QByteArray &m_bytes;
    qint64 m_pos = 0;
    FileError m_error = FileError::None;
    QString m_why;
};

bool get(Reader &r, ServiceCentre *c)
{
    return r.str(&c->ProviderName) && r.str(&c->Password) && r.str(&c->TapiDevice)
        && r.str(&c->CountryCode) && r.str(&c->AreaCode) && r.str(&c->Number)
        && r.str(&c->ProviderMaxChars) && r.i32(&c->ProviderAutoSplit)
        && r.i32(&c->ProviderMultiMessage)
        && r.array(&c->ReservedArrayBounded, &c->ReservedArray)
        && r.array(&c->DeviceConfigBounded, &c->DeviceConfig) && r.str(&c->MaxMessages);
}

bool get(Reader &r, DirectoryEntry *e)
{
    return r.str(&e->Name) && r.str(&e->CountryCode) && r.str(&e->AreaCode)
        && r.str(&e->Number) && r.str(&e->Service);
}

bool get(Reader &r, NameRecord *n) { return r.str(&n->Name); }

bool get(Reader &r, QueueEntry *q)
{
    return r.str(&q->CountryCode) && r.str(&q->AreaCode) && r.str(&q->Number)
        && r.str(&q->Message) && r.i32(&q->MessageId) && r.i32(&q->ServiceIndex)
        && r.str(&q->ServiceName);
}

// ---------------------------------------------------------------- files

QString fileName(const QString &path) { return QFileInfo(path).fileName(); }

QFileDevice::Permissions ownerOnly()
{
    return QFileDevice::ReadOwner | QFileDevice::WriteOwner;
}

// Keeps the damaged bytes beside the file before anything can rewrite it,
// so that what the load could not use is not lost.
QString keepDamagedCopy(const QString &path, const QByteArray &bytes, bool secret)
{
    const QString copy = path + QStringLiteral(".damaged");
    QSaveFile f(copy);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    if (secret)
        f.setPermissions(ownerOnly());
    if (!SafeSave::writeWhole(f, bytes) || !SafeSave::commit(f))
        return QString();
    return copy;
}

struct LoadRules {
    bool emptyGivesOne;   // smsc.dat: an empty file still yields one centre
    bool keepsElementZero; // smsc.dat and the queue: element 0 must exist
    bool secret;          // created readable by the owner only
};

template <typename T>
FileResult loadFile(const QString &path, QVector<T> *table, LoadRules rules)
{
    FileResult result;
    QFile f(path);
    QByteArray bytes;
    if (!QFileInfo::exists(path)) {
        // A missing file is created empty, as every load of the program does.
        const bool created = rules.secret
            ? f.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly())
            : f.open(QIODevice::WriteOnly | QIODevice::NewOnly);
        if (!created) {
            result.error = FileError::Io;
            result.message = QStringLiteral("%1 could not be created: %2")
                                 .arg(fileName(path), f.errorString());
        }
    } else if (f.open(QIODevice::ReadOnly)) {
        bytes = f.readAll();
        if (f.error() != QFileDevice::NoError) {
            result.error = FileError::Io;
            result.message = QStringLiteral("%1 could not be read: %2")
                                 .arg(fileName(path), f.errorString());
            bytes.clear();
        }
    } else {
        result.error = FileError::Io;
        result.message = QStringLiteral("%1 could not be read: %2")
                             .arg(fileName(path), f.errorString());
    }
    f.close();

    if (bytes.isEmpty()) {
        // smsc.dat always gives one (empty) centre; the other files leave the
        // table as it was.
        if (rules.emptyGivesOne)
            *table = QVector<T>(1);
        return result;
    }

    QVector<T> records;
    result = DataFiles::decodeAll(bytes, &records);
    if (!result.ok()) {
        result.damagedCopy = keepDamagedCopy(path, bytes, rules.secret);
        result.message = QStringLiteral("%1 is damaged at byte %2 (%3); %4 whole records were used")
                             .arg(fileName(path))
                             .arg(result.offset)
                             .arg(result.message)
                             .arg(result.recordsRead);
        if (!result.damagedCopy.isEmpty())
            result.message += QStringLiteral(", the file was kept as %1")
                                  .arg(fileName(result.damagedCopy));
        else
            result.message += QStringLiteral(", and a copy could not be kept");
    }
    if (records.isEmpty() && rules.keepsElementZero)
        records.resize(1);
    *table = records;
    return result;
}

QString g_refusedRoot;

// Whether path lies in the folder whose table saves are refused.
bool refused(const QString &path)
{
    if (g_refusedRoot.isEmpty())
        return false;
    const QString abs = QFileInfo(path).absoluteFilePath();
    return abs.startsWith(g_refusedRoot + u'/');
}

FileResult refusal(const QString &path)
{
    FileResult result;
    result.error = FileError::Refused;
    result.message = QStringLiteral("%1 was not saved: data was restored from a backup, "
                                    "and Tellaro must be restarted first")
                         .arg(fileName(path));
    return result;
}

template <typename T>
FileResult saveFile(const QString &path, const QVector<T> &table, bool secret,
                    const std::function<void(int)> &progress = {})
{
    FileResult result;
    QByteArray bytes;
    Writer w(&bytes);
    for (int i = 0; i < table.size(); ++i) {
        if (progress)
            progress(i);
        put(w, table.at(i));
        if (w.tooLong()) {
            result.error = FileError::TooLong;
            result.offset = i;
            result.message = QStringLiteral("%1 was not saved: record %2 holds a text of "
                                            "more than 65535 characters")
                                 .arg(fileName(path))
                                 .arg(i);
            return result;
        }
    }

    // Written beside the old file and renamed over it, so a crash or a full
    // disk leaves the old file whole.
    // Unbuffered: a short write (disk full, file size limit) must show in
    // write()'s count; through the buffer, commit() would rename the
    // truncated file over the old one without complaint.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        result.error = FileError::Io;
        result.message = QStringLiteral("%1 could not be written: %2")
                             .arg(fileName(path), f.errorString());
        return result;
    }
    if (secret)
        f.setPermissions(ownerOnly());
    if (!SafeSave::writeWhole(f, bytes) || !SafeSave::commit(f)) {
        result.error = FileError::Io;
        result.message = QStringLiteral("%1 could not be written: %2")
                             .arg(fileName(path), f.errorString());
        return result;
    }
    result.recordsRead = table.size();
    return result;
}

template <typename T>
QByteArray encodeOne(const T &r)
{
    QByteArray bytes;
    Writer w(&bytes);
    put(w, r);
    return w.tooLong() ? QByteArray() : bytes;
}

} // namespace

namespace DataFiles {

QByteArray encode(const ServiceCentre &r) { return encodeOne(r); }
QByteArray encode(const DirectoryEntry &r) { return encodeOne(r); }
QByteArray encode(const NameRecord &r) { return encodeOne(r); }
QByteArray encode(const QueueEntry &r) { return encodeOne(r); }

template <typename T>
FileResult decodeAll(const QByteArray &bytes, QVector<T> *out)
{
    FileResult result;
    out->clear();
    Reader r(bytes);
    while (!r.atEnd()) {
        const qint64 start = r.pos();
        T record;
        if (!get(r, &record)) {
            result.error = r.error();
            result.offset = start;
            result.message = r.why();
            break;
        }
        out->append(record);
    }
    result.recordsRead = out->size();
    return result;
}

template FileResult decodeAll(const QByteArray &, QVector<ServiceCentre> *);
template FileResult decodeAll(const QByteArray &, QVector<DirectoryEntry> *);
template FileResult decodeAll(const QByteArray &, QVector<NameRecord> *);
template FileResult decodeAll(const QByteArray &, QVector<QueueEntry> *);

FileResult loadServiceCentres(const QString &path, QVector<ServiceCentre> *table)
{
    return loadFile(path, table, LoadRules{true, true, true});
}

FileResult loadDirectory(const QString &path, QVector<DirectoryEntry> *table)
{
    return loadFile(path, table, LoadRules{false, false, false});
}

FileResult loadNames(const QString &path, QVector<NameRecord> *table)
{
    return loadFile(path, table, LoadRules{false, false, false});
}

FileResult loadQueue(const QString &path, QVector<QueueEntry> *table)
{
    return loadFile(path, table, LoadRules{false, true, true});
}

FileResult saveServiceCentres(const QString &path, const QVector<ServiceCentre> &table)
{
    if (refused(path))
        return refusal(path);
    return saveFile(path, table, true);
}

FileResult saveDirectory(const QString &path, const QVector<DirectoryEntry> &table,
                         const std::function<void(int)> &progress)
{
    if (refused(path))
        return refusal(path);
    return saveFile(path, table, false, progress);
}

FileResult saveNames(const QString &path, const QVector<NameRecord> &table)
{
    if (refused(path))
        return refusal(path);
    return saveFile(path, table, false);
}

FileResult saveQueue(const QString &path, const QVector<QueueEntry> &table,
                     const std::function<void(int)> &progress)
{
    return saveFile(path, table, true, progress);
}

void refuseTableSaves(const QString &root)
{
    g_refusedRoot = root.isEmpty() ? QString() : QFileInfo(root).absoluteFilePath();
}

} // namespace DataFiles
