// The editing commands of the main window, run offscreen on a data folder
// of the test's own: service centres through frmSMSCEdit, directory entries
// through frmDirectoryAdd, groups through the group panel and frmGroupAdd,
// and the group send. Message boxes are answered by a recorder; modal
// windows are filled in from inside their own event loop.
#include "app/frmmain.h"
#include "centres/centrechecks.h"
#include "centres/frmsmscedit.h"
#include "diagnostics/debugpanes.h"
#include "directory/frmdirectoryadd.h"
#include "directory/frmgroupadd.h"
#include "directory/groups.h"
#include "outbox/outboxrecord.h"
#include "platform/datalocation.h"
#include "line/linesettings.h"
#include "store/datafiles.h"
#include "support/dialogs.h"
#include "support/testenv.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

using TestDialogs::whenShown;

namespace {

// Builds a directory entry whose country code "44" and area code "20" match the dial location
// saved in initTestCase. The fields go in the order name, country, area, number, service; the
// service is empty unless one is given.
DirectoryEntry person(const QString &name, const QString &number, const QString &service = {})
{
    return DirectoryEntry{name, QStringLiteral("44"), QStringLiteral("20"), number, service};
}

// Collects the combo box's item texts in order, so that a whole list can be checked in one
// QCOMPARE. A box holding one blank item gives a list with one empty string, which is what
// newCentreFromEmptyFolder expects.
QStringList itemsOf(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Does the same for a list widget, reading each row's text from top to bottom.
QStringList itemsOf(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Reads a names file from disk and keeps only the Name of each record, so tests check what was
// saved rather than what the window shows. The load's result is ignored, so the list is empty
// whenever loading adds no records.
QStringList namesIn(const QString &path)
{
    QVector<NameRecord> records;
    DataFiles::loadNames(path, &records);
    QStringList out;
    for (const NameRecord &r : records)
        out << r.Name;
    return out;
}

// Returns the raw bytes of a file, or an empty array when it cannot be opened. Tests take these
// bytes before an action and compare them after, to prove the file was not touched at all.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Each test starts from a fresh home folder set up by init. It usually writes its data with
// writeData, opens a frmMain and drives its menus. cleanup destroys the window, so no state
// carries over to the next test.
class TestEditors : public QObject
{
    Q_OBJECT

    TestEnv::Folders m_folders;
    // The answerer installed in initTestCase appends every message box the window shows to this
    // list, in the order shown. init clears it, and tests clear it between steps so each
    // comparison sees only the prompts of one action.
    QList<TestEnv::Prompt> m_prompts;
    // The reply every message box gets. The answerer holds a pointer to this field, so changing it
    // between triggers changes the answer to the next prompt. init resets it to Yes.
    MsgResult m_answer = MsgResult::Yes;
    // The window is owned here rather than by the test method, so cleanup can destroy it even when
    // a failed check returns early.
    std::unique_ptr<frmMain> m_w;

    DataFolder folder() const { return m_folders.folder(); }

    // Keeps only the prompt texts, in order, so a test can compare the whole sequence with one
    // QStringList.
    QStringList promptTexts() const
    {
        QStringList out;
        for (const TestEnv::Prompt &p : m_prompts)
            out << p.text;
        return out;
    }

    // Centres Alpha Paging and Beta Paging; Alice and Bob; group Team
    // holding both and group Empty with no member file.
    void writeData()
    {
        // The data folder is created first, because the saves below write into it.
        const DataFolder f = folder();
        QVERIFY(QDir().mkpath(f.dataDir()));
        QVERIFY(DataFiles::saveServiceCentres(f.smsc(), {TestEnv::centre(QStringLiteral("Alpha Paging")),
                                                         TestEnv::centre(QStringLiteral("Beta Paging"))})
                    .ok());
        QVERIFY(DataFiles::saveDirectory(f.phones(), {person(QStringLiteral("Alice"), QStringLiteral("5551111")),
                                                      person(QStringLiteral("Bob"), QStringLiteral("5552222"))})
                    .ok());
        // Both group names are listed, but only Team gets a member file. The members test relies
        // on Empty having none until it is chosen.
        QVERIFY(Groups::saveNames(f, {QStringLiteral("Team"), QStringLiteral("Empty")}).ok());
        QVERIFY(Groups::saveMembers(f, QStringLiteral("Team"), {QStringLiteral("Alice"), QStringLiteral("Bob")}).ok());
    }

    // Any earlier window is destroyed and replaced. Tests call writeData before this, so what the
    // window shows is what it found in the files when it was built.
    frmMain &open()
    {
        m_w = std::make_unique<frmMain>();
        return *m_w;
    }

    // findText gives -1 for a name that is not listed. That clears the selection while the edit
    // text still shows the name.
    void chooseName(frmMain &w, const QString &name)
    {
        w.Names->setCurrentIndex(w.Names->findText(name));
        w.Names->setEditText(name);
    }

    // Reads the centres back from smsc.dat rather than from the window, so checks see what was
    // actually stored. A failed load leaves the vector empty.
    QVector<ServiceCentre> storedCentres() const
    {
        QVector<ServiceCentre> t;
        DataFiles::loadServiceCentres(folder().smsc(), &t);
        return t;
    }
    // Reads phones.dat back in the same way.
    QVector<DirectoryEntry> storedDirectory() const
    {
        QVector<DirectoryEntry> t;
        DataFiles::loadDirectory(folder().phones(), &t);
        return t;
    }

private Q_SLOTS:
    // Runs once before all tests: it chooses the configuration location, installs the prompt
    // recorder and saves two modems and a dial location. Every window the tests open sees these.
    void initTestCase()
    {
        QVERIFY(m_folders.useConfig());
        qputenv("TELLARO_TIME_SCALE", "0.01");
        // Pointers are passed so the recorder always uses the current list and the answer as it is
        // at the moment of each prompt.
        setMessageAnswerer(TestEnv::recordPrompts(&m_prompts, &m_answer));
        // A modem the line layer can use and one whose device is missing.
        Telephony::saveModems({{QStringLiteral("Test modem"), QStringLiteral("tcp:127.0.0.1:9"), {}},
                               {QStringLiteral("Gone modem"), QStringLiteral("/dev/tellaro-missing"), {}}});
        // Country 44 with city code 20. The new-centre editor shows these two codes, and person()
        // uses the same ones.
        DialLocation loc = DialLocation::defaultsFor(QStringLiteral("44"));
        loc.cityCode = QStringLiteral("20");
        Telephony::saveLocation(loc);
    }

    // Runs before every test. A new home folder means no file from an earlier test is seen.
    // FirstEdit "0" makes editCentre see the first-edit notice. Alpha Paging is the default
    // centre, and the group panel starts hidden.
    void init()
    {
        QVERIFY(m_folders.newHome());
        m_prompts.clear();
        m_answer = MsgResult::Yes;
        SaveSetting(QStringLiteral("Settings"), QStringLiteral("FirstEdit"), QStringLiteral("0"));
        SaveSetting(QStringLiteral("SMSC"), QStringLiteral("Default"), QStringLiteral("Alpha Paging"));
        SaveSetting(QStringLiteral("Group"), QStringLiteral("View"), QStringLiteral("0"));
    }

    // Destroys the window after each test so its state and any open dialog do not reach the next
    // one.
    void cleanup() { m_w.reset(); }

    // ------------------------------------------------------ service centres

    // A new user's first centre: the editor opens with the location's codes
    // and no modem chosen; the password is masked; the saved centre takes
    // the place of the blank one an empty smsc.dat gives (a blank name
    // would catch every queued message), and is the default.
    void newCentreFromEmptyFolder()
    {
        // No writeData here, so smsc.dat is empty and the centre list holds one blank item.
        frmMain &w = open();
        QCOMPARE(itemsOf(w.Services), QStringList{QString()});
        const QString password = QStringLiteral("s3cret!pw");
        bool ran = false;
        whenShown<frmSMSCEdit>([&](frmSMSCEdit *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Service Center Settings"));
            QCOMPARE(d->txtCountryCode->text(), QStringLiteral("44"));
            QCOMPARE(d->txtAreaCode->text(), QStringLiteral("20"));
            // The second modem's device path does not exist, so it is listed as "Not Available".
            // Index -1 means no modem is chosen yet.
            QCOMPARE(itemsOf(d->cboTapiDevice), (QStringList{"Test modem", "Not Available"}));
            QCOMPARE(d->cboTapiDevice->currentIndex(), -1);
            QVERIFY(!d->txtMaxMessages->isEnabled());
            QCOMPARE(d->txtPassword->echoMode(), QLineEdit::Password);
            d->chkShowPassword->setChecked(true);
            QCOMPARE(d->txtPassword->echoMode(), QLineEdit::Normal);
            d->chkShowPassword->setChecked(false);
            QCOMPARE(d->txtPassword->echoMode(), QLineEdit::Password);

            d->txtProviderName->setText(QStringLiteral("Home TAP"));
            d->txtPassword->setText(password);
            d->cboTapiDevice->setCurrentIndex(0);
            // setCurrentIndex does not emit activated, which Qt sends only for a user's choice.
            // The signal is emitted by hand so that the editor's choice handler runs, as it would
            // for a user.
            emit d->cboTapiDevice->activated(0);
            d->txtNumber->setText(QStringLiteral("5550100"));
            d->txtProviderMaxChars->setText(QStringLiteral("160"));
            d->chkProviderMultiMessage->setChecked(true);
            QVERIFY(d->txtMaxMessages->isEnabled());
            d->txtMaxMessages->setText(QStringLiteral("3"));
            d->chkDefaultSMSC->setChecked(true);
            d->chkDefModem->setChecked(true);
            QVERIFY(!d->workingConfig().isEmpty()); // read from the chosen modem
            // A successful OK hides the editor. The test checks this before the trigger returns.
            d->cmdProviderItemOk->click();
            QVERIFY(!d->isVisible());
        }, &ran);
        w.mnuNewSMSC->trigger();
        QVERIFY(ran);
        // An empty prompt list means none of the editor's checks refused the new centre.
        QVERIFY(m_prompts.isEmpty());

        // The saved centre replaces the blank item instead of being added next to it.
        QCOMPARE(itemsOf(w.Services), QStringList{"Home TAP"});
        QCOMPARE(w.Services->currentText(), QStringLiteral("Home TAP"));
        const QVector<ServiceCentre> t = storedCentres();
        QCOMPARE(t.size(), 1);
        QCOMPARE(t.at(0).ProviderName, QStringLiteral("Home TAP"));
        QCOMPARE(t.at(0).Password, password);
        QCOMPARE(t.at(0).CountryCode, QStringLiteral("44"));
        QCOMPARE(t.at(0).ProviderMultiMessage, 1);
        QCOMPARE(t.at(0).MaxMessages, QStringLiteral("3"));
        QVERIFY(t.at(0).DeviceConfigBounded);
        QCOMPARE(t.at(0).TapiDevice, QStringLiteral("0"));
        // 0x0077 covers the group and other permission bits of QFileDevice. Requiring none of them
        // set means only the owner can read the file that holds the password.
        QCOMPARE(QFileInfo(folder().smsc()).permissions() & 0x0077, QFileDevice::Permissions());
        QCOMPARE(GetSetting(QStringLiteral("SMSC"), QStringLiteral("Default"), {}), QStringLiteral("Home TAP"));
        // The password shows nowhere but in its own box.
        QVERIFY(!w.statusText().contains(password));
        QVERIFY(!w.debugPanes().tapiLog().contains(password));
    }

    // The checks in the window: each refusal focuses its field and keeps
    // the editor open with nothing stored; a reserved-name question stores
    // on Yes and keeps the editor open on No.
    void saveChecks_data()
    {
        // The index to choose in the modem list, or -1 for none.
        QTest::addColumn<int>("modem");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("focus"); // empty: the editor closed, stored
        // With no modem chosen, the modem check refuses first even though the name and number are
        // valid.
        QTest::newRow("no modem") << -1 << "New TAP" << "1" << 0 << "Select the Modem to Use" << "cboTapiDevice";
        QTest::newRow("modem not available")
            << 1 << "New TAP" << "1" << 0 << "Select the Modem to Use" << "cboTapiDevice";
        // writeData already stored Alpha Paging, so the same name for a new centre is refused.
        QTest::newRow("taken name")
            << 0 << "Alpha Paging" << "1" << 0 << QString::fromLatin1(CentreChecks::kNameExists)
            << "txtProviderName";
        QTest::newRow("no number")
            << 0 << "New TAP" << "" << 0 << QString::fromLatin1(CentreChecks::kEnterNumber) << "txtNumber";
        // The reserved name asks a question. No keeps the editor open with focus on the name, and
        // Yes stores the centre, giving 2 + 1 = 3 centres.
        QTest::newRow("My Orange, No")
            << 0 << "My Orange" << "1" << int(MsgResult::No) << CentreChecks::orangeWarning() << "txtProviderName";
        QTest::newRow("My Orange, Yes")
            << 0 << "My Orange" << "1" << int(MsgResult::Yes) << CentreChecks::orangeWarning() << "";
    }
    // writeData stores two centres, so a row stores its centre only if three are found afterwards.
    void saveChecks()
    {
        QFETCH(int, modem);
        QFETCH(QString, name);
        QFETCH(QString, number);
        QFETCH(int, answer);
        QFETCH(QString, prompt);
        QFETCH(QString, focus);
        writeData();
        frmMain &w = open();
        // Refusals are plain notices, so those rows answer Ok. The two My Orange rows pass No or
        // Yes.
        m_answer = answer ? MsgResult(answer) : MsgResult::Ok;
        QString focused;
        bool open = false;
        whenShown<frmSMSCEdit>([&](frmSMSCEdit *d) {
            d->activateWindow();
            d->txtProviderName->setText(name);
            d->cboTapiDevice->setCurrentIndex(modem);
            d->txtNumber->setText(number);
            d->cmdProviderItemOk->click();
            // Read straight after the click. A refusal leaves the editor visible, and the name of
            // the focused widget must then match the focus column.
            open = d->isVisible();
            if (open && d->focusWidget())
                focused = d->focusWidget()->objectName();
        });
        w.mnuNewSMSC->trigger();
        // Every row shows exactly one prompt. In the Yes row this is the reserved-name question
        // itself.
        QCOMPARE(promptTexts(), QStringList{prompt});
        QCOMPARE(open, !focus.isEmpty());
        if (open)
            QCOMPARE(focused, focus);
        QCOMPARE(storedCentres().size(), focus.isEmpty() ? 3 : 2);
    }

    // Editing: the first-time notice comes once; the default centre's box is
    // ticked; renaming to another centre's name is refused and to its own
    // name accepted; the stored configuration stays when a modem is chosen;
    // the modem can be made every centre's.
    void editCentre()
    {
        writeData();
        QVector<ServiceCentre> t = storedCentres();
        t[1].DeviceConfig = QByteArray("stored config");
        t[1].DeviceConfigBounded = true;
        t[1].Password = QStringLiteral("pw");
        t[0].TapiDevice = QStringLiteral("1");
        QVERIFY(DataFiles::saveServiceCentres(folder().smsc(), t).ok());
        // Beta is made the default, so its editor opens with the default box ticked.
        SaveSetting(QStringLiteral("SMSC"), QStringLiteral("Default"), QStringLiteral("Beta Paging"));
        frmMain &w = open();
        // The editor works on the centre selected in the main window, here Beta.
        w.Services->setCurrentIndex(1);

        whenShown<frmSMSCEdit>([&](frmSMSCEdit *d) {
            QVERIFY(d->chkDefaultSMSC->isChecked());
            QCOMPARE(d->txtProviderName->text(), QStringLiteral("Beta Paging"));
            QCOMPARE(d->txtPassword->text(), QStringLiteral("pw"));
            QCOMPARE(d->cboTapiDevice->currentIndex(), 0);
            emit d->cboTapiDevice->activated(0);
            QCOMPARE(d->workingConfig(), QByteArray("stored config"));
            // Renaming to Alpha Paging is refused and leaves the editor open. Setting the name
            // back to Beta's own is then accepted.
            d->txtProviderName->setText(QStringLiteral("Alpha Paging"));
            d->cmdProviderItemOk->click();
            QVERIFY(d->isVisible());
            d->txtProviderName->setText(QStringLiteral("Beta Paging"));
            d->txtNumber->setText(QStringLiteral("5559999"));
            d->chkDefModem->setChecked(true);
            d->cmdProviderItemOk->click();
            QVERIFY(!d->isVisible());
        });
        w.mnuEditSMSC->trigger();
        // The first-edit notice comes when the editor opens, before the refusal of the taken name.
        QCOMPARE(promptTexts(), (QStringList{CentreChecks::firstEditNotice(),
                                             QString::fromLatin1(CentreChecks::kNameExists)}));
        QCOMPARE(GetSetting(QStringLiteral("Settings"), QStringLiteral("FirstEdit"), {}), QStringLiteral("1"));
        QCOMPARE(storedCentres().at(1).Number, QStringLiteral("5559999"));
        QCOMPARE(storedCentres().at(1).DeviceConfig, QByteArray("stored config"));
        QCOMPARE(storedCentres().at(0).TapiDevice, QStringLiteral("0")); // this modem for all

        m_prompts.clear();
        w.Services->setCurrentIndex(0);
        // Alpha is not the default centre, so its box is not ticked.
        whenShown<frmSMSCEdit>([&](frmSMSCEdit *d) { QVERIFY(!d->chkDefaultSMSC->isChecked()); });
        w.mnuEditSMSC->trigger();
        QVERIFY(m_prompts.isEmpty()); // the notice is shown once only
    }

    // No keeps both centres. Yes removes Alpha and selects Beta at index 0. Deleting the last
    // centre shows only kLeaveOneCentre, without first asking for confirmation.
    void deleteCentre()
    {
        writeData();
        frmMain &w = open();
        w.Services->setCurrentIndex(0);
        m_answer = MsgResult::No;
        w.mnuDeleteSMSC->trigger();
        QCOMPARE(promptTexts(), QStringList{"Are you certain you want to delete Alpha Paging"});
        QCOMPARE(w.Services->count(), 2);

        m_answer = MsgResult::Yes;
        w.mnuDeleteSMSC->trigger();
        QCOMPARE(itemsOf(w.Services), QStringList{"Beta Paging"});
        QCOMPARE(w.Services->currentIndex(), 0);
        QCOMPARE(storedCentres().size(), 1);

        m_prompts.clear();
        w.mnuDeleteSMSC->trigger();
        QCOMPARE(promptTexts(), QStringList{QString::fromLatin1(CentreChecks::kLeaveOneCentre)});
        QCOMPARE(storedCentres().size(), 1);
    }

    // ------------------------------------------------------------ directory

    // A typed name that is not in the directory is the new entry's name and
    // the centre shown on the main window its centre; the stored entry is in
    // Names, in phones.dat and on the compose panel.
    void addEntry()
    {
        writeData();
        frmMain &w = open();
        // The typed name is not in the directory, and the new entry's editor opens with it filled
        // in.
        w.Names->setEditText(QStringLiteral("Carol"));
        whenShown<frmDirectoryAdd>([&](frmDirectoryAdd *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Directory Item - Add New Entry"));
            QCOMPARE(d->txtName->text(), QStringLiteral("Carol"));
            QVERIFY(d->chkUseService->isChecked());
            QCOMPARE(d->Services->currentText(), QStringLiteral("Alpha Paging"));
            // Unticking the service box disables the centre list, and ticking it again enables it.
            d->chkUseService->setChecked(false);
            QVERIFY(!d->Services->isEnabled());
            d->chkUseService->setChecked(true);
            QVERIFY(d->Services->isEnabled());
            d->txtAreaCode->setText(QStringLiteral("161"));
            d->txtNumber->setText(QStringLiteral("5553333"));
            d->Services->setCurrentIndex(1);
            d->cmdProviderItemOk->click();
        });
        w.mnuNew->trigger();
        QVERIFY(m_prompts.isEmpty());
        QCOMPARE(itemsOf(w.Names), (QStringList{"Alice", "Bob", "Carol"}));
        QCOMPARE(w.Names->currentText(), QStringLiteral("Carol"));
        QCOMPARE(w.txtNumber->text(), QStringLiteral("5553333"));
        QCOMPARE(w.Services->currentText(), QStringLiteral("Beta Paging"));
        const QVector<DirectoryEntry> d = storedDirectory();
        QCOMPARE(d.size(), 3);
        // The area code typed here, 161, replaces the default "20". The country code stays at the
        // location's "44".
        QCOMPARE(d.at(2), (DirectoryEntry{"Carol", "44", "161", "5553333", "Beta Paging"}));
    }

    // Refused entries leave the directory and phones.dat as they were; a
    // name differing from another only in letter case is refused rather
    // than overwriting that entry's number.
    void addRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<int>("style");
        // The style value is compared exactly with the one the window passes with the prompt.
        QTest::newRow("no number") << "Carol" << "" << "Please enter a telephone number" << 64;
        QTest::newRow("same name") << "Alice" << "1" << "This Telephone Directory name already exists. Please choose a new name" << 48;
        QTest::newRow("same name in other case")
            << "aLICE" << "1" << "This Telephone Directory name already exists. Please choose a new name" << 48;
    }
    void addRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, number);
        QFETCH(QString, prompt);
        QFETCH(int, style);
        writeData();
        // A snapshot taken before the window opens, so the file can be shown to be unchanged byte
        // for byte.
        const QByteArray before = bytesOf(folder().phones());
        frmMain &w = open();
        // The typed name is cleared, so the name in each row comes only from the dialog.
        w.Names->setEditText(QString());
        bool stillOpen = false;
        whenShown<frmDirectoryAdd>([&](frmDirectoryAdd *d) {
            d->txtName->setText(name);
            d->txtAreaCode->setText(QStringLiteral("20"));
            d->txtNumber->setText(number);
            d->cmdProviderItemOk->click();
            stillOpen = d->isVisible();
        });
        w.mnuNew->trigger();
        QVERIFY(stillOpen);
        QCOMPARE(m_prompts.size(), 1);
        QCOMPARE(m_prompts.at(0).text, prompt);
        QCOMPARE(m_prompts.at(0).style, style);
        QCOMPARE(bytesOf(folder().phones()), before);
        // The window's directory in memory is checked as well as the file. Alice must keep her
        // number even in the row that differs only in case.
        QCOMPARE(w.state().directory.at(0).Number, QStringLiteral("5551111"));
        QCOMPARE(itemsOf(w.Names), (QStringList{"Alice", "Bob"}));
    }

