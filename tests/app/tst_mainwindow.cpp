// The main window's start-up from settings and data files, its panels, the
// compose panel's key filters, counter and auto-completion, the toolbar
// dispatch, text-file insertion, and the program's single running copy.
#include "app/frmmain.h"
#include "app/frmsplash.h"
#include "app/helpwindow.h"
#include "ui/toolbar.h"
#include "diagnostics/frmdebug.h"
#include "platform/clock.h"
#include "platform/datalocation.h"
#include "platform/singleinstance.h"
#include "store/datafiles.h"
#include "support/layoutcheck.h"
#include "support/testenv.h"
#include "ui/showmessage.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocalSocket>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Builds a centre from the shared test default, with the given character limit and a MaxMessages
// of 1. Both are given as strings, which is how the centre record holds them.
ServiceCentre centre(const QString &name, const QString &maxChars = QStringLiteral("160"))
{
    ServiceCentre c = TestEnv::centre(name);
    c.ProviderMaxChars = maxChars;
    c.MaxMessages = QStringLiteral("1");
    return c;
}

// The country code 1, area code 800 and first centre are fixed, so queued rows differ only in
// number, text and id.
QueueEntry queued(const QString &number, const QString &text, qint32 id)
{
    QueueEntry e;
    e.CountryCode = QStringLiteral("1");
    e.AreaCode = QStringLiteral("800");
    e.Number = number;
    e.Message = text;
    e.MessageId = id;
    e.ServiceIndex = 0;
    e.ServiceName = QStringLiteral("Alpha");
    return e;
}

} // namespace

class tst_MainWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void startsWithDefaults_data();
    void startsWithDefaults();
    void restoresQueue();
    void damagedFileReported();
    void animationFollowsCall();
    void helpGuide();
    void panelSizes_data();
    void panelSizes();
    void positionStoredUnlessMinimised();
    void numberFieldKeys_data();
    void numberFieldKeys();
    void messageKeysAndLimit();
    void listsRefuseTyping();
    void insertEnabledAroundLimit_data();
    void insertEnabledAroundLimit();
    void autoCompletion();
    void nameFillsRecipient_data();
    void nameFillsRecipient();
    void toolbarDispatch_data();
    void toolbarDispatch();
    void toolbarLayout();
    void iconTracking();
    void insertTextFile_data();
    void insertTextFile();
    void readmeText();
    void propertiesCommandsOpenDialogs_data();
    void propertiesCommandsOpenDialogs();
    void debugShowOpensLog();
    void versionText_data();
    void versionText();
    void splashGrowsWithFont_data();
    void splashGrowsWithFont();
    void secondCopyEnds();

private:
    // Writes the given centres and directory to the data folder, then builds a new window that
    // reads them at start-up. It returns nullptr if a file cannot be saved. The new window
    // replaces, and so destroys, any window m_w held.
    frmMain *open(const QVector<ServiceCentre> &centres = {},
                  const QVector<DirectoryEntry> &directory = {});
    // Stores a value through the same SaveSetting the program uses, taking plain C strings.
    void setting(const char *section, const char *key, const char *value)
    {
        SaveSetting(QLatin1String(section), QLatin1String(key), QLatin1String(value));
    }

    TestEnv::Folders m_folders;
    // Owns the window under test. cleanup destroys it, so the next test starts without one.
    std::unique_ptr<frmMain> m_w;
    // Filled with each prompt the program raises, by the answerer installed in initTestCase.
    QList<TestEnv::Prompt> m_prompts;
};

void tst_MainWindow::initTestCase()
{
    // Points the program at the test's folders and routes prompts into m_prompts. Every test
    // depends on this.
    QVERIFY(TestEnv::useForWindowTests(m_folders, &m_prompts));
    // Timers at a twentieth of their nominal intervals.
    qputenv("TELLARO_TIME_SCALE", "0.05");
}

void tst_MainWindow::init()
{
    // Every test starts from an empty settings store and data folder.
    QSettings ini(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tellaro"),
                  QStringLiteral("Tellaro"));
    // The INI store cleared here is the one the program reads. Checking a key through GetSetting
    // afterwards proves both sides see the same file.
    ini.clear();
    ini.sync();
    QVERIFY(GetSetting(QStringLiteral("Settings"), QStringLiteral("MainLeft"), QStringLiteral("none"))
            == QLatin1String("none"));
    // Each test gets a fresh data folder, so files written by one test are not read by the next.
    QVERIFY(m_folders.newHome());
    m_prompts.clear();
}

void tst_MainWindow::cleanup()
{
    m_w.reset();
}

frmMain *tst_MainWindow::open(const QVector<ServiceCentre> &centres,
                              const QVector<DirectoryEntry> &directory)
{
    const DataFolder f = m_folders.folder();
    // Only non-empty tables are written, so open() with no arguments reuses whatever is already in
    // the folder.
    if (!centres.isEmpty() && !DataFiles::saveServiceCentres(f.smsc(), centres).ok())
        return nullptr;
    if (!directory.isEmpty() && !DataFiles::saveDirectory(f.phones(), directory).ok())
        return nullptr;
    m_w = std::make_unique<frmMain>();
    return m_w.get();
}

