// The folder browser on a temporary Pager tree, driven through its menus
// and its real dialogs (frmMove, frmFolderAdd, frmOpen); message boxes are
// answered by a recorder. Each command is checked on disk and in the tree
// or list afterwards.
#include "outbox/frmfolderadd.h"
#include "outbox/frmfolders.h"
#include "outbox/frmmove.h"
#include "outbox/frmopen.h"
#include "outbox/recordlist.h"
#include "support/testenv.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

#include "ui/toolbar.h"
#include "support/dialogs.h"

#include <functional>

namespace {

// Builds a record's bytes with CR LF line ends: the date and time lines, the status, the recipient
// after "Sent To:", the network line, a blank line, the "Message:" label, another blank line and
// the text. Every caller here passes day "13", which matches the fixed weekday "Sunday" for
// December 2026.
QByteArray record(const char *day, const char *to, const char *text)
{
    return QByteArray("Date: \tSunday, ") + day + " December 2026\r\nTime: \t10:00:00\r\n"
           "Status: \tMessage Sent Successfully\r\nSent To: \t" + to
           + "\r\nUsing: \tOrange Pager Network\r\n\r\nMessage: \r\n\r\n" + text + "\r\n";
}

// Creates any missing parent folders, then writes the bytes. QVERIFY returns only from this
// helper, so a failed write is recorded as a test failure while the caller carries on.
void put(const QString &path, const QByteArray &bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The file is flushed and closed when f goes out of scope at the end of the function.
    f.write(bytes);
}

// Returns plain files only, sorted by name; the literal lists the tests compare against are
// written in that order, for example "261213 100000 (2).msg" before "261213 100000.msg".
QStringList filesIn(const QString &dir)
{
    QStringList l = QDir(dir).entryList(QDir::Files, QDir::Name);
    return l;
}

using TestDialogs::whenShown;

// Lists each child of the single top-level item as "shown text=real name", with the real name
// taken from Qt::UserRole, in tree order; for example "Mystuff=myStuff". It assumes the root item
// exists.
QStringList childTexts(QTreeWidget *tree)
{
    QStringList out;
    QTreeWidgetItem *root = tree->topLevelItem(0);
    for (int i = 0; i < root->childCount(); ++i)
        out << root->child(i)->text(0) + u'=' + root->child(i)->data(0, Qt::UserRole).toString();
    return out;
}

// Looks a folder up by the real name kept in UserRole rather than by its label, so it still finds
// a node whose label was just edited. It returns null when no child matches, which is what the
// QTRY_VERIFY in renameByLabel waits for.
QTreeWidgetItem *node(QTreeWidget *tree, const QString &real)
{
    QTreeWidgetItem *root = tree->topLevelItem(0);
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->data(0, Qt::UserRole).toString() == real)
            return root->child(i);
    return nullptr;
}

} // namespace

