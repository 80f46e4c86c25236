#pragma once
// Every text that crosses a data file, the serial line, an outbox record or a
// CSV file is single-byte Windows-1252. This is the one place that converts.
#include <QByteArray>
#include <QString>

namespace Ansi {
// Characters outside Windows-1252 become '?', as the platform's own
// best-fit conversion would give for unmappable text.
QByteArray fromUnicode(const QString &text);
QString toUnicode(const QByteArray &bytes);
// The Windows-1252 code of one character (0..255), '?' (63) when unmappable.
int code(QChar c);
QChar fromCode(int code);
}
