#include "app/commandline.h"

namespace CommandLine {

QString join(const QStringList &arguments)
{
    return arguments.join(u' ');
}

QStringList parse(const QString &commandLine, int maxArgs)
{
    QStringView text = QStringView(commandLine).left(MaxChars);
    // Cutting through a surrogate pair would leave half a character behind.
    if (!text.isEmpty() && text.back().isHighSurrogate())
        text.chop(1);

    QStringList args{QString()};
    bool open = false;
    for (const QChar c : text) {
        if (c == u' ' || c == u'\t') {
            open = false;
            continue;
        }
        if (!open) {
            if (count(args) >= maxArgs)
                break;
            args.append(QString());
            open = true;
        }
        args.last().append(c);
    }
    return args;
}

QString messageText(const QStringList &args)
{
    const int n = count(args);
    if (n == 0)
        return QString();
    if (n == 1)
        return args.at(1);
    return args.mid(2).join(u' ');
}

bool startedByAutomation(const QStringList &args)
{
    return count(args) > 0 && args.at(1).toLower().contains(QLatin1String("embedding"));
}

bool asksToSend(const QStringList &programArguments)
{
    const QStringList args = parse(join(programArguments));
    return count(args) > 0 && !startedByAutomation(args);
}

QString optionAnswer(const QString &firstArgument)
{
    if (firstArgument == QLatin1String("--version"))
        return QStringLiteral("Tellaro " TELLARO_VERSION "\n");
    if (firstArgument == QLatin1String("--help"))
        return QStringLiteral(
            "Usage: tellaro [NAME [WORD]...]\n"
            "\n"
            "Without arguments the main window opens.\n"
            "With a NAME from the telephone directory, the WORDs (NAME itself when there\n"
            "are none) are sent to that name as one message, and the program ends when\n"
            "the send run is over: exit status 0 when the message was sent successfully,\n"
            "1 otherwise. Only the first 171 characters of the command line are read.\n"
            "\n"
            "  --help     show this text and end\n"
            "  --version  show the version and end\n");
    return QString();
}

} // namespace CommandLine
