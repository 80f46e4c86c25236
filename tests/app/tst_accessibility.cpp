// What a screen reader gets from each window: every control a user can
// reach has a name, the toolbar icons are buttons that can be pressed and
// say when they are disabled, the lists expose their rows as items, and the
// focus moves through each window in reading order.
#include "app/frmmain.h"
#include "app/frmsplash.h"
#include "app/helpwindow.h"
#include "centres/frmsmscedit.h"
#include "diagnostics/debugpanes.h"
#include "diagnostics/frmdebug.h"
#include "diagnostics/frmpassword.h"
#include "directory/frmbackup.h"
#include "directory/frmdirectoryadd.h"
#include "directory/frmgroupadd.h"
#include "directory/frmimport.h"
#include "line/frmdial.h"
#include "line/frmnoresponse.h"
#include "line/modemdialogs.h"
#include "outbox/frmfolderadd.h"
#include "outbox/frmfolders.h"
#include "outbox/frmmove.h"
#include "outbox/frmopen.h"
#include "outbox/recordlist.h"
#include "queue/queueservice.h"
#include "store/datafiles.h"
#include "support/testenv.h"
#include "ui/toolbar.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTreeView>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Builds the label each fault line carries: the class name, then either the object's own name or
// "in" plus its parent's name, then the role as a bare integer. Rows and cells of item views have
// no QObject, so they read "(item)".
QString describe(QAccessibleInterface *iface)
{
    QObject *o = iface->object();
    QString what = o ? QString::fromLatin1(o->metaObject()->className()) : QStringLiteral("(item)");
    if (o && !o->objectName().isEmpty())
        what += u' ' + o->objectName();
    else if (o && o->parent() && !o->parent()->objectName().isEmpty())
        what += QStringLiteral(" in ") + o->parent()->objectName();
    return what + QStringLiteral(" role %1").arg(int(iface->role()));
}

// Roles whose own caption is their name: a button's text, a menu item's,
// a list row's, a label's. For the rest (fields, lists, combo boxes) the text they show
// is their value, so the name has to come from an accessible name or a
// caption label tied to them as buddy.
bool captionIsName(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::PageTab:
    case QAccessible::MenuItem:
    case QAccessible::Link:
    case QAccessible::ListItem:
    case QAccessible::TreeItem:
    case QAccessible::Cell:
    case QAccessible::Row:
    case QAccessible::ColumnHeader:
    case QAccessible::RowHeader:
    case QAccessible::StaticText:
        return true;
    default:
        return false;
    }
}

// Caption roles need non-blank Name text. Any other role needs a non-blank accessible name on its
// widget, or a QLabel with text that is related to it as its label. Whitespace-only text counts as
// no name, because every check trims first.
bool hasName(QAccessibleInterface *iface)
{
    if (captionIsName(iface->role()))
        return !iface->text(QAccessible::Name).trimmed().isEmpty();
    // For fields, lists and combo boxes, the widget's own accessible name is read here rather than
    // the interface's Name text.
    auto *w = qobject_cast<QWidget *>(iface->object());
    if (w && !w->accessibleName().trimmed().isEmpty())
        return true;
    // A group box's title also counts as a label for everything inside it;
    // only a caption of the control's own names it.
    const auto labels = iface->relations(QAccessible::Label);
    for (const auto &rel : labels) {
        // Label relations whose source is not a QLabel leave a null pointer here and are skipped,
        // so a group box title never satisfies the check.
        auto *label = qobject_cast<QLabel *>(rel.first->object());
        if (label && !label->text().trimmed().isEmpty())
            return true;
    }
    return false;
}

