#pragma once
// The grammar of Tellaro's command line: a directory name followed by the
// words of a message. Pure text in, argument list out; the main window acts
// on the result (see frmMain::GetCommandLine).
//
// On Linux the program receives its arguments already split. They are put
// back together with single blanks and scanned again by the same rules a
// caller on any system relies on, so a quoted "John Smith" still gives two
// arguments and everything past the 171st character is ignored.
#include <QString>
#include <QStringList>

namespace CommandLine {

constexpr int DefaultMaxArgs = 51;
// Only this many leading characters of the command line are examined.
constexpr int MaxChars = 171;

// The command line text of arguments after the program's name.
QString join(const QStringList &arguments);

// Splits at blanks and tabs (runs count as one separator) into at most
// maxArgs arguments. Element 0 of the result is always empty; elements 1..n
// hold the arguments, so an empty command line gives a list of one element.
QStringList parse(const QString &commandLine, int maxArgs = DefaultMaxArgs);

// Number of arguments in a parsed list (its size less element 0).
inline int count(const QStringList &args) { return qMax(0, int(args.size()) - 1); }

// Arguments 2..n joined by single blanks; argument 1 itself when it is the
// only one; empty when there are none.
QString messageText(const QStringList &args);

// An automation client starts the program with "-Embedding": argument 1
// containing "embedding" in any case means there is nothing to send.
bool startedByAutomation(const QStringList &args);

// True when the program's arguments (after its name) ask it to send a
// message: there are some, and they are not an automation client's start.
bool asksToSend(const QStringList &programArguments);

// The answer to "--help" or "--version" as the first argument (printed, and
// the program ends); empty for anything else. No other option exists: every
// other argument is a name or a word of the message.
QString optionAnswer(const QString &firstArgument);

} // namespace CommandLine
