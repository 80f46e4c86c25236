#include "recorder.h"

#include "store/ansi.h"

#include <QDateTime>
#include <QJsonDocument>

#include <cstdio>

namespace {
const char *const kControlNames[32] = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS", "TAB", "LF", "VT",
    "FF", "CR", "SO", "SI", "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
    "CAN", "EM", "SUB", "ESC", "FS", "GS", "RS", "US"};

bool openAppend(QFile &f, const QString &path, QString *error)
{
    f.setFileName(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        *error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}
} // namespace

bool Recorder::openRecord(const QString &path, QString *error)
{
    return openAppend(m_record, path, error);
}

bool Recorder::openTranscript(const QString &path, QString *error)
{
    return openAppend(m_transcript, path, error);
}

QString Recorder::now()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

QString Recorder::readable(const QByteArray &data)
{
    QString out;
    for (char ch : data) {
        const uchar b = uchar(ch);
        if (b < 32)
            out += u'<' + QLatin1String(kControlNames[b]) + u'>';
        else if (b == 127)
            out += QStringLiteral("<DEL>");
        else if (b == '<')
            out += QStringLiteral("<<");
        else
            out += Ansi::toUnicode(QByteArray(1, ch));
    }
    return out;
}

void Recorder::writeTranscript(const QString &line)
{
    if (m_transcript.isOpen()) {
        m_transcript.write(line.toUtf8() + '\n');
        m_transcript.flush();
    }
    if (m_stderr) {
        std::fprintf(stderr, "%s\n", line.toUtf8().constData());
        std::fflush(stderr);
    }
}

void Recorder::bytes(int call, Direction dir, const QByteArray &data)
{
    if (data.isEmpty() || (!m_transcript.isOpen() && !m_stderr))
        return;
    writeTranscript(QStringLiteral("%1 #%2 %3 %4")
                        .arg(now())
                        .arg(call)
                        .arg(dir == Direction::FromCaller ? QStringLiteral("C>S") : QStringLiteral("S>C"))
                        .arg(readable(data)));
}

void Recorder::event(int call, const QString &text)
{
    if (!m_transcript.isOpen() && !m_stderr)
        return;
    writeTranscript(QStringLiteral("%1 #%2 --- %3").arg(now()).arg(call).arg(text));
}

void Recorder::message(const QJsonObject &entry)
{
    if (!m_record.isOpen())
        return;
    m_record.write(QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n');
    m_record.flush();
}