// Walks the tree below iface (skipping what is not shown) and lists every
// focusable control without a name and every toolbar icon that cannot be
// pressed.
void walk(QAccessibleInterface *iface, QStringList *faults, int depth = 0)
{
    // Null interfaces are skipped. The depth limit of 40 keeps a cyclic or runaway tree from
    // recursing without end.
    if (!iface || depth > 40)
        return;
    const QAccessible::State st = iface->state();
    // Hidden widgets and everything below them are not walked, so controls on panels that are not
    // shown raise no faults.
    if (st.invisible)
        return;
    // Only controls that can take focus must be named. Parts that cannot take focus are still
    // walked for their children and for the other checks.
    if (st.focusable && !hasName(iface))
        *faults << QStringLiteral("no name: ") + describe(iface);
    QObject *o = iface->object();
    auto *w = qobject_cast<QWidget *>(o);
    const QString name = iface->text(QAccessible::Name);
    // An object name such as "chkDefModem" read out is no name at all.
    static const QRegularExpression identifier(QStringLiteral("^[a-z]+[A-Z0-9_]\\w*$"));
    // The pattern catches camel-case identifiers beginning in lower case. "chkDefModem" and
    // "txtInfo" match; "Names" (capital first) and "Queue Message" (a space) do not. The fault is
    // raised only when the read-out name equals the object name exactly.
    if (w && name == w->objectName() && identifier.match(name).hasMatch())
        *faults << QStringLiteral("object name for a name: ") + describe(iface);
    // A label's name is what it reads out: a name set on it hides its text.
    if (auto *label = qobject_cast<QLabel *>(o); label && !label->accessibleName().isEmpty()
        && !label->text().isEmpty() && label->textFormat() != Qt::RichText
        && label->accessibleName() != label->text())
        *faults << QStringLiteral("text hidden by a name: ") + describe(iface);
    // What's This help is read by nobody unless it is also the description.
    if (w && st.focusable && !w->whatsThis().isEmpty()
        && iface->text(QAccessible::Description).isEmpty())
        *faults << QStringLiteral("help not in description: ") + describe(iface);
    // Toolbar icons get three further checks: the press action is offered, the role is Button or
    // PushButton, and the name is not empty. That name check is untrimmed, unlike the one in
    // hasName.
    if (qobject_cast<ToolIcon *>(iface->object())) {
        QAccessibleActionInterface *act = iface->actionInterface();
        if (!act || !act->actionNames().contains(QAccessibleActionInterface::pressAction()))
            *faults << QStringLiteral("no press action: ") + describe(iface);
        if (iface->role() != QAccessible::Button && iface->role() != QAccessible::PushButton)
            *faults << QStringLiteral("not a button: ") + describe(iface);
        if (iface->text(QAccessible::Name).isEmpty())
            *faults << QStringLiteral("icon without name: ") + describe(iface);
    }
    // Children are visited in the interface's own order, so faults are listed in tree order.
    for (int i = 0; i < iface->childCount(); ++i)
        walk(iface->child(i), faults, depth + 1);
}

// Walks the window's whole accessible tree and returns every fault found, an empty list meaning
// the window passes.
QStringList faultsOf(QWidget *window)
{
    QStringList faults;
    walk(QAccessible::queryAccessibleInterface(window), &faults);
    return faults;
}

// The names of every item below a list's interface, as a screen reader
// reads its rows.
void itemNames(QAccessibleInterface *iface, QStringList *names)
{
    // Collects names of list items, tree items and cells at any depth, and recurses through them
    // as well, so nested tree rows are included. Unlike walk, it does not skip invisible children.
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface *child = iface->child(i);
        const QAccessible::Role role = child->role();
        if (role == QAccessible::ListItem || role == QAccessible::TreeItem || role == QAccessible::Cell)
            *names << child->text(QAccessible::Name);
        itemNames(child, names);
    }
}

QStringList itemNames(QWidget *list)
{
    QStringList names;
    itemNames(QAccessible::queryAccessibleInterface(list), &names);
    return names;
}

using TestEnv::centre;

// Every entry shares the same number and centre "Alpha"; only the name differs, so names alone
// tell entries apart.
DirectoryEntry entry(const QString &name)
{
    return DirectoryEntry{name, QStringLiteral("1"), QStringLiteral("800"),
                          QStringLiteral("5550123"), QStringLiteral("Alpha")};
}

using Factory = std::function<QWidget *(frmMain *main, const DataFolder &folder)>;

} // namespace

