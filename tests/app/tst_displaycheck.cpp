// Which window-system platforms start-up asks Qt for, and when it refuses
// to start because the window would have nowhere to go.
#include "app/displaycheck.h"

#include <QtTest>

using DisplayCheck::Outcome;

class TestDisplayCheck : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void choose_data()
    {
        QTest::addColumn<QByteArray>("platform");
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("wayland");
        QTest::addColumn<QByteArray>("session");
        QTest::addColumn<bool>("unattended");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QByteArray>("platforms");

        // The outcomes are compared as ints, the form this data column stores them in.
        const int asChosen = int(Outcome::AsChosen);
        const int tryList = int(Outcome::TryPlatforms);
        const int needs = int(Outcome::NeedsDisplay);
        // A chosen "offscreen" is returned as chosen with an empty list, even with no display and
        // no session.
        QTest::newRow("a chosen platform is left alone, even without a display")
            << QByteArray("offscreen") << QByteArray() << QByteArray() << QByteArray() << false
            << asChosen << QByteArray();
        // Other chosen platforms get ";offscreen" appended as a last resort: "xcb" gives
        // "xcb;offscreen" and "wayland;xcb" gives "wayland;xcb;offscreen".
        QTest::newRow("a chosen platform comes first, offscreen only after it")
            << QByteArray("xcb") << QByteArray(":0") << QByteArray("wayland-0")
            << QByteArray("wayland") << true << tryList << QByteArray("xcb;offscreen");
        QTest::newRow("a chosen platform without its display still does not abort")
            << QByteArray("wayland;xcb") << QByteArray() << QByteArray() << QByteArray() << false
            << tryList << QByteArray("wayland;xcb;offscreen");
        // With nothing set, a run that wants a window gets NeedsDisplay, while an unattended send
        // gets the list "offscreen".
        QTest::newRow("no display, window wanted")
            << QByteArray() << QByteArray() << QByteArray() << QByteArray() << false << needs
            << QByteArray();
        QTest::newRow("no display, unattended send runs offscreen")
            << QByteArray() << QByteArray() << QByteArray() << QByteArray() << true << tryList
            << QByteArray("offscreen");
        QTest::newRow("X11 display, offscreen only if it cannot be opened")
            << QByteArray() << QByteArray(":0") << QByteArray() << QByteArray("x11") << false
            << tryList << QByteArray("xcb;offscreen");
        // With both displays, the session type decides: "wayland" puts wayland before xcb, while
        // "x11" drops wayland even though a Wayland socket is named.
        QTest::newRow("Wayland session with XWayland prefers Wayland")
            << QByteArray() << QByteArray(":0") << QByteArray("wayland-0") << QByteArray("wayland")
            << true << tryList << QByteArray("wayland;xcb;offscreen");
        QTest::newRow("X11 session keeps X11 even when a Wayland socket is named")
            << QByteArray() << QByteArray(":0") << QByteArray("wayland-0") << QByteArray("x11")
            << false << tryList << QByteArray("xcb;offscreen");
        QTest::newRow("only a Wayland display")
            << QByteArray() << QByteArray() << QByteArray("wayland-0") << QByteArray() << false
            << tryList << QByteArray("wayland;offscreen");
    }
    void choose()
    {
        QFETCH(QByteArray, platform);
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, wayland);
        QFETCH(QByteArray, session);
        QFETCH(bool, unattended);
        QFETCH(int, outcome);
        QFETCH(QByteArray, platforms);

        // The brace list follows the columns' order: platform, display, wayland socket, session.
        const DisplayCheck::Choice c =
            DisplayCheck::choose({platform, display, wayland, session}, unattended);
        QCOMPARE(int(c.outcome), outcome);
        QCOMPARE(c.platforms, platforms);
    }

    // One line that says what is missing and how to send without a window.
    void needsDisplayLine()
    {
        // An empty environment still gives exactly one line, ending in a newline, that says a
        // display is needed and shows the command-line form for sending without a window.
        const QString none = DisplayCheck::needsDisplayLine({});
        QVERIFY(none.endsWith(u'\n'));
        QCOMPARE(none.count(u'\n'), 1);
        QVERIFY(none.contains(QLatin1String("needs a display")));
        QVERIFY(none.contains(QLatin1String("tellaro NAME MESSAGE")));
        // When a display is set but unusable, the line names it, here as DISPLAY=:99.
        const QString broken = DisplayCheck::needsDisplayLine({{}, ":99", {}, {}});
        QCOMPARE(broken.count(u'\n'), 1);
        QVERIFY(broken.contains(QLatin1String("DISPLAY=:99")));
    }
};

QTEST_GUILESS_MAIN(TestDisplayCheck)
#include "tst_displaycheck.moc"