void tst_MainWindow::startsWithDefaults_data()
{
    QTest::addColumn<QStringList>("centres");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("debugMode"); // "" = not stored
    // A centre with this name is selected at start-up when present, and the loop below gives it a
    // limit of 120. Otherwise the first centre is selected, with 100.
    QTest::newRow("default centre present")
        << QStringList{"Alpha", "VoiceStream USA", "Zulu"} << "VoiceStream USA" << "/120" << "";
    QTest::newRow("default centre absent") << QStringList{"Alpha", "Beta"} << "Alpha" << "/100" << "";
    QTest::newRow("debug mode on") << QStringList{"Alpha"} << "Alpha" << "/100" << "1";
    QTest::newRow("debug mode other value") << QStringList{"Alpha"} << "Alpha" << "/100" << "yes";
}

void tst_MainWindow::startsWithDefaults()
{
    QFETCH(QStringList, centres);
    QFETCH(QString, selected);
    QFETCH(QString, total);
    QFETCH(QString, debugMode);
    // Stored before the window is built, because the debug menu is set up at start-up.
    if (!debugMode.isEmpty())
        SaveSetting(QStringLiteral("Settings"), QStringLiteral("DebugMode"), debugMode);
    QVector<ServiceCentre> table;
    for (const QString &name : centres)
        table << centre(name, name == QLatin1String("VoiceStream USA") ? "120" : "100");
    frmMain *w = open(table);
    QVERIFY(w);

    // With no stored position, the window opens 1000 twips from the top and left.
    QCOMPARE(w->pos(), QPoint(w->twipsToPixelsX(1000), w->twipsToPixelsY(1000)));
    QVERIFY(!w->mnuViewQueue->isChecked());
    QVERIFY(!w->mnuGroup->isChecked());
    QVERIFY(w->fraQueue->isHidden());
    QVERIFY(w->fraGroup->isHidden());
    QCOMPARE(w->Services->count(), centres.size());
    QCOMPARE(w->Services->currentText(), selected);
    QCOMPARE(w->lblTotal->text(), total);
    QCOMPARE(w->statusText(), QString());
    // Only the exact value 1 shows the debug menu. The value yes leaves it hidden.
    QCOMPARE(w->mnuDebug->menuAction()->isVisible(), debugMode == QLatin1String("1"));
    // The country list is checked only by its count of entries.
    QCOMPARE(w->Country->count(), 242);
    // The folders below the data folder exist after start-up.
    for (const char *dir : {"Pager", "Pager/Outbox", "Data"})
        QVERIFY2(QFileInfo(m_folders.home() + u'/' + QLatin1String(dir)).isDir(), dir);
    // Every timer has its nominal interval, and its state where start-up
    // decides it (-1: the queue commands arm that one themselves).
    const struct {
        const char *name;
        int ms;
        int active;
    } timers[] = {{"timAnimate", 1000, true}, {"timCheckSingleMessageSent", 4000, -1},
                  {"timSendMessages", 4000, false}, {"timCommEvent", 1, false},
                  {"timSendCR", 2000, false}, {"timResponse", 1000, false},
                  {"timUnloadfrmResponse", 500, false}, {"timSafetyTimer", 60000, false},
                  {"tmrCommandLine", 5000, false}, {"tmrCommandCompleted", 500, false}};
    for (const auto &t : timers) {
        auto *timer = w->findChild<QTimer *>(QLatin1String(t.name));
        QVERIFY2(timer, t.name);
        // Both sides go through Clock::scaled, so the time scale set in initTestCase applies
        // equally.
        QCOMPARE(timer->interval(), Clock::scaled(t.ms));
        if (t.active >= 0)
            QCOMPARE(timer->isActive(), bool(t.active));
    }
}

void tst_MainWindow::restoresQueue()
{
    const DataFolder f = m_folders.folder();
    // The vector starts with one default entry, so the saved file holds three: an empty slot 0 and
    // the two messages at 1 and 2.
    QVector<QueueEntry> saved(1);
    saved << queued("5550001", "first", 1) << queued("5550002", "second", 2);
    QVERIFY(DataFiles::saveQueue(f.queue(), saved).ok());
    frmMain *w = open({centre("Alpha")});
    QVERIFY(w);
    // Only the two messages are counted, and the queue is read by that same index, so queue.at(2)
    // is the second message.
    QCOMPARE(w->statusText(), QStringLiteral("2 Messages in Queue"));
    QCOMPARE(w->MessageQueue->count(), 2);
    QCOMPARE(w->MessageQueue->currentRow(), 0);
    QCOMPARE(w->state().queue.count(), 2);
    QCOMPARE(w->state().queue.queue.at(2).Message, QStringLiteral("second"));
}

void tst_MainWindow::damagedFileReported()
{
    const DataFolder f = m_folders.folder();
    QVERIFY(DataFiles::saveServiceCentres(f.smsc(), {centre("Alpha")}).ok());
    QByteArray bytes = DataFiles::encode(DirectoryEntry{"Ann", "44", "20", "5550100", "Alpha"});
    QFile phones(f.phones());
    QVERIFY(phones.open(QIODevice::WriteOnly));
    // Five bytes cut from a copy of the entry leave an incomplete record at the end of the file.
    phones.write(bytes + bytes.left(5)); // one whole entry, then a broken one
    phones.close();
    frmMain *w = open();
    QVERIFY(w);
    // The whole entry still loads, and the status line names the damaged file.
    QCOMPARE(w->Names->count(), 1);
    QVERIFY2(w->statusText().contains(QStringLiteral("phones.dat")), qPrintable(w->statusText()));
}