namespace {

// One window to check; name becomes the data-row tag in everyControlNamed_data.
struct WindowRow {
    const char *name;
    Factory make; // nullptr: the main window itself
};

// A function-local static, built once, so the index stored in each data row refers to the same row
// when everyControlNamed runs.
const QList<WindowRow> &windows()
{
    static const QList<WindowRow> rows = {
        {"frmMain", nullptr},
        {"frmSplash", [](frmMain *m, const DataFolder &) -> QWidget * { return new frmSplash(m); }},
        {"frmDial",
         [](frmMain *m, const DataFolder &) -> QWidget * {
             // Static, so the variable handed to the dialog still exists after the factory
             // returns.
             static qint16 dial = 3;
             return new frmDial(dial, m);
         }},
        {"frmTimeout",
         [](frmMain *m, const DataFolder &) -> QWidget * {
             static qint16 timeout = 30;
             return new frmTimeout(timeout, m);
         }},
        {"frmNoResponse", [](frmMain *m, const DataFolder &) -> QWidget * { return new frmNoResponse(30, m); }},
        {"help", [](frmMain *m, const DataFolder &) -> QWidget * { return new HelpWindow(m); }},
        {"modem config",
         [](frmMain *m, const DataFolder &) -> QWidget * {
             return new Telephony::ModemConfigDialog(QStringLiteral("Modem 0"), DeviceConfig(), m);
         }},
        {"dialling location",
         [](frmMain *m, const DataFolder &) -> QWidget * {
             return new Telephony::DialLocationDialog(DialLocation(), m);
         }},
        {"add modem", [](frmMain *m, const DataFolder &) -> QWidget * { return new Telephony::AddModemDialog(m); }},
        {"modems", [](frmMain *m, const DataFolder &) -> QWidget * { return new Telephony::ModemsDialog(m); }},
        {"frmSMSCEdit",
         [](frmMain *m, const DataFolder &) -> QWidget * {
             // Built from the centres the main window loaded, which openMain set to the single
             // "Alpha" centre.
             return new frmSMSCEdit(m->state().centres, m->tapi(), m);
         }},
        {"frmDirectoryAdd",
         [](frmMain *m, const DataFolder &f) -> QWidget * {
             // at(0) relies on the directory openMain saved, Ann then Bob; with an empty directory
             // there would be no first entry.
             return new frmDirectoryAdd(m->state().directory, f.phones(), m->state().directory.at(0), 0,
                                        {QStringLiteral("Alpha")}, m);
         }},
        {"frmGroupAdd",
         [](frmMain *m, const DataFolder &) -> QWidget * {
             return new frmGroupAdd({QStringLiteral("Night shift")}, m);
         }},
        {"frmImport",
         [](frmMain *m, const DataFolder &f) -> QWidget * {
             // Handed a pointer to the main window's own directory, not a copy.
             return new frmImport(&m->state().directory, f, m);
         }},
        {"frmBackup", [](frmMain *m, const DataFolder &f) -> QWidget * { return new frmBackup(f, m); }},
        {"frmRestore", [](frmMain *m, const DataFolder &f) -> QWidget * { return new frmRestore(f, m); }},
        {"frmPassword", [](frmMain *m, const DataFolder &) -> QWidget * { return new frmPassword(m); }},
        {"frmDebug",
         [](frmMain *m, const DataFolder &) -> QWidget * { return new frmDebug(&m->debugPanes(), m); }},
        {"frmFolders",
         [](frmMain *m, const DataFolder &f) -> QWidget * {
             // The resend callback does nothing; only the dialog's controls are inspected.
             return new frmFolders(f.pager(), [](const Outbox::ResendFields &) {}, m);
         }},
        {"frmMove", [](frmMain *m, const DataFolder &f) -> QWidget * { return new frmMove(f.pager(), false, m); }},
        {"frmFolderAdd",
         [](frmMain *m, const DataFolder &) -> QWidget * {
             return new frmFolderAdd([](const QString &) { return QString(); }, m);
         }},
        {"frmOpen",
         [](frmMain *m, const DataFolder &) -> QWidget * {
             // The record text uses CRLF line ends, the same layout as the outbox files openMain
             // writes.
             return new frmOpen(QStringLiteral("Sent to: Ann\r\nMessage: Call the desk\r\n"), false,
                                [](const Outbox::ResendFields &) {}, m);
         }},
    };
    return rows;
}

} // namespace

class tst_Accessibility : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void everyControlNamed_data();
    void everyControlNamed();
    void iconPressDoesWhatClickDoes();
    void disabledIconAnnounced();
    void listsExposeRows();
    void mainWindowTabOrder();

private:
    // Returns nullptr when any data file cannot be written; every caller QVERIFYs the result.
    frmMain *openMain();

    TestEnv::Folders m_folders;
    // Owned here and reset in cleanup(), so each test function starts from a fresh window over
    // fresh files.
    std::unique_ptr<frmMain> m_main;
    QList<TestEnv::Prompt> m_prompts;
};

void tst_Accessibility::initTestCase()
{
    QVERIFY(TestEnv::useForWindowTests(m_folders, &m_prompts));
    // Program time runs at 1/20 for every test in this file.
    qputenv("TELLARO_TIME_SCALE", "0.05");
}

void tst_Accessibility::init()
{
    // A fresh data folder per test function, so the files openMain writes never carry over.
    QVERIFY(m_folders.freshStart());
    m_prompts.clear();
}

void tst_Accessibility::cleanup()
{
    // Runs after the test function's locals are gone, so a dialog parented to this window has
    // already been deleted.
    m_main.reset();
}