    // Renaming in Edit Current Entry replaces the opened entry, and the
    // groups that held the old name hold the new one.
    void renameReplacesEntryAndMembers()
    {
        writeData();
        frmMain &w = open();
        w.cmbGroupName->setCurrentIndex(0); // Team, shown
        // Bob is chosen, so Edit Current Entry opens his entry with his number filled in.
        chooseName(w, QStringLiteral("Bob"));
        whenShown<frmDirectoryAdd>([&](frmDirectoryAdd *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Directory Item - Edit Current Entry"));
            QCOMPARE(d->txtNumber->text(), QStringLiteral("5552222"));
            d->txtName->setText(QStringLiteral("Robert"));
            d->cmdProviderItemOk->click();
        });
        w.mnuEditPhone->trigger();
        QVERIFY(m_prompts.isEmpty());
        QCOMPARE(itemsOf(w.Names), (QStringList{"Alice", "Robert"}));
        QCOMPARE(storedDirectory().size(), 2);
        QCOMPARE(storedDirectory().at(1).Name, QStringLiteral("Robert"));
        QCOMPARE(storedDirectory().at(1).Number, QStringLiteral("5552222"));
        // Team's member file on disk is rewritten, and the shown member list on the next line
        // changes with it.
        QCOMPARE(namesIn(folder().groupMembers(QStringLiteral("Team"))), (QStringList{"Alice", "Robert"}));
        QCOMPARE(itemsOf(w.lstGroup), (QStringList{"Alice", "Robert"}));
    }