void tst_MainWindow::animationFollowsCall()
{
    frmMain *w = open({centre("Alpha")});
    QVERIFY(w);
    auto *picture = w->findChild<QLabel *>(QStringLiteral("Picture1"));
    QVERIFY(picture);
    // At rest the picture sits 30 twips from the left, at the top. While a call is up it moves to
    // 150, 30.
    QCOMPARE(picture->pos(), QPoint(w->twipsToPixelsX(30), 0));
    w->CallUp = true;
    QTRY_COMPARE(picture->pos(), QPoint(w->twipsToPixelsX(150), w->twipsToPixelsY(30)));
    // The four call pictures follow one another, then start again: read
    // after each tick, once the window has handled it.
    QList<int> frames;
    // Each frame is read through a connection made after the window's own, so it reflects the tick
    // the window has just handled.
    const QMetaObject::Connection tick = connect(
        w->timAnimate, &QTimer::timeout, this, [&] { frames << picture->property("frame").toInt(); });
    // Six frames give five steps, which is more than one full round of four.
    QTRY_VERIFY(frames.size() >= 6);
    disconnect(tick);
    for (int i = 1; i < frames.size(); ++i)
        QCOMPARE(frames.at(i), (frames.at(i - 1) + 1) % 4);
    w->CallUp = false;
    QTRY_COMPARE(picture->pos(), QPoint(w->twipsToPixelsX(30), 0));
}

void tst_MainWindow::helpGuide()
{
    frmMain *w = open({centre("Alpha")});
    QVERIFY(w);
    w->mnuSearch->trigger();
    auto *help = w->findChild<HelpWindow *>();
    QVERIFY(help);
    QVERIFY(help->isVisible());
    // An empty search returns every topic in the list.
    QCOMPARE(help->search(QString()).size(), help->topics()->count());
    QVERIFY(help->topics()->count() >= 5);
    // Words match regardless of case, and topics lacking them are left out.
    const QStringList modem = help->search(QStringLiteral("serial PORT"));
    QVERIFY(modem.contains(QStringLiteral("Setting up a modem")));
    QVERIFY(!modem.contains(QStringLiteral("Reading the outbox")));
    // Typing in the box filters the list. The two words together leave a single topic.
    help->searchBox()->setText(QStringLiteral("outbox browse"));
    QCOMPARE(help->topics()->count(), 1);
    QVERIFY(help->search(QStringLiteral("nosuchword")).isEmpty());
    // Contents clears the search box and shows the guide's full text in the browser.
    w->mnuContents->trigger();
    QCOMPARE(help->searchBox()->text(), QString());
    QVERIFY(help->browser()->toPlainText().contains(QStringLiteral("Adding a service center")));
}

void tst_MainWindow::panelSizes_data()
{
    QTest::addColumn<bool>("queueView");
    QTest::addColumn<bool>("groupView");
    QTest::addColumn<int>("columns");
    QTest::newRow("queue only") << true << false << 2;
    QTest::newRow("group only") << false << true << 3;
    QTest::newRow("both") << true << true << 3;
}

void tst_MainWindow::panelSizes()
{
    QFETCH(bool, queueView);
    QFETCH(bool, groupView);
    QFETCH(int, columns);
    frmMain *w = open({centre("Alpha")});
    QVERIFY(w);
    // The size and logo place with both panels hidden are the base that the second window is
    // measured against.
    const QSize base = w->size();
    const QRect logo = w->findChild<QFrame *>(QStringLiteral("fraLogo"))->geometry();
    // The first window is destroyed before the settings change, so the new window reads them at
    // its start-up.
    m_w.reset();

    setting("Queue", "View", queueView ? "1" : "0");
    setting("Group", "View", groupView ? "1" : "0");
    w = open();
    QVERIFY(w);
    // Each panel adds a fixed amount: 1770 twips of height for the queue and 3190 twips of width
    // for the group. With both shown, both amounts are added.
    const int dh = queueView ? w->twipsToPixelsY(1770) : 0;
    const int dw = groupView ? w->twipsToPixelsX(3190) : 0;
    QCOMPARE(w->size(), base + QSize(dw, dh));
    QCOMPARE(w->mnuViewQueue->isChecked(), queueView);
    QCOMPARE(w->mnuGroup->isChecked(), groupView);
    QCOMPARE(w->fraQueue->isHidden(), !queueView);
    QCOMPARE(w->fraGroup->isHidden(), !groupView);
    // The queue list has three columns whenever the group panel is shown, and two otherwise.
    QCOMPARE(w->MessageQueue->property("Columns").toInt(), columns);

    // The status line sits at the bottom, below the queue panel when shown,
    // and spans the window's width.
    const QRect info = w->txtInfo->geometry();
    QVERIFY(info.top() > logo.bottom());
    if (queueView)
        QVERIFY(info.top() > w->fraQueue->geometry().bottom());
    // The status line ends within 20 pixels of the inner right edge.
    QVERIFY(info.right() > w->centralWidget()->width() - 20);
    if (groupView) {
        // The lists are 300 twips narrower than the window's inner width and
        // the queue frame ends where the group frame ends.
        QCOMPARE(w->MessageQueue->width(), w->centralWidget()->width() - w->twipsToPixelsX(300));
        if (queueView)
            QCOMPARE(w->fraQueue->geometry().right(), w->fraGroup->geometry().right());
    }
}