// A main window with a centre, two directory names, a group with a member,
// a queued message and a sent record, both panels shown.
frmMain *tst_Accessibility::openMain()
{
    const DataFolder f = m_folders.folder();
    if (!DataFiles::saveServiceCentres(f.smsc(), {centre(QStringLiteral("Alpha"))}).ok())
        return nullptr;
    if (!DataFiles::saveDirectory(f.phones(), {entry(QStringLiteral("Ann")), entry(QStringLiteral("Bob"))})
             .ok())
        return nullptr;
    NameRecord group;
    group.Name = QStringLiteral("Night shift");
    NameRecord member;
    member.Name = QStringLiteral("Ann");
    // The group's member list is a file named after the group inside the data directory, so that
    // directory must exist first.
    QDir().mkpath(f.dataDir());
    if (!DataFiles::saveNames(f.groups(), {group}).ok()
        || !DataFiles::saveNames(f.dataDir() + QStringLiteral("/Night shift.dat"), {member}).ok())
        return nullptr;
    QDir().mkpath(f.outbox());
    QFile record(f.outbox() + QStringLiteral("/Msg1.msg"));
    if (!record.open(QIODevice::WriteOnly))
        return nullptr;
    // Fields are CRLF-separated, with a tab after each label. listsExposeRows expects the "Sent
    // To" and "Status" values to appear as rows in the folder view.
    record.write("Date: \tSunday, 13 December 2026\r\nTime: \t10:00:00\r\n"
                 "Status: \tMessage Sent Successfully\r\nSent To: \t0044 20 5550123\r\n"
                 "Using: \tAlpha\r\n\r\nMessage: \r\n\r\nCall the desk\r\n");
    record.close();

    m_main = std::make_unique<frmMain>();
    frmMain *w = m_main.get();
    // Both panels are shown so their controls are visible and get walked, not skipped as
    // invisible.
    w->setQueuePanelVisible(true);
    w->setGroupPanelVisible(true);
    // Selecting the group fills lstGroup with its one member, Ann.
    w->selectGroup(0);
    w->setRecipient(QStringLiteral("1"), QStringLiteral("800"), QStringLiteral("5550199"));
    w->setMessageText(QStringLiteral("Server room is hot"));
    w->selectCentre(0);
    QString name = QStringLiteral("Ann");
    // Queues the composed message, so MessageQueue starts with exactly one row.
    w->QueueMessage(name);
    w->show();
    return w;
}

void tst_Accessibility::everyControlNamed_data()
{
    // One data row per entry of windows(), tagged by its name and carrying its index.
    QTest::addColumn<int>("window");
    for (int i = 0; i < windows().size(); ++i)
        QTest::newRow(windows().at(i).name) << i;
}

void tst_Accessibility::everyControlNamed()
{
    QFETCH(int, window);
    frmMain *main = openMain();
    QVERIFY(main);
    QWidget *w = main;
    // Declared after main's use and destroyed when the function returns, before cleanup() deletes
    // its parent; destroyed the other way round, the dialog would be deleted twice.
    std::unique_ptr<QWidget> owned;
    // A null factory means the main window itself is checked.
    if (const Factory &make = windows().at(window).make) {
        owned.reset(make(main, m_folders.folder()));
        w = owned.get();
        w->show();
    }
    // Waits until the window is exposed, so visibility states in the tree match what is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const QStringList faults = faultsOf(w);
    // Every fault is logged before the single verdict, so one run lists them all.
    for (const QString &fault : faults)
        qWarning("%s", qPrintable(fault));
    QVERIFY2(faults.isEmpty(), "controls a screen reader cannot use (listed above)");
}

void tst_Accessibility::iconPressDoesWhatClickDoes()
{
    frmMain *w = openMain();
    QVERIFY(w);
    // Icon 1 is the one named "Queue Message".
    auto *queueIcon = w->findChild<ToolIcon *>(QStringLiteral("picToolIcons_1"));
    QVERIFY(queueIcon);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(queueIcon);
    QCOMPARE(iface->role(), QAccessible::Button);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Queue Message"));
    QVERIFY(!iface->state().disabled);
    // The window must be active for focus changes to register. Focus is parked on Country so that
    // a move to txtMessage can only come from the press.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->Country->setFocus();
    // Starts from the one message openMain queued; each way of pressing must add exactly one.
    const int before = w->queueService().count();

    // A click queues the composed message again and puts the focus in the
    // message; the press action, and Space on the focused icon, do the same.
    w->setMessageText(QStringLiteral("Server room is hot"));
    QTest::mouseClick(queueIcon, Qt::LeftButton);
    QCOMPARE(w->queueService().count(), before + 1);
    w->setMessageText(QStringLiteral("Server room is hot"));
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(w->queueService().count(), before + 2);
    QCOMPARE(QApplication::focusWidget(), w->txtMessage);
    w->setMessageText(QStringLiteral("Server room is hot"));
    queueIcon->setFocus(Qt::TabFocusReason);
    QTest::keyClick(queueIcon, Qt::Key_Space);
    QCOMPARE(w->queueService().count(), before + 3);
}