    void editWithoutChosenName()
    {
        writeData();
        frmMain &w = open();
        // With no name typed, editing shows a prompt and opens no dialog.
        w.Names->setEditText(QString());
        w.mnuEditPhone->trigger();
        QCOMPARE(promptTexts(), QStringList{"Select Name"});

        // A typed name that is not in the directory is added instead.
        w.Names->setEditText(QStringLiteral("Dave"));
        QString title;
        // The handler only records the title and does not click OK.
        whenShown<frmDirectoryAdd>([&](frmDirectoryAdd *d) { title = d->windowTitle(); });
        w.mnuEditPhone->trigger();
        QCOMPARE(title, QStringLiteral("Directory Item - Add New Entry"));
        // Cancelled: nothing stored.
        QCOMPARE(storedDirectory().size(), 2);
    }

    // The steps are: no name gives a prompt; No keeps Bob; Yes removes Bob; and deleting the last
    // entry asks first and then refuses.
    void deleteEntry()
    {
        writeData();
        frmMain &w = open();
        w.Names->setEditText(QString());
        w.mnuDelete->trigger();
        QCOMPARE(promptTexts(), QStringList{"Select Name To Delete"});

        m_prompts.clear();
        chooseName(w, QStringLiteral("Bob"));
        m_answer = MsgResult::No;
        w.mnuDelete->trigger();
        QCOMPARE(promptTexts(), QStringList{"Are you certain you want to delete Bob"});
        QCOMPARE(w.state().directory.size(), 2);

        m_answer = MsgResult::Yes;
        // After Bob is removed, Alice becomes the chosen name and her number fills the number box.
        w.mnuDelete->trigger();
        QCOMPARE(itemsOf(w.Names), QStringList{"Alice"});
        QCOMPARE(w.Names->currentText(), QStringLiteral("Alice"));
        QCOMPARE(w.txtNumber->text(), QStringLiteral("5551111"));
        QCOMPARE(storedDirectory().size(), 1);

        m_prompts.clear();
        // The answer is still Yes, so the confirmation is accepted, and only then is the sole
        // entry refused.
        w.mnuDelete->trigger();
        QCOMPARE(promptTexts(), (QStringList{"Are you certain you want to delete Alice",
                                             "It is not possible to delete the only entry in the Telephone Directory"}));
        QCOMPARE(storedDirectory().size(), 1);
    }