void tst_MainWindow::positionStoredUnlessMinimised()
{
    // The numeric left edge is used, while the unreadable top falls back to 1000 twips.
    setting("Settings", "MainLeft", "3000");
    setting("Settings", "MainTop", "not a number");
    frmMain *w = open({centre("Alpha")});
    QVERIFY(w);
    QCOMPARE(w->pos(), QPoint(w->twipsToPixelsX(3000), w->twipsToPixelsY(1000)));
    w->move(w->twipsToPixelsX(1500), w->twipsToPixelsY(2250));
    // Closing stores the position in twips, converted back from the pixels of the move.
    w->close();
    QCOMPARE(GetSetting("Settings", "MainLeft", ""), QStringLiteral("1500"));
    QCOMPARE(GetSetting("Settings", "MainTop", ""), QStringLiteral("2250"));
    m_w.reset();

    w = open();
    QVERIFY(w);
    // Closing a minimised window leaves the values stored by the previous window alone, even after
    // a move.
    w->showMinimized();
    w->move(10, 10);
    QVERIFY(w->isMinimized());
    w->close();
    QCOMPARE(GetSetting("Settings", "MainLeft", ""), QStringLiteral("1500"));
    QCOMPARE(GetSetting("Settings", "MainTop", ""), QStringLiteral("2250"));
    m_w.reset();

    // A position off every screen opens at the default one.
    setting("Settings", "MainLeft", "-900000");
    setting("Settings", "MainTop", "900000");
    w = open();
    QVERIFY(w);
    QCOMPARE(w->pos(), QPoint(w->twipsToPixelsX(1000), w->twipsToPixelsY(1000)));
}

void tst_MainWindow::numberFieldKeys_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("after"); // field text after the key, from "12"
    // Digits, plus and backspace are accepted. Letters, blanks and minus are dropped and leave the
    // text as it was.
    QTest::newRow("digit") << "txtNumber" << int(Qt::Key_7) << "7" << "127";
    QTest::newRow("plus") << "txtCountryCode" << int(Qt::Key_Plus) << "+" << "12+";
    QTest::newRow("backspace") << "txtAreaCode" << int(Qt::Key_Backspace) << "" << "1";
    QTest::newRow("letter refused") << "txtNumber" << int(Qt::Key_A) << "a" << "12";
    QTest::newRow("blank refused") << "txtAreaCode" << int(Qt::Key_Space) << " " << "12";
    QTest::newRow("minus refused") << "txtCountryCode" << int(Qt::Key_Minus) << "-" << "12";
}

void tst_MainWindow::numberFieldKeys()
{
    QFETCH(QString, field);
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(QString, after);
    frmMain *w = open({centre("Alpha")},
                      {DirectoryEntry{"Ann", "44", "20", "5550100", "Alpha"}});
    QVERIFY(w);
    // Picking Ann first makes the later reset of the name list visible.
    w->Names->setCurrentIndex(0);
    QCOMPARE(w->Names->currentText(), QStringLiteral("Ann"));
    auto *edit = w->findChild<QLineEdit *>(field);
    QVERIFY(edit);
    edit->setText(QStringLiteral("12"));
    // With the cursor at the end, a typed character is appended and backspace removes the last
    // one.
    edit->setCursorPosition(2);
    QTest::keyClick(edit, Qt::Key(key), Qt::NoModifier);
    // The text column only documents the key's character. The key code alone drives the click.
    Q_UNUSED(text);
    QCOMPARE(edit->text(), after);
    // Any key, refused or not, marks the recipient as typed by hand.
    QCOMPARE(w->Names->currentIndex(), -1);
    QCOMPARE(w->Names->currentText(), QStringLiteral("Names"));
}

void tst_MainWindow::messageKeysAndLimit()
{
    // A limit of 5 makes the cut visible after a few keys.
    frmMain *w = open({centre("Alpha", "5")});
    QVERIFY(w);
    QCOMPARE(w->lblTotal->text(), QStringLiteral("/5"));
    QTest::keyClicks(w->txtMessage, QStringLiteral("ab"));
    // Return, Enter and Ctrl+J are all refused, so the message stays on one line.
    QTest::keyClick(w->txtMessage, Qt::Key_Return);
    QTest::keyClick(w->txtMessage, Qt::Key_Enter);
    QTest::keyClick(w->txtMessage, Qt::Key_J, Qt::ControlModifier); // line feed
    QCOMPARE(w->txtMessage->toPlainText(), QStringLiteral("ab"));
    QTest::keyClicks(w->txtMessage, QStringLiteral("cdefg"));
    // Typing stops at the limit: after ab, only cde of cdefg fit.
    QCOMPARE(w->txtMessage->toPlainText(), QStringLiteral("abcde"));
    QCOMPARE(w->lblTextCounter->text(), QStringLiteral("5"));
    QTest::keyClick(w->txtMessage, Qt::Key_Backspace);
    QCOMPARE(w->txtMessage->toPlainText(), QStringLiteral("abcd"));
    QCOMPARE(w->lblTextCounter->text(), QStringLiteral("4"));
    QTest::keyClicks(w->txtMessage, QStringLiteral("xy"));
    // After a backspace there is room for one more character, so only the x of xy is kept.
    QCOMPARE(w->txtMessage->toPlainText(), QStringLiteral("abcdx"));
}

