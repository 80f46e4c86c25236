#pragma once
// Every message box of the program goes through ShowMessage. Tests install an
// answerer that records the prompt and returns a button code instead of
// showing a box.
#include <QString>

#include <functional>

namespace MsgStyle {
constexpr int Information = 64;
constexpr int Exclamation = 48;
constexpr int YesNoQuestion = 36;
}
namespace MsgResult {
constexpr int Ok = 1;
constexpr int Yes = 6;
constexpr int No = 7;
}

int ShowMessage(const QString &prompt, int style = 0,
                const QString &title = QStringLiteral("Tellaro"));

using MessageAnswerer = std::function<int(const QString &prompt, int style, const QString &title)>;
// Installs an answerer (an empty one restores real boxes); returns the old one.
MessageAnswerer setMessageAnswerer(MessageAnswerer answerer);

// A run started from the command line or by automation has nobody to click
// a box: its boxes are written to standard error instead, a Yes/No question
// is answered No (nothing is agreed to), and each one counts as a failure of
// the run. An installed answerer still comes first.
void setUnattended(bool unattended);
bool isUnattended();
// Boxes that went to standard error since the program started.
int unattendedMessageCount();