    // --------------------------------------------------------------- groups

    void addGroup_data()
    {
        // The group name typed into frmGroupAdd in each row.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("prompt"); // empty: added
        QTest::addColumn<QString>("left");   // txtName after the refusal
        QTest::newRow("new group") << "Night" << "" << "";
        // Unlike directory names, a group name that differs from an existing one only in case is
        // accepted as a new group.
        QTest::newRow("same name in other case") << "team" << "" << "";
        // A name of only blanks is refused, and the blanks stay in the box. A taken name on the
        // next row leaves the box empty instead.
        QTest::newRow("empty") << "  " << QString::fromLatin1(Groups::kEnterName) << "  ";
        QTest::newRow("taken") << "Team" << QString::fromLatin1(Groups::kNameExists) << "";
        // The name would reach phones.dat through a relative path, so it is refused. The last line
        // of addGroup also confirms phones.dat is unchanged.
        QTest::newRow("reaches outside Data") << "../phones" << QString::fromLatin1(Groups::kNameHasSlash) << "../phones";
        QTest::newRow("the group list") << "Group" << QString::fromLatin1(Groups::kNameReserved) << "Group";
        QTest::newRow("hidden") << ".x" << QString::fromLatin1(Groups::kNameStartsWithDot) << ".x";
    }
    void addGroup()
    {
        QFETCH(QString, name);
        QFETCH(QString, prompt);
        QFETCH(QString, left);
        writeData();
        const QByteArray phones = bytesOf(folder().phones());
        frmMain &w = open();
        QString remaining;
        whenShown<frmGroupAdd>([&](frmGroupAdd *d) {
            d->txtName->setText(name);
            d->cmdOK->click();
            remaining = d->txtName->text();
        });
        w.actAddGroup->trigger();
        if (prompt.isEmpty()) {
            QVERIFY(m_prompts.isEmpty());
            // A new group is appended after Team and Empty and selected, and its member file is
            // created at once.
            QCOMPARE(itemsOf(w.cmbGroupName), (QStringList{"Team", "Empty", name}));
            QCOMPARE(w.cmbGroupName->currentText(), name);
            QCOMPARE(namesIn(folder().groups()), (QStringList{"Team", "Empty", name}));
            QVERIFY(QFile::exists(folder().groupMembers(name)));
        } else {
            QCOMPARE(promptTexts(), QStringList{prompt});
            QCOMPARE(remaining, left);
            QCOMPARE(itemsOf(w.cmbGroupName), (QStringList{"Team", "Empty"}));
            QCOMPARE(namesIn(folder().groups()), (QStringList{"Team", "Empty"}));
        }
        // Checked in every row, refused or not, so no group name can ever write into phones.dat.
        QCOMPARE(bytesOf(folder().phones()), phones);
    }