// Country and Services are chosen, never typed into; choosing a country
// fills its dialling code and moves on to the area code.
void tst_MainWindow::listsRefuseTyping()
{
    frmMain *w = open({centre("Alpha", "100"), centre("Beta", "110")});
    QVERIFY(w);
    w->show();
    // Key clicks on the combo boxes need the window to be exposed before they reach them.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCOMPARE(w->Services->currentText(), QStringLiteral("Alpha"));
    QTest::keyClicks(w->Services, QStringLiteral("B"));
    // Typing B does not move the selection to Beta.
    QCOMPARE(w->Services->currentText(), QStringLiteral("Alpha"));
    QTest::keyClicks(w->Country, QStringLiteral("Ne"));
    // Typing into Country leaves it with no selection.
    QCOMPARE(w->Country->currentIndex(), -1);

    const int netherlands = w->Country->findText(QStringLiteral("Netherlands"));
    QVERIFY(netherlands >= 0);
    w->Country->setCurrentIndex(netherlands);
    // setCurrentIndex alone does not emit activated, which is the signal the window acts on, so
    // the test emits it itself.
    emit w->Country->activated(netherlands);
    QCOMPARE(w->txtCountryCode->text(), QStringLiteral("31"));
    // The focus moves after the signal is handled, so this check retries until it does.
    QTRY_VERIFY(w->txtAreaCode->hasFocus());

    // Choosing a centre in the list applies its limit.
    w->Services->setCurrentIndex(1);
    emit w->Services->activated(1);
    QCOMPARE(w->lblTotal->text(), QStringLiteral("/110"));
    // The limit is also kept in the window state, as a 16-bit value.
    QCOMPARE(w->state().MaxMessageLength, qint16(110));
}

void tst_MainWindow::insertEnabledAroundLimit_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("enabled");
    // Insert is enabled below the limit and disabled at it. The test expects a text pasted past
    // the limit to enable it again.
    QTest::newRow("159") << 159 << true;
    QTest::newRow("160") << 160 << false;
    QTest::newRow("161 pasted") << 161 << true;
}

void tst_MainWindow::insertEnabledAroundLimit()
{
    QFETCH(int, length);
    QFETCH(bool, enabled);
    frmMain *w = open({centre("Alpha", "160")});
    QVERIFY(w);
    // setPlainText sets the text directly, bypassing the key limit, so 161 characters can be
    // reached.
    w->txtMessage->setPlainText(QString(length, u'x'));
    QCOMPARE(w->lblTextCounter->text(), QString::number(length));
    QCOMPARE(w->mnuInsert->isEnabled(), enabled);
}

void tst_MainWindow::autoCompletion()
{
    frmMain *w = open({centre("Alpha")}, {DirectoryEntry{"Alice Smith", "44", "20", "1", "Alpha"},
                                          DirectoryEntry{"Bob", "44", "20", "2", "Alpha"}});
    QVERIFY(w);
    QLineEdit *edit = w->Names->lineEdit();
    QTest::keyClicks(edit, QStringLiteral("al"));
    // The completion keeps the typed letters as they were and selects the rest of the name, so
    // further typing replaces it.
    QCOMPARE(edit->text(), QStringLiteral("alice Smith"));
    QCOMPARE(edit->selectedText(), QStringLiteral("ice Smith"));
    // Backspace removes the completion and does not complete again.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), QStringLiteral("al"));
    // Typing on replaces the selection and completes again.
    QTest::keyClick(edit, Qt::Key_I);
    QCOMPARE(edit->text(), QStringLiteral("alice Smith"));
    QTest::keyClicks(edit, QStringLiteral("ce smith"));
    // Once the whole name has been typed, nothing is left selected.
    QCOMPARE(edit->text(), QStringLiteral("alice smith"));
    QCOMPARE(edit->selectedText(), QString());
    // No name starts with the text: nothing is added.
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("z"));
    QCOMPARE(edit->text(), QStringLiteral("z"));
}

void tst_MainWindow::nameFillsRecipient_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("defaultSetting");
    QTest::addColumn<QString>("selected");
    // The centre comes from the entry when that centre exists. Otherwise it comes from the SMSC
    // Default setting when that names a centre, and failing both it is the first centre.
    QTest::newRow("stored centre") << "Beta" << "Gamma" << "Beta";
    QTest::newRow("unknown centre, default exists") << "Gone" << "Gamma" << "Gamma";
    QTest::newRow("empty centre, default exists") << "" << "Gamma" << "Gamma";
    QTest::newRow("unknown centre, no default") << "Gone" << "Nowhere" << "Alpha";
}

