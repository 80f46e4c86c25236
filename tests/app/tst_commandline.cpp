#include "app/commandline.h"

#include <QtTest>

class TestCommandLine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("maxArgs");
        QTest::addColumn<QStringList>("args"); // elements 1..n
        QTest::addColumn<QString>("message");

        QTest::newRow("empty") << "" << 51 << QStringList() << "";
        QTest::newRow("separators only") << " \t  \t" << 51 << QStringList() << "";
        QTest::newRow("one argument is its own message")
            << "Alice" << 51 << QStringList{"Alice"} << "Alice";
        QTest::newRow("name and two words")
            << "Alice word1 word2" << 51 << QStringList{"Alice", "word1", "word2"} << "word1 word2";
        QTest::newRow("runs of blanks and tabs are one separator")
            << "\t Alice \t\t  call  \tme   now \t" << 51
            << QStringList{"Alice", "call", "me", "now"} << "call me now";
        QTest::newRow("other whitespace belongs to the argument")
            << "Bob a\nb" << 51 << QStringList{"Bob", "a\nb"} << "a\nb";
        QTest::newRow("scanning stops at MaxArgs")
            << "a b c d e" << 3 << QStringList{"a", "b", "c"} << "b c";
        QTest::newRow("MaxArgs reached at a separator keeps the last argument whole")
            << "a bcd" << 2 << QStringList{"a", "bcd"} << "bcd";
        QTest::newRow("MaxArgs 0 takes nothing") << "a b" << 0 << QStringList() << "";

        // 51 one-letter arguments fit in 101 characters; the 52nd is dropped.
        QStringList many;
        for (int i = 0; i < 52; ++i)
            many << QString(QChar(u'a' + i % 26));
        QTest::newRow("default limit of 51 arguments")
            << many.join(u' ') << 51 << many.mid(0, 51) << many.mid(1, 50).join(u' ');

        const QString longWord(200, u'x');
        QTest::newRow("a 200-character word keeps 166 after 'Name '")
            << "Name " + longWord << 51 << QStringList{"Name", longWord.left(166)}
            << longWord.left(166);
        const QString upTo171 = "N " + QString(169, u'y');
        QTest::newRow("the 171st character is kept, the 172nd is not")
            << upTo171 + "z rest" << 51 << QStringList{"N", QString(169, u'y')} << QString(169, u'y');
        QTest::newRow("an argument starting at character 172 is lost")
            << "N " + QString(168, u'y') + " late" << 51 << QStringList{"N", QString(168, u'y')}
            << QString(168, u'y');
        QTest::newRow("a surrogate pair cut at the limit is dropped whole")
            << "N " + QString(168, u'y') + QString::fromUtf8("\xF0\x9F\x98\x80") << 51
            << QStringList{"N", QString(168, u'y')} << QString(168, u'y');
    }
    void parse()
    {
        QFETCH(QString, line);
        QFETCH(int, maxArgs);
        QFETCH(QStringList, args);
        QFETCH(QString, message);

        const QStringList parsed = CommandLine::parse(line, maxArgs);
        QCOMPARE(parsed.value(0, "missing"), QString());
        QCOMPARE(parsed.mid(1), args);
        QCOMPARE(CommandLine::count(parsed), args.size());
        QCOMPARE(CommandLine::messageText(parsed), message);
    }

    // Arguments arrive split on Linux; a quoted name with a blank cannot be
    // given, exactly as on a system that hands over one command line.
    void joinedArgumentsAreScannedAgain()
    {
        const QStringList parsed =
            CommandLine::parse(CommandLine::join({"John Smith", "hello\tthere"}));
        QCOMPARE(parsed.mid(1), (QStringList{"John", "Smith", "hello", "there"}));
        QCOMPARE(CommandLine::messageText(parsed), QString("Smith hello there"));
    }

    void embedding_data()
    {
        QTest::addColumn<QStringList>("arguments"); // as the process got them
        QTest::addColumn<bool>("automation");
        QTest::addColumn<bool>("sends");
        QTest::newRow("activation argument") << QStringList{"-Embedding"} << true << false;
        QTest::newRow("any case, characters around")
            << QStringList{"xxEMBEDDINGyy", "more", "words"} << true << false;
        QTest::newRow("mixed case slash form") << QStringList{"/eMbEdDiNg"} << true << false;
        QTest::newRow("only in a later argument") << QStringList{"Alice", "embedding"} << false << true;
        QTest::newRow("a near miss") << QStringList{"embeding"} << false << true;
        QTest::newRow("no arguments") << QStringList() << false << false;
        QTest::newRow("blank arguments") << QStringList{" ", "\t"} << false << false;
    }
    void embedding()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, automation);
        QFETCH(bool, sends);
        QCOMPARE(CommandLine::startedByAutomation(CommandLine::parse(CommandLine::join(arguments))),
                 automation);
        QCOMPARE(CommandLine::asksToSend(arguments), sends);
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