    // Choosing a group loads its members; adding and removing members
    // rewrites its file, and a group emptied stays empty.
    void members()
    {
        writeData();
        frmMain &w = open();
        // No group is selected when the window opens.
        QCOMPARE(w.cmbGroupName->currentIndex(), -1);
        // The two refusals come in order: first no name is chosen, then a name is chosen but no
        // group.
        w.Names->setEditText(QString());
        w.actAddToGroup->trigger();
        chooseName(w, QStringLiteral("Alice"));
        w.actAddToGroup->trigger();
        QCOMPARE(promptTexts(), (QStringList{"Please select a name to add",
                                             "Please select a group to add this name to"}));

        m_prompts.clear();
        w.cmbGroupName->setCurrentIndex(1); // Empty: no file yet
        QVERIFY(w.lstGroup->count() == 0);
        // Choosing Empty creates its member file, even though the group has no members.
        QVERIFY(QFile::exists(folder().groupMembers(QStringLiteral("Empty"))));
        w.cmbGroupName->setCurrentIndex(0);
        QCOMPARE(itemsOf(w.lstGroup), (QStringList{"Alice", "Bob"}));
        // Alice is already one of Team's two members, so adding her again is refused.
        w.actAddToGroup->trigger();
        QCOMPARE(promptTexts(), QStringList{"This name is already in the Group list and can not be added again"});

        w.cmbGroupName->setCurrentIndex(1);
        // Alice is added to Empty, and Empty's member file on disk now holds her.
        w.actAddToGroup->trigger();
        QCOMPARE(namesIn(folder().groupMembers(QStringLiteral("Empty"))), QStringList{"Alice"});
        // The pop-up menu offers Remove only with a member chosen.
        w.lstGroup->setCurrentRow(-1);
        // Emitting the signal runs the window's pop-up handler, which decides whether Remove is
        // enabled. The menu is closed after each check so the test can go on.
        emit w.lstGroup->customContextMenuRequested(QPoint(2, 2));
        QVERIFY(!w.mnuRemoveName->isEnabled());
        w.mnuPopUp2->close();
        w.lstGroup->setCurrentRow(0);
        emit w.lstGroup->customContextMenuRequested(QPoint(2, 2));
        QVERIFY(w.mnuRemoveName->isEnabled());
        w.mnuRemoveName->trigger();
        w.mnuPopUp2->close();
        QCOMPARE(w.lstGroup->count(), 0);
        // Removing the last member keeps the file, with a size of 0, instead of deleting it.
        QCOMPARE(QFileInfo(folder().groupMembers(QStringLiteral("Empty"))).size(), 0);
        // Switching away and back reloads Empty from its file, which proves the removal was saved.
        w.cmbGroupName->setCurrentIndex(0);
        w.cmbGroupName->setCurrentIndex(1);
        QCOMPARE(w.lstGroup->count(), 0); // the removed member does not come back
    }