void tst_MainWindow::nameFillsRecipient()
{
    QFETCH(QString, service);
    QFETCH(QString, defaultSetting);
    QFETCH(QString, selected);
    SaveSetting(QStringLiteral("SMSC"), QStringLiteral("Default"), defaultSetting);
    frmMain *w = open({centre("Alpha", "100"), centre("Beta", "110"), centre("Gamma", "120")},
                      {DirectoryEntry{"Carol Jones", "31", "020", "5550123", service}});
    QVERIFY(w);
    // Lower-case text still finds the entry, which is then shown with its stored spelling.
    w->Names->setEditText(QStringLiteral("carol jones"));
    w->UsePhoneEntry();
    QCOMPARE(w->Names->currentText(), QStringLiteral("Carol Jones"));
    QCOMPARE(w->txtCountryCode->text(), QStringLiteral("31"));
    QCOMPARE(w->txtAreaCode->text(), QStringLiteral("020"));
    QCOMPARE(w->txtNumber->text(), QStringLiteral("5550123"));
    QCOMPARE(w->Services->currentText(), selected);
    // The limit comes from whichever centre ended up selected, for example 110 for Beta. It
    // reaches both the window state and the total label.
    const int limit = w->state().centres.at(w->Services->currentIndex()).ProviderMaxChars.toInt();
    QCOMPARE(w->state().MaxMessageLength, qint16(limit));
    QCOMPARE(w->lblTotal->text(), QStringLiteral("/%1").arg(limit));

    // A name that is not in the directory leaves no number behind that
    // belongs to somebody else (more in tst_compose).
    w->Names->setEditText(QStringLiteral("Nobody"));
    w->UsePhoneEntry();
    QCOMPARE(w->txtNumber->text(), QString());
    QCOMPARE(w->Names->currentText(), QStringLiteral("Nobody"));
}

void tst_MainWindow::toolbarDispatch_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("action");
    // Icons 3 and 5 have no row here. Each of the others maps to the action named in its row.
    QTest::newRow("send") << 0 << "mnuSend";
    QTest::newRow("queue") << 1 << "mnuQueue";
    QTest::newRow("stop") << 2 << "mnuHangUp";
    QTest::newRow("help") << 4 << "mnuContents";
    QTest::newRow("exit") << 6 << "mnuExit";
}

