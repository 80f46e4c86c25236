#pragma once
// The rule of the compose panel's number fields (country code, area code,
// number), as a plain function so that every way in applies it, not only
// the keyboard: automation clients hand over whole texts, and a control
// character in a number would go down the line as an extra TAP field or an
// extra answer to a network menu.
#include <QString>

// The digits 0 to 9 and "+": what the number fields let a user type.
bool isNumberFieldCharacter(QChar c);
// Every character is one of those. An empty text passes: an empty field is
// the queue's own complaint ("Please Enter A Telephone Number" and so on).
bool isNumberFieldText(const QString &text);
