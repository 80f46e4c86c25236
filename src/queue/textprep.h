#pragma once
// Making a text safe for a TAP centre, character by character. The length
// never changes. Codes are Windows-1252.
#include <QString>

qint16 SubstituteCharacter(qint16 AsciiCode);
void FindAsciiCharacter(QString &text);
// The text as it is queued for a centre of that name: substituted when the
// centre speaks TAP, unchanged for the network dialogues.
QString prepareForCentre(const QString &text, const QString &serviceName);

// A message is refused before it is queued when it holds characters that
// Windows-1252 cannot carry: the line would turn each into "?" and the pager
// would show something the sender never wrote. Both texts are empty when
// every character can be sent.
//
// The refusal for the sender (message box, automation error reply, standard
// error of the command line): each character as typed with its code point,
// e.g. "Γ" (U+0393), in the order they first appear.
QString uncarriedRefusal(const QString &text);
// The same for an outbox record's status line, which is itself
// Windows-1252: code points only.
QString uncarriedStatus(const QString &text);
