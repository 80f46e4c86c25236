// tellaro-data: prints the records of Tellaro's binary data files as JSON,
// one object per line, through the program's own file code. Meant for
// looking into a user's data folder and for scripts; it never writes.
#include "store/datafiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace {

const char kUsage[] =
    "Usage: tellaro-data dump [--type smsc|phones|queue|names] [--show-passwords] FILE...\n"
    "\n"
    "Prints every record of each Tellaro data file as one JSON object per line,\n"
    "with the record's field names. Byte arrays are printed as an object with\n"
    "\"bounded\" (whether the array was ever given bounds) and \"hex\".\n"
    "\n"
    "The record type follows from the file name: smsc.dat holds service centres,\n"
    "phones.dat (and phones.bak) directory entries, queue.dat queued messages and\n"
    "any other .dat file names (group.dat and the group member files). A trailing\n"
    ".damaged is ignored for this. --type overrides the file name.\n"
    "\n"
    "Passwords are printed as \"***\" unless --show-passwords is given.\n"
    "\n"
    "Exit status: 0 when every file was read whole; 1 when a file could not be\n"
    "read or is not whole (its whole records are printed first, then a message\n"
    "on standard error names the file and the byte offset); 2 on a usage error.\n";

enum class Type { Unknown, Smsc, Phones, Queue, Names };

Type typeFromWord(const QString &w)
{
    if (w == QLatin1String("smsc"))
        return Type::Smsc;
    if (w == QLatin1String("phones"))
        return Type::Phones;
    if (w == QLatin1String("queue"))
        return Type::Queue;
    if (w == QLatin1String("names"))
        return Type::Names;
    return Type::Unknown;
}

Type typeFromName(const QString &path)
{
    // The program compares file names without regard to case.
    QString name = QFileInfo(path).fileName().toLower();
    if (name.endsWith(QLatin1String(".damaged")))
        name.chop(8);
    if (name == QLatin1String("smsc.dat"))
        return Type::Smsc;
    if (name == QLatin1String("phones.dat") || name == QLatin1String("phones.bak"))
        return Type::Phones;
    if (name == QLatin1String("queue.dat"))
        return Type::Queue;
    if (name.endsWith(QLatin1String(".dat")))
        return Type::Names;
    return Type::Unknown;
}

QString json(const QString &s)
{
    QString out = QStringLiteral("\"");
    for (QChar c : s) {
        switch (c.unicode()) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7F || (c.unicode() >= 0x80 && c.unicode() < 0xA0))
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + u'"';
}

QString json(qint32 v) { return QString::number(v); }

QString json(bool bounded, const QByteArray &bytes)
{
    return QStringLiteral("{\"bounded\":%1,\"hex\":\"%2\"}")
        .arg(bounded ? QLatin1String("true") : QLatin1String("false"),
             QString::fromLatin1(bytes.toHex()));
}

class Line
{
public:
    Line(const QString &file, int index, const char *type)
    {
        m_text = QStringLiteral("{\"file\":%1,\"record\":%2,\"type\":\"%3\"")
                     .arg(json(file))
                     .arg(index)
                     .arg(QLatin1String(type));
    }
    Line &field(const char *name, const QString &value)
    {
        m_text += QStringLiteral(",\"%1\":%2").arg(QLatin1String(name), value);
        return *this;
    }
    void print()
    {
        const QByteArray out = (m_text + QStringLiteral("}\n")).toUtf8();
        std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    }

private:
    QString m_text;
};

struct Options {
    bool showPasswords = false;
};

void print(const QString &file, int i, const ServiceCentre &c, const Options &o)
{
    const QString password = c.Password.isEmpty() || o.showPasswords
        ? json(c.Password) : json(QStringLiteral("***"));
    Line(file, i, "ServiceCentre")
        .field("ProviderName", json(c.ProviderName))
        .field("Password", password)
        .field("TapiDevice", json(c.TapiDevice))
        .field("CountryCode", json(c.CountryCode))
        .field("AreaCode", json(c.AreaCode))
        .field("Number", json(c.Number))
        .field("ProviderMaxChars", json(c.ProviderMaxChars))
        .field("ProviderAutoSplit", json(c.ProviderAutoSplit))
        .field("ProviderMultiMessage", json(c.ProviderMultiMessage))
        .field("ReservedArray", json(c.ReservedArrayBounded, c.ReservedArray))
        .field("DeviceConfig", json(c.DeviceConfigBounded, c.DeviceConfig))
        .field("MaxMessages", json(c.MaxMessages))
        .print();
}

