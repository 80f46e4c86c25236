#pragma once
// Making a text safe for a TAP centre, character by character. The length
// never changes. Codes are Windows-1252.
#include <QString>

qint16 SubstituteCharacter(qint16 AsciiCode);
void FindAsciiCharacter(QString &text);
// The text as it is queued for a centre of that name: substituted when the
// centre speaks TAP, unchanged for the network dialogues.
QString prepareForCentre(const QString &text, const QString &serviceName);