void tst_Accessibility::disabledIconAnnounced()
{
    frmMain *w = openMain();
    QVERIFY(w);
    // The stop icon: nothing to stop while no call is up.
    auto *stopIcon = w->findChild<ToolIcon *>(QStringLiteral("picToolIcons_2"));
    QVERIFY(stopIcon);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(stopIcon);
    QSignalSpy hangUps(w->mnuHangUp, &QAction::triggered);
    w->mnuHangUp->setEnabled(false);
    QVERIFY(iface->state().disabled);
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(hangUps.count(), 0);
    w->mnuHangUp->setEnabled(true);
    QVERIFY(!iface->state().disabled);
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(hangUps.count(), 1);
}

void tst_Accessibility::listsExposeRows()
{
    frmMain *w = openMain();
    QVERIFY(w);
    QCOMPARE(w->MessageQueue->count(), 1);
    // The row's displayed text must appear among the item names the screen reader gets.
    QVERIFY(itemNames(w->MessageQueue).contains(w->MessageQueue->item(0)->text()));
    QCOMPARE(w->lstGroup->count(), 1);
    QCOMPARE(itemNames(w->lstGroup), QStringList{QStringLiteral("Ann")});

    // A null callback here; nothing in this test opens a record.
    frmFolders folders(m_folders.folder().pager(), nullptr, w);
    folders.show();
    QVERIFY(folders.selectFolder(QStringLiteral("Outbox")));
    // Rows are counted only after loading has finished.
    folders.finishLoading();
    QCOMPARE(folders.model()->rowCount(), 1);
    // The view lays its rows out from the event loop, as it does before a
    // screen reader's next question.
    for (const QString &shown : {QStringLiteral("0044 20 5550123"), QStringLiteral("Message Sent Successfully")})
        QTRY_VERIFY2(itemNames(folders.lstData).contains(shown), qPrintable(itemNames(folders.lstData).join(u'|')));
}

void tst_Accessibility::mainWindowTabOrder()
{
    frmMain *w = openMain();
    QVERIFY(w);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->mnuHangUp->setEnabled(true); // so the stop icon takes its place in the order
    // The cycle starts at Names and is recorded until focus comes back to it.
    w->Names->setFocus(Qt::TabFocusReason);
    QStringList visited;
    for (int i = 0; i < 30; ++i) {
        QWidget *f = QApplication::focusWidget();
        QVERIFY(f);
        // The editable combo's line edit is what holds focus; mapping it to Names records one stop
        // and lets the loop see the return.
        if (f == w->Names->lineEdit())
            f = w->Names;
        // Back at Names after at least one step closes the cycle. The limit of 30 steps ends a
        // cycle that never returns.
        if (f == w->Names && !visited.isEmpty())
            break;
        visited << f->objectName();
        QTest::keyClick(f, Qt::Key_Tab);
    }
    QStringList expected = {"Names", "Country"};
    // Icons 7–9 and 10–13 are expected only when enabled, since Tab passes over disabled ones.
    // Icons 0–6 are always expected, the stop icon among them because it was enabled above.
    for (int i : {7, 8, 9})
        if (w->findChild<ToolIcon *>(QStringLiteral("picToolIcons_%1").arg(i))->isEnabled())
            expected << QStringLiteral("picToolIcons_%1").arg(i);
    expected << "txtCountryCode" << "txtAreaCode" << "txtNumber" << "txtMessage" << "cmbGroupName" << "lstGroup";
    for (int i : {10, 11, 12, 13})
        if (w->findChild<ToolIcon *>(QStringLiteral("picToolIcons_%1").arg(i))->isEnabled())
            expected << QStringLiteral("picToolIcons_%1").arg(i);
    expected << "MessageQueue" << "txtMessageQueue" << "txtInfo";
    for (int i = 0; i < 7; ++i)
        expected << QStringLiteral("picToolIcons_%1").arg(i);
    expected << "Services";
    // The whole cycle must match, both in the controls it holds and in their order.
    QCOMPARE(visited, expected);
}

// QTEST_MAIN creates a full application object, which the widgets and accessibility interfaces
// need.
QTEST_MAIN(tst_Accessibility)
#include "tst_accessibility.moc"