void print(const QString &file, int i, const DirectoryEntry &e, const Options &)
{
    Line(file, i, "DirectoryEntry")
        .field("Name", json(e.Name))
        .field("CountryCode", json(e.CountryCode))
        .field("AreaCode", json(e.AreaCode))
        .field("Number", json(e.Number))
        .field("Service", json(e.Service))
        .print();
}

void print(const QString &file, int i, const NameRecord &n, const Options &)
{
    Line(file, i, "NameRecord").field("Name", json(n.Name)).print();
}

void print(const QString &file, int i, const QueueEntry &q, const Options &)
{
    Line(file, i, "QueueEntry")
        .field("CountryCode", json(q.CountryCode))
        .field("AreaCode", json(q.AreaCode))
        .field("Number", json(q.Number))
        .field("Message", json(q.Message))
        .field("MessageId", json(q.MessageId))
        .field("ServiceIndex", json(q.ServiceIndex))
        .field("ServiceName", json(q.ServiceName))
        .print();
}

void complain(const QString &text)
{
    std::fflush(stdout);
    const QByteArray out = (QStringLiteral("tellaro-data: ") + text + u'\n').toLocal8Bit();
    std::fwrite(out.constData(), 1, size_t(out.size()), stderr);
}

template <typename T>
bool dump(const QString &file, const QByteArray &bytes, const Options &o)
{
    QVector<T> records;
    const FileResult r = DataFiles::decodeAll(bytes, &records);
    for (int i = 0; i < records.size(); ++i)
        print(file, i, records.at(i), o);
    if (r.ok())
        return true;
    complain(QStringLiteral("%1: not whole from byte %2 of %3 (%4); %5 whole records printed")
                 .arg(file)
                 .arg(r.offset)
                 .arg(bytes.size())
                 .arg(r.message)
                 .arg(r.recordsRead));
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args.isEmpty() || args.takeFirst() != QLatin1String("dump")) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    Options options;
    Type forced = Type::Unknown;
    QStringList files;
    bool optionsEnded = false;
    for (int k = 0; k < args.size(); ++k) {
        const QString &a = args.at(k);
        if (optionsEnded || !a.startsWith(QLatin1String("--"))) {
            files << a;
        } else if (a == QLatin1String("--")) {
            optionsEnded = true;
        } else if (a == QLatin1String("--show-passwords")) {
            options.showPasswords = true;
        } else if (a == QLatin1String("--type") || a.startsWith(QLatin1String("--type="))) {
            const QString word = a.contains(u'=') ? a.section(u'=', 1)
                                                  : (k + 1 < args.size() ? args.at(++k) : QString());
            forced = typeFromWord(word);
            if (forced == Type::Unknown) {
                complain(QStringLiteral("unknown type \"%1\" (smsc, phones, queue or names)").arg(word));
                return 2;
            }
        } else {
            complain(QStringLiteral("unknown option %1").arg(a));
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (files.isEmpty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    int status = 0;
    for (const QString &file : files) {
        const Type type = forced != Type::Unknown ? forced : typeFromName(file);
        if (type == Type::Unknown) {
            complain(QStringLiteral("%1: cannot tell the record type from the name; use --type")
                         .arg(file));
            status = qMax(status, 2);
            continue;
        }
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            complain(QStringLiteral("%1: %2").arg(file, f.errorString()));
            status = qMax(status, 1);
            continue;
        }
        const QByteArray bytes = f.readAll();
        bool whole = true;
        switch (type) {
        case Type::Smsc: whole = dump<ServiceCentre>(file, bytes, options); break;
        case Type::Phones: whole = dump<DirectoryEntry>(file, bytes, options); break;
        case Type::Queue: whole = dump<QueueEntry>(file, bytes, options); break;
        case Type::Names: whole = dump<NameRecord>(file, bytes, options); break;
        case Type::Unknown: break;
        }
        if (!whole)
            status = qMax(status, 1);
    }
    std::fflush(stdout);
    return status;
}
