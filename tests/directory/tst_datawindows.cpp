// The CSV wizard and the backup and restore windows, on a data folder of
// their own.
#include "directory/frmbackup.h"
#include "directory/frmimport.h"
#include "store/datafiles.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {
QByteArray readFile(const QString &path)
{
    QFile f(path);
    // Returns a marker for an unreadable file so a missing file never equals expected bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // Fails on a short write as well as on a failed open.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// "Ann" +44 20 1 at centre "Tap"; the bytes of phones.dat spelled out.
const QByteArray kPhones = QByteArray::fromHex("0300416e6e 02003434 02003230 010031 0300546170");
}

class tst_DataWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void wizardTexts();
    void wizardExport();
    void wizardImport();
    void wizardMalformedFileChangesNothing();
    void backupWindow();
    void restoreWindow();

private:
    // Passed to the wizard by pointer, so an import changes this vector in place and the tests
    // read it back.
    QVector<DirectoryEntry> m_directory;
    TestEnv::Folders m_folders;
    QList<TestEnv::Prompt> m_prompts;
};

void tst_DataWindows::initTestCase()
{
    // Message boxes are recorded into m_prompts instead of shown; set once because the list member
    // lives for the whole test object.
    setMessageAnswerer(TestEnv::recordPrompts(&m_prompts));
}

void tst_DataWindows::init()
{
    // A fresh home folder per test, with phones.dat written from kPhones and loaded so each test
    // starts from one entry.
    QVERIFY(m_folders.newHome());
    m_prompts.clear();
    QVERIFY(writeFile(m_folders.folder().phones(), kPhones));
    m_directory.clear();
    QVERIFY(DataFiles::loadDirectory(m_folders.folder().phones(), &m_directory).ok());
    QCOMPARE(m_directory.size(), 1);
}

void tst_DataWindows::wizardTexts()
{
    frmImport w(&m_directory, m_folders.folder());
    // Neither option yet.
    w.cmdExport->click();
    QCOMPARE(m_prompts.size(), 1);
    QCOMPARE(m_prompts.at(0).text, QStringLiteral("Please choose an option"));
    QCOMPARE(m_prompts.at(0).style, int(MsgStyle::Information));

    w.optExport->setChecked(true);
    QVERIFY(w.lblInfo->text().startsWith(
        QStringLiteral("This wizard will export your Telephone Directory data into a Comma Separated "
                       "Value (CSV) file that can be used with other programs")));
    // The text names the file the export writes, with its full path.
    QVERIFY2(w.lblInfo->text().endsWith(QStringLiteral("The file will be saved as ")
                                        + m_folders.home() + QStringLiteral("/phones.csv. To import "
                                        "data instead, please select the import option button")),
             qPrintable(w.lblInfo->text()));
    // Export mode needs no input file, so Open stays disabled; OK stays disabled as well.
    QVERIFY(!w.cmdOpen->isEnabled());
    QVERIFY(!w.cmdOK->isEnabled());

    w.optImport->setChecked(true);
    for (const char *text :
         {"This wizard will import CSV (Comma Separated Value) files from any external database type "
          "program into the format required for the Tellaro Telephone Directory",
          "You must ensure that external files have exactly four header fields in the order of NAME, "
          "COUNTRYCODE, CITYCODE and NUMBER. Any other format will fail",
          "Duplicate names will not be imported"})
        QVERIFY2(w.lblInfo->text().contains(QLatin1String(text)), text);
    QVERIFY(w.cmdOpen->isEnabled());
    // In import mode OK is enabled only after a file has been read through Open.
    QVERIFY(!w.cmdOK->isEnabled()); // nothing read yet
    w.cmdExport->click();
    QCOMPARE(m_prompts.last().text,
             QStringLiteral("Please press the Open button to select a comma separated file to import"));
    // Pressing export while in import mode must not write the CSV file.
    QVERIFY(!QFile::exists(m_folders.folder().phonesCsv()));
}

void tst_DataWindows::wizardExport()
{
    frmImport w(&m_directory, m_folders.folder());
    w.show();
    w.optExport->setChecked(true);
    w.cmdExport->click();
    // Export writes its own header names, quotes every field, keeps the plus on the country code
    // and ends lines with CR LF.
    QCOMPARE(readFile(m_folders.folder().phonesCsv()),
             QByteArray("\"Name\",\"CountryCode\",\"AreaCode\",\"PhoneNumber\"\r\n"
                        "\"Ann\",\"+44\",\"20\",\"1\"\r\n"));
    // A successful export shows no message box.
    QVERIFY(m_prompts.isEmpty());
    // The bar is gone and the window usable again.
    QVERIFY(!w.findChild<QProgressBar *>());
    // The progress bar is removed after export and the buttons re-enabled; the window stays open.
    QVERIFY(w.cmdExport->isEnabled() && w.cmdCancel->isEnabled());
    QVERIFY(w.isVisible());
}