void tst_MainWindow::toolbarDispatch()
{
    QFETCH(int, index);
    QFETCH(QString, action);
    frmMain *w = open({centre("Alpha")});
    QVERIFY(w);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    auto *a = w->findChild<QAction *>(action);
    QVERIFY(a);
    // The action is enabled first, so a click reaches it even if the window starts with it
    // disabled.
    a->setEnabled(true);
    QSignalSpy spy(a, &QAction::triggered);
    // Icons are found by object name: picToolIcons_ followed by the index.
    auto *icon = w->findChild<QWidget *>(QStringLiteral("picToolIcons_%1").arg(index));
    QVERIFY(icon);
    QVERIFY(!icon->toolTip().isEmpty());
    QTest::mouseClick(icon, Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
}

void tst_MainWindow::toolbarLayout()
{
    frmMain *w = open({centre("Alpha")});
    QVERIFY(w);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QWidget *central = w->centralWidget();
    int previousRight = -1;
    // The first seven icons sit on the central widget in one row at y 5, starting at x 14. Each
    // starts at least 4 pixels after the previous one, and because right() is the last pixel, an
    // extra 1 is added.
    for (int i = 0; i < 7; ++i) {
        auto *icon = w->findChild<QWidget *>(QStringLiteral("picToolIcons_%1").arg(i));
        QVERIFY(icon);
        QCOMPARE(icon->parentWidget(), central);
        QCOMPARE(icon->y(), 5);
        if (i == 0)
            QCOMPARE(icon->x(), 14);
        else
            QVERIFY(icon->x() >= previousRight + 1 + 4);
        previousRight = icon->geometry().right();
    }
    // Icons 7 to 9 belong to the directory frame, and icons 10 to 13 to the group frame.
    for (int i = 7; i < 14; ++i) {
        auto *icon = w->findChild<QWidget *>(QStringLiteral("picToolIcons_%1").arg(i));
        QVERIFY(icon);
        QCOMPARE(icon->parentWidget(), i < 10 ? static_cast<QWidget *>(w->findChild<QGroupBox *>("fraDirectory"))
                                              : static_cast<QWidget *>(w->fraGroup));
    }
    // The right-hand control keeps 6 pixels from the right edge.
    QCOMPARE(w->Services->geometry().right(), central->width() - 1 - 6);
    QCOMPARE(w->Services->y(), 4);
}

// The pointer over an icon highlights it, pressing shows the pressed picture,
// and moving on to the window background restores the normal one.
void tst_MainWindow::iconTracking()
{
    frmMain *w = open({centre("Alpha")});
    QVERIFY(w);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    auto *icon = w->findChild<ToolIcon *>(QStringLiteral("picToolIcons_1"));
    auto *other = w->findChild<ToolIcon *>(QStringLiteral("picToolIcons_4"));
    QVERIFY(icon && other);
    // Moves both the real cursor and the test's mouse events, then handles pending events, so the
    // icon sees the pointer before the check.
    auto hover = [](QWidget *target, QPoint at) {
        QCursor::setPos(target->mapToGlobal(at));
        QTest::mouseMove(target, at);
        QCoreApplication::processEvents();
    };
    hover(icon, QPoint(10, 10));
    QCOMPARE(icon->picture(), ToolIcon::Highlight);
    // Toolbar::CurrentIcon gives the highlighted icon's index, and -1 once the pointer is over
    // none.
    QCOMPARE(Toolbar::CurrentIcon(), 1);

    QTest::mousePress(icon, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(icon->picture(), ToolIcon::Down);
    QTest::mouseRelease(icon, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(icon->picture(), ToolIcon::Highlight);

    hover(other, QPoint(5, 5));
    QCOMPARE(icon->picture(), ToolIcon::Normal);
    QCOMPARE(other->picture(), ToolIcon::Highlight);
    QCOMPARE(Toolbar::CurrentIcon(), 4);

    hover(w->centralWidget(), QPoint(200, 150));
    QCOMPARE(other->picture(), ToolIcon::Normal);
    QCOMPARE(Toolbar::CurrentIcon(), -1);

    // The three pictures differ, at any pixel ratio.
    for (qreal dpr : {1.0, 2.0}) {
        const QImage normal = icon->pixmapFor(ToolIcon::Normal, dpr).toImage();
        // The pixmap's width is kSize times the pixel ratio, rounded up.
        QCOMPARE(normal.width(), qCeil(ToolIcon::kSize * dpr));
        QVERIFY(normal != icon->pixmapFor(ToolIcon::Highlight, dpr).toImage());
        QVERIFY(normal != icon->pixmapFor(ToolIcon::Down, dpr).toImage());
    }
}

void tst_MainWindow::insertTextFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("truncatedMessage");
    // Two hundred characters of repeating digits.
    const QByteArray twoHundred = QByteArray("0123456789").repeated(20);
    QTest::newRow("200 characters, limit 160")
        << twoHundred << QString() << QString::fromLatin1(twoHundred.left(160)) << true;
    QTest::newRow("line breaks dropped, not blanks")
        << QByteArray("one\r\ntwo\r\n\tthree") << QString() << QStringLiteral("onetwothree") << false;
    // The 10 existing characters plus 150 from the file reach exactly 160, and that still brings
    // the truncation prompt.
    QTest::newRow("exactly the limit still reports")
        << QByteArray(150, 'a') << QString(10, u'b') << QString(10, u'b') + QString(150, u'a') << true;
    // The file's bytes are read as Windows-1252, as the expected text shows.
    QTest::newRow("Windows-1252 pound")
        << QByteArray("\xa3" "5 \x80") << QString() << QStringLiteral("£5 €") << false;
    // A message already past 160 takes the whole file, with no cut and no prompt.
    QTest::newRow("already over the limit keeps growing")
        << QByteArray("xyz") << QString(170, u'b') << QString(170, u'b') + QStringLiteral("xyz") << false;
}

void tst_MainWindow::insertTextFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, before);
    QFETCH(QString, expected);
    QFETCH(bool, truncatedMessage);
    frmMain *w = open({centre("Alpha", "160")});
    QVERIFY(w);
    const QString path = m_folders.home() + QStringLiteral("/note.txt");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    QString startFolder;
    // The chooser takes the place of the file dialog. It records the folder it was opened at and
    // returns the test file.
    w->insertFileChooser = [&](QWidget *, const QString &start) {
        startFolder = start;
        return path;
    };
    w->txtMessage->setPlainText(before);
    // Enabled explicitly, so every row's starting text can insert.
    w->mnuInsert->setEnabled(true);
    w->mnuInsert->trigger();
    QCOMPARE(startFolder, m_folders.home());
    QCOMPARE(w->txtMessage->toPlainText(), expected);
    // The cursor ends up after the inserted text.
    QCOMPARE(w->txtMessage->textCursor().position(), expected.size());
    if (truncatedMessage) {
        QCOMPARE(m_prompts.size(), 1);
        QCOMPARE(m_prompts.at(0).text,
                 QStringLiteral("Too many characters for the selected Pager Network. File truncated to 160"));
        // The prompt's style is checked only as a number.
        QCOMPARE(m_prompts.at(0).style, 64);
        QCOMPARE(m_prompts.at(0).title, QStringLiteral("Tellaro"));
    } else {
        QVERIFY(m_prompts.isEmpty());
    }

    // Cancelling the dialog leaves the message alone.
    w->insertFileChooser = [](QWidget *, const QString &) { return QString(); };
    w->mnuInsert->setEnabled(true);
    w->mnuInsert->trigger();
    QCOMPARE(w->txtMessage->toPlainText(), expected);
}

void tst_MainWindow::readmeText()
{
    frmMain *w = open({centre("Alpha")});
    QVERIFY(w);
    w->mnuReadme->trigger();
    QCOMPARE(m_prompts.size(), 1);
    QCOMPARE(m_prompts.at(0).title, QStringLiteral("Disclaimer"));
    QCOMPARE(m_prompts.at(0).style, 64);
    // The disclaimer is five paragraphs, separated by blank CR LF lines.
    const QStringList paragraphs = m_prompts.at(0).text.split(QStringLiteral("\r\n\r\n"));
    QCOMPARE(paragraphs.size(), 5);
    QVERIFY(paragraphs.at(2).startsWith(
        QStringLiteral("This software controls external calling devices such as modems.  No liability")));
    QVERIFY(paragraphs.at(4).endsWith(QStringLiteral("standard telephone calls")));
}

