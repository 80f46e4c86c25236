#pragma once
// What the far end saw: one JSON object per message that reached a centre
// (accepted or refused), and on request a transcript of every byte in both
// directions. Both files are flushed line by line so that a test or a user
// watching them sees each entry as soon as it happens.
#include <QFile>
#include <QJsonObject>
#include <QString>

class Recorder
{
public:
    bool openRecord(const QString &path, QString *error);
    bool openTranscript(const QString &path, QString *error);
    void setEcho(bool toStderr) { m_stderr = toStderr; }

    enum class Direction { FromCaller, ToCaller };
    void bytes(int call, Direction dir, const QByteArray &data);
    void event(int call, const QString &text);
    void message(const QJsonObject &entry);

    // Control bytes spelt out, e.g. "<STX>123<CR>".
    static QString readable(const QByteArray &data);
    static QString now();

private:
    void writeTranscript(const QString &line);
    QFile m_record;
    QFile m_transcript;
    bool m_stderr = false;
};