void tst_DataWindows::wizardImport()
{
    const QString csv = m_folders.home() + QStringLiteral("/from-a-spreadsheet.csv");
    // A spreadsheet's UTF-8 with its byte-order mark, LF line ends.
    QVERIFY(writeFile(csv, "\xEF\xBB\xBF\"NAME\",\"COUNTRYCODE\",\"CITYCODE\",\"NUMBER\"\n"
                           "\"Zo\xC3\xAB\",\"+33\",\"(1)\",\"42 68 53 00\"\n"
                           "\"ann\",\"+1\",\"2\",\"3\"\n"
                           "\"O'Brien, \"\"Pat\"\"\",\"353\",\"1\",\"6790000\"\n"));
    frmImport w(&m_directory, m_folders.folder());
    int replaced = 0;
    // Counts calls so the test can check the directory is reported replaced exactly once per
    // import.
    w.directoryReplaced = [&] { ++replaced; };
    w.show();
    w.optImport->setChecked(true);
    // Replaces the file dialog so Open reads this file without user input.
    w.openFileChooser = [&](QWidget *) { return csv; };
    w.cmdOpen->click();
    QCOMPARE(w.lblInfo->text(), QStringLiteral("Please press the Import button to import your data"));
    // Four lines read: the header and three rows.
    QCOMPARE(w.linesRead().size(), 4);
    QVERIFY(w.cmdOK->isEnabled());

    w.cmdOK->click();
    QVERIFY(m_prompts.isEmpty());
    QCOMPARE(replaced, 1);
    // Three entries: the existing one plus two imported; "ann" is left out as a duplicate of "Ann"
    // regardless of case.
    QCOMPARE(m_directory.size(), 3);
    QCOMPARE(m_directory.at(1).Name, QString::fromUtf8("Zo\u00eb"));
    // The plus, the brackets and the spaces are dropped from the codes and number.
    QCOMPARE(m_directory.at(1).CountryCode, QStringLiteral("33"));
    QCOMPARE(m_directory.at(1).AreaCode, QStringLiteral("1"));
    QCOMPARE(m_directory.at(1).Number, QStringLiteral("42685300"));
    QCOMPARE(m_directory.at(2).Name, QStringLiteral("O'Brien, \"Pat\""));
    // The previous phones.dat is kept byte for byte as the backup file before the directory is
    // written.
    QCOMPARE(readFile(m_folders.folder().phonesBak()), kPhones);
    QVector<DirectoryEntry> onDisk;
    QVERIFY(DataFiles::loadDirectory(m_folders.folder().phones(), &onDisk).ok());
    QCOMPARE(onDisk, m_directory);
    // After import the lines read are cleared and OK disabled again, so the same file cannot be
    // imported twice by accident.
    QVERIFY(w.linesRead().isEmpty());
    QVERIFY(!w.cmdOK->isEnabled());
    QVERIFY(!w.findChild<QProgressBar *>());
}

void tst_DataWindows::wizardMalformedFileChangesNothing()
{
    const QString csv = m_folders.home() + QStringLiteral("/bad.csv");
    QVERIFY(writeFile(csv, "\"Name\",\"CountryCode\",\"AreaCode\",\"PhoneNumber\"\r\n"
                           "\"Bob\",\"+1\",\"2\",\"3\"\r\n"
                           "Cy,+1,2,3\r\n"));
    frmImport w(&m_directory, m_folders.folder());
    int replaced = 0;
    w.directoryReplaced = [&] { ++replaced; };
    w.optImport->setChecked(true);
    w.openFileChooser = [&](QWidget *) { return csv; };
    w.cmdOpen->click();
    // OK is pressed without checking it is enabled; the failure is expected from import itself.
    w.cmdOK->click();
    QCOMPARE(m_prompts.size(), 1);
    QCOMPARE(m_prompts.at(0).text, QStringLiteral("Error Importing Names. Please check that the file "
                                                  "format used is correct"));
    QCOMPARE(m_prompts.at(0).style, int(MsgStyle::Exclamation));
    QVERIFY2(w.lblInfo->text().contains(QStringLiteral("ine 3")), qPrintable(w.lblInfo->text()));
    QCOMPARE(replaced, 0);
    // Import is all or nothing: the good row before the bad line is dropped too.
    QCOMPARE(m_directory.size(), 1); // Bob, read before the bad line, is not kept
    QCOMPARE(readFile(m_folders.folder().phones()), kPhones);
    // No backup file is made when import fails, and phones.dat keeps its bytes.
    QVERIFY(!QFile::exists(m_folders.folder().phonesBak()));

    // A file that cannot be read says so and keeps nothing.
    m_prompts.clear();
    w.openFileChooser = [&](QWidget *) { return m_folders.home() + QStringLiteral("/gone.csv"); };
    // A file that cannot be opened is reported by name at Open, in one prompt.
    w.cmdOpen->click();
    QCOMPARE(m_prompts.size(), 1);
    QVERIFY2(m_prompts.at(0).text.contains(QStringLiteral("gone.csv")), qPrintable(m_prompts.at(0).text));
}

