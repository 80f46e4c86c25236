#pragma once
// Every message box of the program goes through ShowMessage. Tests install an
// answerer that records the prompt and returns an answer instead of showing
// a box.
#include <QString>

#include <functional>

// A box's style is its button set plus its icon, with the values callers
// and scripts have always used: 64 information, 48 exclamation, 32 + 4 a
// question with Yes and No.
enum class MsgStyle : int {
    Plain = 0,
    Information = 64,
    Exclamation = 48,
    YesNoQuestion = 36,
};

// The button the user chose.
enum class MsgResult : int {
    Ok = 1,
    Yes = 6,
    No = 7,
};

MsgResult ShowMessage(const QString &prompt, MsgStyle style = MsgStyle::Plain,
                      const QString &title = QStringLiteral("Tellaro"));

using MessageAnswerer =
    std::function<MsgResult(const QString &prompt, MsgStyle style, const QString &title)>;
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