    void deleteGroup()
    {
        writeData();
        frmMain &w = open();
        // No group is selected yet, so deletion is refused before any question is asked.
        w.actDeleteGroup->trigger();
        QCOMPARE(promptTexts(), QStringList{"Please select a Group to delete"});

        m_prompts.clear();
        w.cmbGroupName->setCurrentIndex(1);
        m_answer = MsgResult::No;
        w.actDeleteGroup->trigger();
        QCOMPARE(w.cmbGroupName->count(), 2);
        m_answer = MsgResult::Yes;
        w.actDeleteGroup->trigger();
        QCOMPARE(promptTexts(), (QStringList{"Are you certain you want to remove Empty group?",
                                             "Are you certain you want to remove Empty group?"}));
        QCOMPARE(itemsOf(w.cmbGroupName), QStringList{"Team"});
        // After Empty is removed, Team becomes the selected group and its members are loaded into
        // the list.
        QCOMPARE(itemsOf(w.lstGroup), (QStringList{"Alice", "Bob"}));
        QVERIFY(!QFile::exists(folder().groupMembers(QStringLiteral("Empty"))));
        QCOMPARE(namesIn(folder().groups()), QStringList{"Team"});

        m_prompts.clear();
        // The only group left cannot be removed, and no confirmation is asked first.
        w.actDeleteGroup->trigger();
        QCOMPARE(promptTexts(), QStringList{"You must leave at least one Group Name in the directory"});
    }

