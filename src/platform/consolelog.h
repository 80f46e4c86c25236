#pragma once
// Lines for whoever started an unattended run: a script reads standard
// error while standard output stays quiet, so that only the exit status
// carries the result. Each line starts with the local time it was written.
#include <QString>

namespace ConsoleLog {
// "2026-12-13 05:15:02 text", trailing blanks dropped, written and flushed.
void line(const QString &text);
}