class TestFrmFolders : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    // Path of the Pager tree inside the temporary folder; init rebuilds it for each test.
    QString m_pager;
    // Every message box shown, with its text and style, in order. The answerer installed in
    // initTestCase appends to it, and init clears it.
    QList<TestEnv::Prompt> m_prompts;
    // Reply given to every message box. init resets it to Yes, so a test that switches to No
    // cannot affect the next test.
    MsgResult m_answer = MsgResult::Yes;
    // Reset in cleanup, so the window is destroyed before the next init replaces the temporary
    // tree it was browsing.
    std::unique_ptr<frmFolders> m_f;

    QStringList promptTexts() const
    {
        QStringList out;
        for (const TestEnv::Prompt &p : m_prompts)
            out << p.text;
        return out;
    }

    // Opens a browser with no resend callback, shows it and selects the folder, then calls
    // finishLoading before any test reads the model. openRecordAndResend repeats these steps
    // itself because it needs a callback.
    void open(const QString &folder)
    {
        m_f = std::make_unique<frmFolders>(m_pager, nullptr);
        m_f->show();
        QVERIFY(m_f->selectFolder(folder));
        m_f->finishLoading();
    }

    // Clears the old selection first so rows from an earlier call don't stay selected, then
    // selects whole rows. The first listed row becomes current with NoUpdate, which moves the
    // current index without changing the selection; an empty list makes row 0 current but selects
    // nothing.
    void selectRows(const QList<int> &rows)
    {
        m_f->lstData->clearSelection();
        for (int r : rows)
            m_f->lstData->selectionModel()->select(m_f->model()->index(r, 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
        m_f->lstData->selectionModel()->setCurrentIndex(m_f->model()->index(rows.value(0), 0),
                                                        QItemSelectionModel::NoUpdate);
    }

    // Finds a record's row by file name, since after sorting the rows need not follow file order.
    // Returns -1 when no row matches.
    int rowOf(const QString &file) const
    {
        for (int r = 0; r < m_f->model()->rowCount(); ++r)
            if (m_f->model()->row(r).fileName == file)
                return r;
        return -1;
    }

private Q_SLOTS:
    // The answerer is installed once for the whole run and reaches m_prompts and m_answer through
    // pointers, so a test can change m_answer between commands.
    void initTestCase() { setMessageAnswerer(TestEnv::recordPrompts(&m_prompts, &m_answer)); }
    void cleanupTestCase() { setMessageAnswerer(nullptr); }

    // Builds a fresh tree for each test. Outbox holds three records, and myStuff holds one whose
    // file name matches the first Outbox record, which gives moveSeveralRecords its name clash.
    // There is also an empty hidden folder that browsing expects to stay out of the tree.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_pager = m_dir->filePath(QStringLiteral("Pager"));
        put(m_pager + "/Outbox/261213 100000.msg", record("13", "+447700900001", "first"));
        put(m_pager + "/Outbox/261213 100001.msg", record("13", "+447700900002", "second"));
        put(m_pager + "/Outbox/261213 100002.msg", record("13", "+447700900003", "third"));
        put(m_pager + "/myStuff/261213 100000.msg", record("13", "+15550000000", "mine"));
        QVERIFY(QDir(m_pager).mkdir(".hidden"));
        // Points the data home into the temporary folder, so trashed items land under
        // share/Trash/files, which is where the delete tests look.
        qputenv("XDG_DATA_HOME", m_dir->filePath(QStringLiteral("share")).toLocal8Bit());
        m_prompts.clear();
        m_answer = MsgResult::Yes;
    }
    void cleanup() { m_f.reset(); }

    void browsing()
    {
        // The window title and root label both read "Sent Messages", and the root starts expanded.
        open(QStringLiteral("myStuff"));
        QCOMPARE(m_f->windowTitle(), QStringLiteral("Sent Messages Folders"));
        QCOMPARE(m_f->tvwView->topLevelItem(0)->text(0), QStringLiteral("Sent Messages"));
        QVERIFY(m_f->tvwView->topLevelItem(0)->isExpanded());
        // Shown capitalised, listed by the real name.
        QCOMPARE(childTexts(m_f->tvwView), (QStringList{"Mystuff=myStuff", "Outbox=Outbox"}));
        QCOMPARE(m_f->CurrentFolder, QStringLiteral("myStuff"));
        QCOMPARE(m_f->model()->rowCount(), 1);
        QCOMPARE(m_f->model()->row(0).to, QStringLiteral("+15550000000"));
        // A single record gives the singular label "1 record".
        QCOMPARE(m_f->lblCount->text(), QStringLiteral("1 record"));

        // Clicking a record previews its message part.
        selectRows({0});
        // The preview holds only the message part of the record, with its CR LF pairs shown as
        // plain line breaks.
        QCOMPARE(m_f->txtMessage->toPlainText(), QStringLiteral("Message: \n\nmine\n"));
        QCOMPARE(m_f->SelectedRecordPath, m_pager + QStringLiteral("/myStuff/261213 100000.msg"));

        // An empty folder name is accepted and leaves the list empty.
        QVERIFY(m_f->selectFolder(QString()));
        QCOMPARE(m_f->model()->rowCount(), 0);

        // Toolbar: list view, details view, exit.
        QCOMPARE(m_f->picToolIcons.size(), 3);
        QCOMPARE(m_f->picToolIcons.at(0)->toolTip(), QStringLiteral("List View"));
        QCOMPARE(m_f->picToolIcons.at(1)->toolTip(), QStringLiteral("Details View"));
        QCOMPARE(m_f->picToolIcons.at(2)->toolTip(), QStringLiteral("Exit"));
        // The details view is on after open. The first icon switches to the list view and the
        // second switches back.
        QVERIFY(m_f->detailsView());
        QTest::mouseClick(m_f->picToolIcons.at(0), Qt::LeftButton);
        QVERIFY(!m_f->detailsView());
        QTest::mouseClick(m_f->picToolIcons.at(1), Qt::LeftButton);
        QVERIFY(m_f->detailsView());
        QTest::mouseClick(m_f->picToolIcons.at(2), Qt::LeftButton);
        // Exit only hides the window; the object stays alive until cleanup.
        QVERIFY(!m_f->isVisible());
    }

    void sortingByHeader()
    {
        open(QStringLiteral("Outbox"));
        QHeaderView *header = m_f->lstData->header();
        // Reads the recipient of each row in the model's current order, so it shows the effect of
        // each sort.
        const auto recipients = [this] {
            QStringList l;
            for (int r = 0; r < m_f->model()->rowCount(); ++r)
                l << m_f->model()->row(r).to;
            return l;
        };
        // Emitting the header signal directly runs the window's handler without a mouse click. In
        // this test section 0 is sortable, section 1 is the recipient column and section 2 is the
        // status column.
        Q_EMIT header->sectionClicked(1);
        QCOMPARE(recipients(), (QStringList{"+447700900001", "+447700900002", "+447700900003"}));
        QVERIFY(header->isSortIndicatorShown());
        QCOMPARE(header->sortIndicatorSection(), 1);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        Q_EMIT header->sectionClicked(1);
        QCOMPARE(recipients(), (QStringList{"+447700900003", "+447700900002", "+447700900001"}));
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        // The status column does not sort and leaves the arrow where it was.
        Q_EMIT header->sectionClicked(2);
        QCOMPARE(recipients(), (QStringList{"+447700900003", "+447700900002", "+447700900001"}));
        QCOMPARE(header->sortIndicatorSection(), 1);
        // A new column starts in ascending order, whatever the previous column's order was.
        Q_EMIT header->sectionClicked(0);
        QCOMPARE(header->sortIndicatorSection(), 0);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    }

    void moveSeveralRecords()
    {
        open(QStringLiteral("Outbox"));
        selectRows({rowOf("261213 100000.msg"), rowOf("261213 100001.msg")});
        QString caption, info;
        bool okOnRoot = true;
        // The handler runs on the dialog once it is shown. Its captured values are read after
        // trigger returns, so by then the dialog has run and closed.
        whenShown<frmMove>([&](frmMove *d) {
            caption = d->windowTitle();
            info = d->lblInfo->text();
            // Selecting the root "Sent Messages" item first checks that OK is disabled there.
            d->tvwFolders->setCurrentItem(d->tvwFolders->topLevelItem(0));
            okOnRoot = d->cmdOK->isEnabled();
            // child(0) is Mystuff because the tree lists folders in name order, as browsing shows.
            d->tvwFolders->setCurrentItem(d->tvwFolders->topLevelItem(0)->child(0)); // Mystuff
            d->cmdOK->click();
        });
        m_f->mnuMoveTo->trigger();
        QCOMPARE(caption, QStringLiteral("Move"));
        QCOMPARE(info, QStringLiteral("Move the item to the selected folder:"));
        QVERIFY(!okOnRoot);
        // Both records are confirmed in one prompt, which names the real folder names rather than
        // the labels.
        QCOMPARE(promptTexts(), QStringList{"Move 2 records from \"Outbox\" to \"myStuff\"?"});
        QCOMPARE(filesIn(m_pager + "/Outbox"), QStringList{"261213 100002.msg"});
        // One of them met a record of the same name: both are kept.
        QCOMPARE(filesIn(m_pager + "/myStuff"),
                 (QStringList{"261213 100000 (2).msg", "261213 100000.msg", "261213 100001.msg"}));
        // Only 261213 100002.msg is left in Outbox, so the reloaded list has one row.
        QCOMPARE(m_f->model()->rowCount(), 1); // the list was read again
    }

    void copyDeclinedThenDone()
    {
        open(QStringLiteral("Outbox"));
        selectRows({rowOf("261213 100002.msg")});
        // Cancel in the chooser: nothing happens, nothing is asked.
        whenShown<frmMove>([](frmMove *d) { d->cmdCancel->click(); });
        m_f->mnuCopyTo->trigger();
        QVERIFY(m_prompts.isEmpty());
        // No to the confirmation: nothing is copied.
        m_answer = MsgResult::No;
        QString caption;
        whenShown<frmMove>([&](frmMove *d) {
            caption = d->windowTitle();
            QCOMPARE(d->lblInfo->text(), QStringLiteral("Copy the item to the selected folder:"));
            // Double-clicking a folder chooses it without OK, and the confirmation that follows is
            // answered No.
            Q_EMIT d->tvwFolders->itemDoubleClicked(d->tvwFolders->topLevelItem(0)->child(0), 0);
        });
        m_f->mnuCopyTo->trigger();
        QCOMPARE(caption, QStringLiteral("Copy"));
        QCOMPARE(filesIn(m_pager + "/myStuff"), QStringList{"261213 100000.msg"});
        m_answer = MsgResult::Yes;
        whenShown<frmMove>([](frmMove *d) {
            Q_EMIT d->tvwFolders->itemDoubleClicked(d->tvwFolders->topLevelItem(0)->child(0), 0);
        });
        m_f->mnuCopyTo->trigger();
        QCOMPARE(promptTexts().last(), QStringLiteral("Copy 1 record from \"Outbox\" to \"myStuff\"?"));
        // With Yes the record is copied; Outbox still holds all three files because copying leaves
        // the source in place.
        QCOMPARE(filesIn(m_pager + "/myStuff"), (QStringList{"261213 100000.msg", "261213 100002.msg"}));
        QCOMPARE(filesIn(m_pager + "/Outbox").size(), 3);
    }

    void deleteRecordsToTrash()
    {
        open(QStringLiteral("Outbox"));
        selectRows({0, 1, 2});
        m_f->mnuDeleteFile->trigger();
        // A single prompt covers all three selected records, and the files end up in the
        // redirected trash.
        QCOMPARE(promptTexts(), QStringList{"Move 3 records from \"Outbox\" to the trash?"});
        QVERIFY(filesIn(m_pager + "/Outbox").isEmpty());
        QCOMPARE(filesIn(m_dir->filePath("share/Trash/files")).size(), 3);
        QCOMPARE(m_f->model()->rowCount(), 0);
    }

    void createFolderRefusals()
    {
        open(QStringLiteral("Outbox"));
        QStringList typed = {"", "outbox", "a/b", "..", ".secret", "MYSTUFF", "Archive"};
        // Every name is tried in one dialog session. Each refused name raises one prompt and keeps
        // the dialog open for the next name, until "Archive" is accepted without a prompt: seven
        // names give six prompts.
        whenShown<frmFolderAdd>([&](frmFolderAdd *d) {
            for (const QString &t : typed) {
                d->txtName->setText(t);
                d->cmdOK->click();
            }
        });
        m_f->mnuCreate->trigger();
        const QStringList p = promptTexts();
        QCOMPARE(p.size(), 6);
        QCOMPARE(p.at(0), QStringLiteral("Please enter a name for this new Folder"));
        QCOMPARE(m_prompts.at(0).style, 64);
        QVERIFY(p.at(1).contains("Outbox"));
        // "outbox" clashes with Outbox whatever its case. A slash is refused, ".." and ".secret"
        // are both refused for their first character, and "MYSTUFF" is refused with the prompt
        // naming the existing "myStuff".
        QVERIFY(p.at(2).contains("\"/\""));
        QVERIFY(p.at(3).contains("begin with"));
        QVERIFY(p.at(4).contains("begin with"));
        QVERIFY(p.at(5).contains("\"myStuff\""));
        QVERIFY(QFileInfo(m_pager + "/Archive").isDir());
        QCOMPARE(childTexts(m_f->tvwView),
                 (QStringList{"Archive=Archive", "Mystuff=myStuff", "Outbox=Outbox"}));
        // Four folders: Archive, myStuff, Outbox and the hidden one, which is counted because of
        // QDir::Hidden.
        QCOMPARE(QDir(m_pager).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden).size(), 4);

        // Cancel creates nothing.
        whenShown<frmFolderAdd>([](frmFolderAdd *d) {
            d->txtName->setText("Never");
            d->cmdCancel->click();
        });
        // A second menu action that also opens frmFolderAdd; cancelling it makes no folder.
        m_f->mnuCreateFolder->trigger();
        QVERIFY(!QFileInfo(m_pager + "/Never").exists());
    }

    void deleteFolderGuards()
    {
        // With no folder selected, deleting asks the user to choose one. Outbox is refused by name
        // and stays on disk.
        open(QString());
        m_f->mnuDelete->trigger();
        QVERIFY(m_f->selectFolder("Outbox"));
        m_f->mnuDeleteFolder->trigger();
        QCOMPARE(promptTexts(), (QStringList{"Please choose a folder", "You can not delete the Outbox"}));
        QCOMPARE(m_prompts.at(0).style, 48);
        QVERIFY(QFileInfo(m_pager + "/Outbox").isDir());

        QVERIFY(m_f->selectFolder("myStuff"));
        m_f->mnuDelete->trigger();
        QCOMPARE(promptTexts().last(),
                 QStringLiteral("Move the folder \"myStuff\" and the 1 record in it to the trash?"));
        QVERIFY(!QFileInfo(m_pager + "/myStuff").exists());
        QVERIFY(QFileInfo(m_dir->filePath("share/Trash/files/myStuff/261213 100000.msg")).isFile());
        QCOMPARE(childTexts(m_f->tvwView), QStringList{"Outbox=Outbox"});
    }

    void renameByLabel()
    {
        // Work is made before open so the tree lists it.
        QVERIFY(QDir(m_pager).mkdir("Work"));
        open(QStringLiteral("myStuff"));
        // Outbox and the root cannot be edited; other folders can be renamed by editing their
        // label.
        QVERIFY(!(node(m_f->tvwView, "Outbox")->flags() & Qt::ItemIsEditable));
        QVERIFY(!(m_f->tvwView->topLevelItem(0)->flags() & Qt::ItemIsEditable));
        QTreeWidgetItem *mine = node(m_f->tvwView, "myStuff");
        QVERIFY(mine->flags() & Qt::ItemIsEditable);

        // Refused names leave the folder and its label as they were.
        for (const char *bad : {"OUTBOX", "work", "x/y", ".", ""}) {
            mine->setText(0, QString::fromLatin1(bad));
            QCOMPARE(mine->text(0), QStringLiteral("Mystuff"));
        }
        QCOMPARE(m_prompts.size(), 5);
        QVERIFY(QFileInfo(m_pager + "/myStuff").isDir());

        // An accepted label renames the folder on disk, and the current folder follows the new
        // name with its record still listed.
        mine->setText(0, QStringLiteral("Alarms"));
        QVERIFY(QFileInfo(m_pager + "/Alarms/261213 100000.msg").isFile());
        QVERIFY(!QFileInfo(m_pager + "/myStuff").exists());
        QCOMPARE(m_f->CurrentFolder, QStringLiteral("Alarms"));
        QCOMPARE(m_f->model()->rowCount(), 1);

        // A folder gone from disk behind the browser's back: the failure is
        // reported with the folder and the reason.
        QVERIFY(QDir(m_pager).rename("Work", "Elsewhere"));
        m_prompts.clear();
        // The node is still found by its old real name because the tree has not been reloaded yet.
        node(m_f->tvwView, "Work")->setText(0, QStringLiteral("Jobs"));
        QCOMPARE(m_prompts.size(), 1);
        // The prompt holds the full old path followed by ": " and the reason.
        QVERIFY2(m_prompts.at(0).text.contains(m_pager + "/Work: "), qPrintable(m_prompts.at(0).text));
        // The tree then shows Pager as it really is.
        QTRY_VERIFY(!node(m_f->tvwView, "Work"));
        QCOMPARE(childTexts(m_f->tvwView),
                 (QStringList{"Alarms=Alarms", "Elsewhere=Elsewhere", "Outbox=Outbox"}));
        QCOMPARE(m_f->CurrentFolder, QStringLiteral("Alarms"));
    }

    void openRecordAndResend()
    {
        Outbox::ResendFields got;
        int calls = 0;
        // The callback records the fields passed to it and how many times it was called. The
        // window is never shown here.
        m_f = std::make_unique<frmFolders>(
            m_pager, [&](const Outbox::ResendFields &f) { got = f; ++calls; });
        QVERIFY(m_f->selectFolder("Outbox"));
        m_f->finishLoading();
        selectRows({rowOf("261213 100001.msg")});
        QString shown;
        whenShown<frmOpen>([&](frmOpen *v) {
            shown = v->txtMessage->toPlainText();
            // Resend in the viewer hands the record's fields to the browser's callback exactly
            // once.
            v->cmdResend->click();
        });
        m_f->mnuOpen->trigger();
        QVERIFY(shown.startsWith("Date: \tSunday, 13 December 2026"));
        QCOMPARE(calls, 1);
        // "+447700900002" splits into 44, 7700 and 900002, and the centre is "Orange", taken from
        // "Orange Pager Network".
        QCOMPARE(got.countryCode, QStringLiteral("44"));
        QCOMPARE(got.areaCode, QStringLiteral("7700"));
        QCOMPARE(got.number, QStringLiteral("900002"));
        QCOMPARE(got.message, QStringLiteral("second"));
        QCOMPARE(got.centre, QStringLiteral("Orange"));
    }
};

QTEST_MAIN(TestFrmFolders)
#include "tst_frmfolders.moc"