    // A group listed in an old group.dat under a name that would reach
    // phones.dat is shown, but its "members" are never read from or written
    // to that file; deleting it removes only the name.
    void unsafeGroupFromOldFile()
    {
        writeData();
        // The group list is rewritten with a name that leads to phones.dat, as an older group.dat
        // could hold.
        QVERIFY(Groups::saveNames(folder(), {QStringLiteral("../phones"), QStringLiteral("Team")}).ok());
        const QByteArray phones = bytesOf(folder().phones());
        frmMain &w = open();
        QCOMPARE(itemsOf(w.cmbGroupName), (QStringList{"../phones", "Team"}));
        w.cmbGroupName->setCurrentIndex(0);
        // No members are read through the unsafe name, and the status line says why.
        QCOMPARE(w.lstGroup->count(), 0);
        QCOMPARE(w.statusText(), Groups::unsafeStatus(QStringLiteral("../phones")));
        chooseName(w, QStringLiteral("Alice"));
        // Adding Alice to this group writes nothing. The status line reports this instead.
        w.actAddToGroup->trigger();
        QVERIFY(w.statusText().contains(QStringLiteral("not read or saved")));
        w.actDeleteGroup->trigger();
        QCOMPARE(itemsOf(w.cmbGroupName), QStringList{"Team"});
        // Deleting removed only the name from group.dat, and phones.dat is unchanged byte for
        // byte.
        QCOMPARE(bytesOf(folder().phones()), phones);
        QCOMPARE(namesIn(folder().groups()), QStringList{"Team"});
    }

