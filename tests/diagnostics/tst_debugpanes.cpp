#include "diagnostics/debugpanes.h"

#include <QSignalSpy>
#include <QTest>

class tst_DebugPanes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void numbering_data();
    void numbering();
    void trimBeforeAppend_data();
    void trimBeforeAppend();
    void mirrorKeepsPanesInStep();
    void passwordMask_data();
    void passwordMask();
    void conversationTrim_data();
    void conversationTrim();
    void clearKeepsTapiLog();
};

void tst_DebugPanes::numbering_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("first") << 1 << "001: ";
    QTest::newRow("ninety-ninth") << 99 << "099: ";
    QTest::newRow("999th") << 999 << "999: ";
    QTest::newRow("1000th has four digits") << 1000 << "1000: ";
}

void tst_DebugPanes::numbering()
{
    QFETCH(int, line);
    QFETCH(QString, prefix);
    DebugPanes panes;
    for (int i = 1; i < line; ++i)
        panes.AppendTapiLog(QStringLiteral("x"));
    panes.AppendTapiLog(QStringLiteral("Success! - lineOpen"));
    QVERIFY2(panes.tapiLog().endsWith(prefix + "Success! - lineOpen\r\n"),
             qPrintable(panes.tapiLog().right(40)));
    QCOMPARE(panes.lineCounter(), line);
}

void tst_DebugPanes::trimBeforeAppend_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("keptHead");
    QTest::addColumn<int>("keptTail");
    QTest::newRow("5000 is kept whole") << 5000 << 5000 << 0;
    QTest::newRow("5001 keeps 2499 + last 2") << 5001 << 2499 << 2;
    QTest::newRow("7000 keeps 2499 + last 2001") << 7000 << 2499 << 2001;
}

void tst_DebugPanes::trimBeforeAppend()
{
    QFETCH(int, length);
    QFETCH(int, keptHead);
    QFETCH(int, keptTail);
    // Every position holds a distinct-enough character to see what survived.
    QString pane;
    for (int i = 0; i < length; ++i)
        pane += QChar(u'A' + (i % 26));
    DebugPanes panes;
    panes.setTapiLog(pane);
    panes.AppendTapiLog(QStringLiteral("new"));
    const QString expected = pane.left(keptHead) + (keptTail ? pane.right(keptTail) : QString())
                             + QStringLiteral("001: new\r\n");
    QCOMPARE(panes.tapiLog(), expected);
}

void tst_DebugPanes::mirrorKeepsPanesInStep()
{
    DebugPanes panes;
    QSignalSpy spy(&panes, &DebugPanes::changed);
    panes.mirrorReceived(QByteArray("ID=\r\n"));
    QCOMPARE(panes.fromServer(), QStringLiteral("ID=<13><10>"));
    QCOMPARE(panes.toServer(), QString(11, u'.'));
    // Sent text goes in unchanged, control characters included.
    const QString sent = QStringLiteral("\x1bPG1\r");
    panes.mirrorSent(sent);
    QCOMPARE(panes.toServer(), QString(11, u'.') + sent);
    QCOMPARE(panes.fromServer(), QStringLiteral("ID=<13><10>") + QString(5, u'.'));
    // High bytes are Windows-1252 characters, not escapes.
    panes.mirrorReceived(QByteArray("\xa3\x06", 2));
    QVERIFY(panes.fromServer().endsWith(QStringLiteral("\u00a3<6>")));
    QCOMPARE(panes.toServer().size(), panes.fromServer().size());
    QCOMPARE(spy.count(), 3);
}

void tst_DebugPanes::passwordMask_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("len");
    QTest::addColumn<QString>("shown");
    QTest::newRow("no mask") << "\x1bPG1abc\r" << -1 << 0 << "\x1bPG1abc\r";
    QTest::newRow("password masked") << "\x1bPG1abc\r" << 4 << 3 << "\x1bPG1***\r";
    QTest::newRow("mask past the end is clipped") << "PG1abc" << 3 << 10 << "PG1***";
    QTest::newRow("mask beyond text ignored") << "PG1" << 5 << 2 << "PG1";
}

void tst_DebugPanes::passwordMask()
{
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, len);
    QFETCH(QString, shown);
    DebugPanes panes;
    panes.mirrorSent(text, from, len);
    QCOMPARE(panes.toServer(), shown);
    QCOMPARE(panes.fromServer(), QString(shown.size(), u'.'));
}

void tst_DebugPanes::conversationTrim_data()
{
    QTest::addColumn<int>("received");
    QTest::addColumn<int>("after");
    QTest::newRow("1000 stays") << 1000 << 1000;
    QTest::newRow("1001 loses characters 2 to 201") << 1001 << 801;
}

void tst_DebugPanes::conversationTrim()
{
    QFETCH(int, received);
    QFETCH(int, after);
    DebugPanes panes;
    QByteArray bytes;
    for (int i = 0; i < received; ++i)
        bytes += char('a' + i % 26);
    panes.mirrorReceived(bytes);
    panes.trimConversation();
    QCOMPARE(panes.fromServer().size(), after);
    QCOMPARE(panes.toServer().size(), after);
    QCOMPARE(panes.fromServer().at(0), QChar(u'a'));
    if (after < received)
        QCOMPARE(panes.fromServer().mid(1), QString::fromLatin1(bytes.mid(201)));
}

void tst_DebugPanes::clearKeepsTapiLog()
{
    DebugPanes panes;
    panes.AppendTapiLog(QStringLiteral("one"));
    panes.mirrorSent(QStringLiteral("x"));
    panes.clearConversation();
    QVERIFY(panes.toServer().isEmpty());
    QVERIFY(panes.fromServer().isEmpty());
    QCOMPARE(panes.tapiLog(), QStringLiteral("001: one\r\n"));
    panes.AppendTapiLog(QStringLiteral("two"));
    QVERIFY(panes.tapiLog().endsWith(QStringLiteral("002: two\r\n")));
}

QTEST_GUILESS_MAIN(tst_DebugPanes)
#include "tst_debugpanes.moc"