void tst_DataWindows::backupWindow()
{
    const DataFolder data = m_folders.folder();
    QVERIFY(QDir().mkpath(data.dataDir()));
    // Empty service centre and group files beside phones.dat give backup every table file it
    // needs.
    QVERIFY(writeFile(data.smsc(), QByteArray()));
    QVERIFY(writeFile(data.groups(), QByteArray()));
    QTemporaryDir target;

    frmBackup w(data);
    QCOMPARE(w.windowTitle(), QStringLiteral("Backup To ..."));
    w.show();
    // Into the data folder's own Data folder: refused, the window stays.
    w.setChosenFolder(data.dataDir());
    w.cmdOK->click();
    QCOMPARE(m_prompts.size(), 1);
    QVERIFY2(m_prompts.at(0).text.contains(QStringLiteral("over themselves")), qPrintable(m_prompts.at(0).text));
    // After a refusal the window stays open so another folder can be chosen.
    QVERIFY(w.isVisible());

    // Typing into the folder field also sets the target, without the chooser.
    w.txtFolder->setText(target.path());
    w.cmdOK->click();
    QCOMPARE(m_prompts.size(), 2);
    QCOMPARE(m_prompts.at(1).text, QStringLiteral("Data Backup Completed"));
    QCOMPARE(m_prompts.at(1).style, int(MsgStyle::Information));
    // A completed backup hides the window.
    QVERIFY(!w.isVisible());
    QCOMPARE(readFile(target.filePath(QStringLiteral("phones.dat"))), kPhones);

    // A backup that stops names the file.
    frmBackup again(data);
    // Removing the group file makes the second backup stop at it.
    QVERIFY(QFile::remove(data.groups()));
    again.txtFolder->setText(target.path());
    again.cmdOK->click();
    QCOMPARE(m_prompts.size(), 3);
    // The failure prompt names the missing file by its full path.
    QVERIFY2(m_prompts.at(2).text.contains(data.groups() + QStringLiteral(" is missing")),
             qPrintable(m_prompts.at(2).text));
    QVERIFY(!again.result().ok);
}

void tst_DataWindows::restoreWindow()
{
    const DataFolder data = m_folders.folder();
    QTemporaryDir source;
    QVERIFY(writeFile(source.filePath(QStringLiteral("smsc.dat")), QByteArray()));
    // A phones.dat cut short, so restore refuses the whole source.
    QVERIFY(writeFile(source.filePath(QStringLiteral("phones.dat")), "\x09\x00" "cut short"));

    frmRestore w(data);
    QCOMPARE(w.windowTitle(), QStringLiteral("Restore From ..."));
    w.show();
    w.txtFolder->setText(source.path());
    w.cmdOK->click();
    QCOMPARE(m_prompts.size(), 1);
    // The refusal message begins with the fixed prefix followed at once by the full path of the
    // bad file.
    QVERIFY2(m_prompts.at(0).text.startsWith(QStringLiteral("Nothing was restored: ")
                                             + source.filePath(QStringLiteral("phones.dat"))),
             qPrintable(m_prompts.at(0).text));
    QVERIFY(w.isVisible());
    // The data folder's directory is untouched by the refused restore.
    QCOMPARE(readFile(data.phones()), kPhones);

    // An empty phones.dat is accepted, and a source with no group.dat is restored.
    QVERIFY(writeFile(source.filePath(QStringLiteral("phones.dat")), QByteArray()));
    w.cmdOK->click();
    QCOMPARE(m_prompts.size(), 2);
    QCOMPARE(m_prompts.at(1).text, QStringLiteral("Data Restoration Completed. Please Restart Tellaro"));
    QCOMPARE(m_prompts.at(1).style, int(MsgStyle::Information));
    QVERIFY(w.result().ok);
    QVERIFY(!w.isVisible());
    // The restored, empty phones.dat replaced the data folder's copy.
    QCOMPARE(readFile(data.phones()), QByteArray());
}

QTEST_MAIN(tst_DataWindows)
#include "tst_datawindows.moc"