    // The group send queues the message for every member in order; a member
    // not in the directory gets an outbox record instead; the window is
    // locked meanwhile and unlocked after.
    void groupSend()
    {
        writeData();
        // Team's members are Bob, Zed and Alice. Zed is not in the directory.
        QVERIFY(Groups::saveMembers(folder(), QStringLiteral("Team"),
                                    {QStringLiteral("Bob"), QStringLiteral("Zed"), QStringLiteral("Alice")}).ok());
        frmMain &w = open();
        w.actUseGroup->trigger();
        QCOMPARE(promptTexts(), QStringList{"Please select a Group to send your message to"});
        m_prompts.clear();
        // Empty is chosen with no message text. The text check comes before the member check, so
        // the missing text is reported first.
        w.cmbGroupName->setCurrentIndex(1);
        w.actUseGroup->trigger();
        QCOMPARE(promptTexts(), QStringList{"Please enter some text for your group message"});
        m_prompts.clear();
        w.txtMessage->setPlainText(QStringLiteral("all hands"));
        w.actUseGroup->trigger();
        // With text present, Empty is refused because it has no members.
        QCOMPARE(promptTexts(), QStringList{"There are no names in this Group List"});
        m_prompts.clear();

        w.cmbGroupName->setCurrentIndex(0);
        w.txtMessage->setPlainText(QStringLiteral("all hands"));
        QList<bool> lockedDuringRun;
        // Each time the message box gets non-empty text during the send, the handler records
        // whether the queue, add-group and directory menus are disabled, Insert is hidden and a
        // progress bar exists.
        auto watch = connect(w.txtMessage, &QPlainTextEdit::textChanged, &w, [&] {
            if (!w.txtMessage->toPlainText().isEmpty())
                lockedDuringRun << (!w.mnuQueue->isEnabled() && !w.actAddGroup->isEnabled()
                                    && !w.mnuTelephoneDir->menuAction()->isEnabled()
                                    && !w.mnuInsert->isVisible()
                                    && w.findChild<QProgressBar *>(QStringLiteral("ProgressBar")));
        });
        w.actUseGroup->trigger();
        // Disconnected so that later changes to the text are not recorded.
        disconnect(watch);
        QVERIFY(m_prompts.isEmpty());
        // Three trues: the lock held at every one of the three recorded changes, one per member.
        QCOMPARE(lockedDuringRun, (QList<bool>{true, true, true}));
        QVERIFY(w.mnuQueue->isEnabled() && w.actAddGroup->isEnabled() && w.mnuInsert->isVisible());
        QVERIFY(!w.findChild<QProgressBar *>(QStringLiteral("ProgressBar")));

        // Zed is not queued, so only two messages are. Bob's message comes before Alice's,
        // following the member order rather than the directory order, and each uses the default
        // centre Alpha Paging.
        QCOMPARE(w.state().queue.count(), 2);
        QCOMPARE(w.state().queue.queue.at(1).Number, QStringLiteral("5552222"));
        QCOMPARE(w.state().queue.queue.at(2).Number, QStringLiteral("5551111"));
        QCOMPARE(w.state().queue.queue.at(2).Message, QStringLiteral("all hands"));
        QCOMPARE(w.state().queue.queue.at(2).ServiceName, QStringLiteral("Alpha Paging"));
        // Zed instead gets the single .msg file in the outbox, whose status gives the reason he
        // was skipped.
        const QStringList outbox = QDir(folder().outbox()).entryList({QStringLiteral("*.msg")}, QDir::Files);
        QCOMPARE(outbox.size(), 1);
        QCOMPARE(Outbox::readStatus(Outbox::readFile(folder().outbox() + u'/' + outbox.first())),
                 QStringLiteral("Aborted - Zed is not in Telephone Directory"));
    }

    void groupPanelToggle()
    {
        writeData();
        frmMain &w = open();
        // The width is taken with the panel hidden, because init saves View "0".
        const int narrow = w.width();
        QVERIFY(w.mnuGroup->isEnabled());
        w.mnuGroup->trigger();
        QVERIFY(w.mnuGroup->isChecked());
        QVERIFY(!w.fraGroup->isHidden());
        // Showing the panel widens the window by exactly this amount and saves View "1". Hiding it
        // restores the width and saves "0".
        QCOMPARE(w.width(), narrow + w.twipsToPixelsX(3190));
        QCOMPARE(GetSetting(QStringLiteral("Group"), QStringLiteral("View"), {}), QStringLiteral("1"));
        w.mnuGroup->trigger();
        QVERIFY(w.fraGroup->isHidden());
        QCOMPARE(w.width(), narrow);
        QCOMPARE(GetSetting(QStringLiteral("Group"), QStringLiteral("View"), {}), QStringLiteral("0"));
    }
};

// Creates the application object and runs every private slot as a test. The moc include is needed
// because this Q_OBJECT class lives in a .cpp file.
QTEST_MAIN(TestEditors)
#include "tst_editors.moc"
