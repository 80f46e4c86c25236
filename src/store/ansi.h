#pragma once
// Every text that crosses a data file, the serial line, an outbox record or a
// CSV file is single-byte Windows-1252. This is the one place that converts.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Ansi {
// Characters outside Windows-1252 become '?', as the platform's own
// best-fit conversion would give for unmappable text.
QByteArray fromUnicode(const QString &text);
QString toUnicode(const QByteArray &bytes);
// The Windows-1252 code of one character (0..255), '?' (63) when unmappable.
int code(QChar c);
QChar fromCode(int code);

// The characters of text that Windows-1252 cannot carry, each once, in the
// order they first appear; a character outside the Basic Multilingual Plane
// (an emoji) is one entry of two UTF-16 units. Empty when all can be sent.
QStringList uncarried(const QString &text);
// How many characters the line will carry for text: one per character as
// the user sees it typed, so an emoji counts one, not two UTF-16 units.
int carriedLength(const QString &text);
}
