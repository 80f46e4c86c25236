#include "platform/consolelog.h"

#include <QDateTime>

#include <cstdio>

namespace ConsoleLog {

void line(const QString &text)
{
    QString trimmed = text;
    while (!trimmed.isEmpty() && trimmed.back().isSpace())
        trimmed.chop(1);
    // One write per line keeps lines whole when other output interleaves.
    const QByteArray out =
        (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ")) + trimmed
         + u'\n')
            .toLocal8Bit();
    std::fwrite(out.constData(), 1, size_t(out.size()), stderr);
    std::fflush(stderr);
}

} // namespace ConsoleLog
