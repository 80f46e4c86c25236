// The help window as a user meets it: a guide that cannot be read, a search
// that finds nothing, where the window opens, and support links that no
// program on the desktop can open.
#include "app/helpwindow.h"
#include "ui/externallink.h"
#include "ui/showmessage.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

// Each test starts with no recorded prompts and an answerer that stores every prompt as its title,
// a bar, then its text, so a single string check covers both. It answers Ok, so no dialog is ever
// shown.
class tst_HelpWindow : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_prompts.clear();
        setMessageAnswerer([this](const QString &prompt, MsgStyle, const QString &title) {
            m_prompts << title + QLatin1Char('|') + prompt;
            return MsgResult::Ok;
        });
    }
    void cleanup()
    {
        // Passing empty functions puts the default answerer and link opener back, so one test's
        // recording does not carry into the next.
        setMessageAnswerer({});
        ExternalLink::setOpener({});
    }

    void unreadableGuide_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        // The missing row writes no file, because its content is empty. The other row writes a
        // page whose body holds nothing.
        QTest::newRow("missing") << QStringLiteral("nosuch.html") << QByteArray() << QStringLiteral("No such file");
        QTest::newRow("no topics") << QStringLiteral("empty.html") << QByteArray("<html><body></body></html>")
                                   << QStringLiteral("holds no topics");
    }
    void unreadableGuide()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(fileName);
        // An empty content column means the file is never created.
        if (!content.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        QWidget owner;
        // Parented to owner, the help window is deleted along with it when the test returns.
        auto *help = new HelpWindow(&owner, path);
        help->showContents();
        help->showSearch(QString());
        // Both calls report the fault, with one prompt each. Only the first prompt is checked for
        // its wording and for the reason from the data row.
        QCOMPARE(m_prompts.size(), 2);
        QVERIFY2(m_prompts.first().startsWith(QStringLiteral("Tellaro|Unable to display Help Contents. ")),
                 qPrintable(m_prompts.first()));
        QVERIFY2(m_prompts.first().contains(reason), qPrintable(m_prompts.first()));
        // A guide that failed to load is never shown.
        QVERIFY(!help->isVisible());
    }

    void searchWithoutHitsSaysSo()
    {
        QWidget owner;
        auto *help = new HelpWindow(&owner);
        // Built without a path, the window is expected to load its own guide with no error.
        QVERIFY(help->loadError().isEmpty());
        help->showSearch(QStringLiteral("zyxwvut"));
        QCOMPARE(help->topics()->count(), 0);
        // When nothing matches, the label is shown and names the searched word. A search with
        // hits, or an empty box, hides it again.
        QVERIFY(!help->noHitsLabel()->isHidden());
        QVERIFY(help->noHitsLabel()->text().contains(QStringLiteral("zyxwvut")));
        // Typing in the box searches on each change, with no separate search call.
        help->searchBox()->setText(QStringLiteral("modem"));
        QVERIFY(help->topics()->count() > 0);
        QVERIFY(help->noHitsLabel()->isHidden());
        help->searchBox()->clear();
        QVERIFY(help->noHitsLabel()->isHidden());
        QVERIFY(m_prompts.isEmpty());
    }

    // The main window anywhere on the screen, even pushed into a corner: the
    // guide opens wholly on that screen.
    void opensOnTheOwnersScreen_data()
    {
        QTest::addColumn<QPoint>("ownerPos");
        QTest::newRow("top left") << QPoint(0, 0);
        QTest::newRow("bottom right") << QPoint(10000, 10000);
        QTest::newRow("centre") << QPoint(200, 150);
    }
    void opensOnTheOwnersScreen()
    {
        QFETCH(QPoint, ownerPos);
        QWidget owner;
        owner.resize(300, 200);
        const QRect avail = owner.screen()->availableGeometry();
        // The owner is clamped so that all of its 300 by 200 pixels stay inside the available
        // area. For the bottom-right row, 10000 becomes avail.right() - 300, which pushes the
        // owner into the corner.
        owner.move(QPoint(qMin(ownerPos.x(), avail.right() - 300), qMin(ownerPos.y(), avail.bottom() - 200)));
        owner.show();
        auto *help = new HelpWindow(&owner);
        help->showContents();
        QVERIFY(help->isVisible());
        // The failure text gives the help window's place and size next to the available area,
        // showing how far it overflowed.
        QVERIFY2(avail.contains(help->geometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4 outside %5x%6")
                                .arg(help->x()).arg(help->y()).arg(help->width()).arg(help->height())
                                .arg(avail.width()).arg(avail.height())));
    }

    void supportLinkThatCannotOpenShowsTheAddress_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("shown");
        QTest::newRow("mail") << QString::fromLatin1(ExternalLink::kSupportMail) << QStringLiteral("support@tellaro.org");
        QTest::newRow("web") << QString::fromLatin1(ExternalLink::kSupportWeb) << QStringLiteral("https://www.tellaro.org/");
    }
    void supportLinkThatCannotOpenShowsTheAddress()
    {
        QFETCH(QString, url);
        QFETCH(QString, shown);
        QList<QUrl> asked;
        // This opener records each URL it is asked for and reports failure, as when no desktop
        // program takes the link.
        ExternalLink::setOpener([&asked](const QUrl &u) { asked << u; return false; });
        QVERIFY(!ExternalLink::open(QUrl(url)));
        QCOMPARE(asked, QList<QUrl>{QUrl(url)});
        QCOMPARE(m_prompts.size(), 1);
        // The address stands on its own line after a blank line, so the user can read and copy it.
        QVERIFY2(m_prompts.first().contains(QStringLiteral("\n\n") + shown + QStringLiteral("\n")),
                 qPrintable(m_prompts.first()));

        m_prompts.clear();
        // An opener that succeeds produces no prompt at all.
        ExternalLink::setOpener([](const QUrl &) { return true; });
        QVERIFY(ExternalLink::open(QUrl(url)));
        QVERIFY(m_prompts.isEmpty());
    }

private:
    QStringList m_prompts;
};

// At scale 2 the offscreen screen is 400 x 300 logical pixels: smaller than
// the guide's usual size, as on a small laptop with a large scale.
int main(int argc, char *argv[])
{
    // Set before QApplication is built, which is when Qt reads the scale factor.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    tst_HelpWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_helpwindow.moc"