void tst_MainWindow::propertiesCommandsOpenDialogs_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("dialogClass");
    QTest::newRow("Dialing") << "mnuDialLocation" << "Telephony::DialLocationDialog";
    QTest::newRow("Modems") << "mnuModemProperties" << "Telephony::ModemsDialog";
    QTest::newRow("Add New Modem") << "mnuAddModem" << "Telephony::AddModemDialog";
}

void tst_MainWindow::propertiesCommandsOpenDialogs()
{
    QFETCH(QString, action);
    QFETCH(QString, dialogClass);
    frmMain *w = open({centre("Alpha")});
    QVERIFY(w);
    auto *a = w->findChild<QAction *>(action);
    QVERIFY(a);
    QVERIFY(a->isEnabled());
    QString seen;
    // Queued before the trigger, this runs inside the dialog's own event loop once the dialog is
    // open. It notes the dialog's class and closes it, letting trigger return. A dialog that is
    // not modal leaves seen empty.
    QTimer::singleShot(0, this, [&seen] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            seen = QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        }
    });
    a->trigger();
    QCOMPARE(seen, dialogClass);
}

void tst_MainWindow::debugShowOpensLog()
{
    frmMain *w = open({centre("Alpha")});
    QVERIFY(w);
    // The debug window is built together with the main window but stays hidden until Show is
    // chosen.
    QVERIFY(w->debugWindow());
    QVERIFY(!w->debugWindow()->isVisible());
    w->show();
    w->mnuShow->trigger();
    QVERIFY(w->debugWindow()->isVisible());
}

// The About window keeps its drawn size at 9 points and grows with a larger
// font: no text clipped, none over another.
void tst_MainWindow::splashGrowsWithFont_data()
{
    QTest::addColumn<qreal>("points");
    QTest::newRow("9 points") << 9.0;
    QTest::newRow("12 points") << 12.0;
    QTest::newRow("16 points") << 16.0;
}

void tst_MainWindow::splashGrowsWithFont()
{
    QFETCH(qreal, points);
    // Sets this row's font size for as long as the object lives.
    LayoutCheck::FontSize font(points);
    frmSplash splash;
    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    // LayoutCheck lists clipped or overlapping text, and none is allowed at any size.
    const QStringList faults = LayoutCheck::faults(&splash);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    // At 9 points the size must match exactly. Larger fonts may only grow it.
    if (points == 9.0)
        QCOMPARE(splash.size(), QSize(420, 230));
    else
        QVERIFY(splash.width() >= 420 && splash.height() >= 230);
}

void tst_MainWindow::versionText_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<QString>("text");
    // The minor number is written with two digits, so 5 becomes 05.
    QTest::newRow("1.5") << 1 << 5 << "version 1.05";
    QTest::newRow("2.10") << 2 << 10 << "version 2.10";
    QTest::newRow("0.0") << 0 << 0 << "version 0.00";
}

void tst_MainWindow::versionText()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(QString, text);
    QCOMPARE(frmSplash::versionText(major, minor), text);
}

// Two copies of the built program on one data folder: the second brings the
// first to the front and ends; the first keeps running until it is told to
// stop, and stops through the normal shut-down.
void tst_MainWindow::secondCopyEnds()
{
    // Without the built program in the build folder, the test is skipped.
    const QString program = qEnvironmentVariable("TELLARO_BUILD_DIR") + QStringLiteral("/src/tellaro");
    if (!QFileInfo(program).isExecutable())
        QSKIP("the program is not built");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TELLARO_HOME"), m_folders.home());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folders.config());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The child copies get no session bus address.
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));

    // The socket name is derived from the data folder, so copies on the same folder meet at one
    // name.
    const QString name = SingleInstance::serverName(m_folders.home());
    auto answering = [&name] {
        QLocalSocket probe;
        probe.connectToServer(name);
        // A copy counts as up when a connection succeeds within 200 ms.
        const bool up = probe.waitForConnected(200);
        probe.abort();
        return up;
    };

    // A copy that crashed leaves its socket behind; the next one still runs.
    QProcess crashed;
    crashed.setProcessEnvironment(env);
    crashed.start(program, {});
    QVERIFY(crashed.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(answering(), 15000);
    // A killed copy cannot remove its socket. Probing it then fails, because nothing listens.
    crashed.kill();
    QVERIFY(crashed.waitForFinished(5000));
    QVERIFY(!answering());

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(program, {});
    QVERIFY(first.waitForStarted());
    // The first copy is up once its socket answers.
    QTRY_VERIFY_WITH_TIMEOUT(answering(), 15000);

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(program, {});
    // The second copy must end by itself with code 0 while the first keeps running.
    QVERIFY(second.waitForFinished(15000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);

    // SIGTERM closes through the shut-down: the position is stored.
    first.terminate();
    QVERIFY(first.waitForFinished(15000));
    QCOMPARE(first.exitStatus(), QProcess::NormalExit);
    QSettings ini(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tellaro"),
                  QStringLiteral("Tellaro"));
    ini.sync();
    // 1000 is the default left position in twips, stored by the first copy's normal shut-down.
    QCOMPARE(ini.value(QStringLiteral("Settings/MainLeft")).toString(), QStringLiteral("1000"));
}

QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
