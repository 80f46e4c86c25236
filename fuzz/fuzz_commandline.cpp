// The command-line grammar. Property: the arguments are what an independent
// split of the first 171 characters at blank and tab runs gives, capped at
// the argument limit; none is empty or holds a separator; the message text
// is made of those arguments; joined and read again they stay the same.
#include "fuzz_check.h"

#include "app/commandline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    const int maxArgs = 1 + in.byte() % 60;
    const QString text = QString::fromUtf8(in.rest());
    const QStringList args = CommandLine::parse(text, maxArgs);

    FUZZ_CHECK(!args.isEmpty() && args.at(0).isEmpty());
    FUZZ_CHECK(CommandLine::count(args) <= maxArgs);

    QString head = text.left(CommandLine::MaxChars);
    if (!head.isEmpty() && head.back().isHighSurrogate())
        head.chop(1);
    QStringList expected;
    QString word;
    for (QChar c : head) {
        if (c == u' ' || c == u'\t') {
            if (!word.isEmpty())
                expected << word;
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.isEmpty())
        expected << word;
    FUZZ_CHECK(args.mid(1) == expected.mid(0, maxArgs));

    const QString message = CommandLine::messageText(args);
    if (CommandLine::count(args) == 1)
        FUZZ_CHECK(message == args.at(1));
    else
        FUZZ_CHECK(message == args.mid(2).join(u' '));
    // Handing the arguments over again (a second copy, a script) reads the same.
    FUZZ_CHECK(CommandLine::parse(CommandLine::join(args.mid(1)), maxArgs) == args);
    return 0;
}
