/*
 * Runs the import and export window. The two radio buttons choose a direction, optionChanged
 * rewrites the text and the button states, and each button hands the real work to CsvExchange.
 * Export writes the caller's directory to the data folder's phones.csv. Import first reads a
 * chosen file into m_lines through Open, then merges those lines with the directory and saves the
 * merged table. Only then does it swap the table into *m_directory and call directoryReplaced.
 * During either run m_busy is set, the buttons are disabled and a hand-placed bar shows progress;
 * endWork undoes all of that, and reject refuses to close while m_busy holds.
 */
#include "directory/frmimport.h"

#include "directory/csvexchange.h"
#include "ui/showmessage.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Shown before either option is picked, and again when Export is pressed with neither chosen.
const QString kChooseOption = QStringLiteral("Please choose an option");
}

frmImport::frmImport(QVector<DirectoryEntry> *directory, const DataFolder &folder,
                     QWidget *parent)
    : QDialog(parent)
    , m_directory(directory)
    , m_folder(folder)
{
    setObjectName(QStringLiteral("frmImport"));
    setWindowTitle(QStringLiteral("Import and Export"));
    setModal(true);

    optExport = new QRadioButton(QStringLiteral("E&xport the Telephone Directory"), this);
    optExport->setObjectName(QStringLiteral("optExport"));
    optImport = new QRadioButton(QStringLiteral("&Import a CSV file"), this);
    optImport->setObjectName(QStringLiteral("optImport"));

    fraMessage = new QFrame(this);
    fraMessage->setObjectName(QStringLiteral("fraMessage"));
    fraMessage->setFrameShape(QFrame::StyledPanel);
    lblInfo = new QLabel(kChooseOption, fraMessage);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblProgBar = new QLabel(fraMessage);
    lblProgBar->setObjectName(QStringLiteral("lblProgBar"));
    auto *frameLayout = new QVBoxLayout(fraMessage);
    frameLayout->addWidget(lblInfo, 1);
    frameLayout->addWidget(lblProgBar);
    // Room for the 12-pixel bar, which is placed by hand below the label.
    frameLayout->addSpacing(16);

    cmdExport = new QPushButton(QStringLiteral("&Export"), this);
    cmdExport->setObjectName(QStringLiteral("cmdExport"));
    cmdOpen = new QPushButton(QStringLiteral("&Open..."), this);
    cmdOpen->setObjectName(QStringLiteral("cmdOpen"));
    cmdOK = new QPushButton(QStringLiteral("I&mport"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Descriptions, not names: a name would be read instead of the text.
    lblInfo->setAccessibleDescription(QStringLiteral("Wizard information"));
    lblProgBar->setAccessibleDescription(QStringLiteral("Progress"));

    auto *options = new QHBoxLayout;
    options->addWidget(optExport);
    options->addWidget(optImport);
    options->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdExport);
    buttons->addWidget(cmdOpen);
    buttons->addWidget(cmdOK);
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(options);
    layout->addWidget(fraMessage, 1);
    layout->addLayout(buttons);
    resize(520, 270);

    // The default chooser starts at the data folder's root and lists .txt, .csv and .asc files. As
    // a public member it can be swapped before Open is pressed.
    openFileChooser = [this](QWidget *owner) {
        // Only existing files; links are not followed.
        return QFileDialog::getOpenFileName(
            owner, QStringLiteral("Open Comma Separated Value File"), m_folder.root,
            QStringLiteral("Comma Separated Files (*.txt *.csv *.asc)"), nullptr,
            QFileDialog::DontResolveSymlinks);
    };

    connect(optExport, &QRadioButton::toggled, this, &frmImport::optionChanged);
    connect(optImport, &QRadioButton::toggled, this, &frmImport::optionChanged);
    connect(cmdExport, &QPushButton::clicked, this, &frmImport::cmdExport_Click);
    connect(cmdOpen, &QPushButton::clicked, this, &frmImport::cmdOpen_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmImport::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmImport::reject);
    // Called by hand because no button is checked yet, so no toggled signal has fired. lblInfo
    // keeps kChooseOption, and Open and Import start disabled while Export stays enabled.
    optionChanged();
}

void frmImport::optionChanged()
{
    // Native separators make the path read as the platform writes it, for example with backslashes
    // on Windows.
    const QString csv = QDir::toNativeSeparators(m_folder.phonesCsv());
    if (optExport->isChecked()) {
        lblInfo->setText(
            QStringLiteral("This wizard will export your Telephone Directory data into a Comma "
                           "Separated Value (CSV) file that can be used with other programs")
            + QStringLiteral("\n\n") + QStringLiteral("The file will be saved as ") + csv
            + QStringLiteral(". To import data instead, please select the import option button"));
    } else if (optImport->isChecked()) {
        lblInfo->setText(
            QStringLiteral("This wizard will import CSV (Comma Separated Value) files from any "
                           "external database type program into the format required for the "
                           "Tellaro Telephone Directory")
            + QStringLiteral("\n\n")
            + QStringLiteral("You must ensure that external files have exactly four header fields "
                             "in the order of NAME, COUNTRYCODE, CITYCODE and NUMBER. Any other "
                             "format will fail")
            + QStringLiteral("\n\n") + QStringLiteral("Duplicate names will not be imported"));
    }
    updateButtons();
}

void frmImport::updateButtons()
{
    cmdOpen->setEnabled(optImport->isChecked());
    // Import needs both the import option and lines already read by Open. Switching to export and
    // back keeps m_lines, so Import is enabled again without reopening the file.
    cmdOK->setEnabled(optImport->isChecked() && !m_lines.isEmpty());
}

void frmImport::showBar()
{
    // Parented to the dialog rather than fraMessage, so the point computed below is in the
    // dialog's coordinates.
    m_bar.setParent(this);
    // 148 x 12 pixels, just below lblProgBar inside fraMessage.
    const QPoint at = lblProgBar->mapTo(this, QPoint(0, lblProgBar->height() + 2));
    m_bar.Create(at.x(), at.y(), 148, 12);
    // -1 matches no position, so setBar(0) below always draws the empty bar, even when the last
    // run ended at 0.
    m_barShown = -1;
    setBar(0);
}

void frmImport::setBar(int position)
{
    // The bar moves a hundred times at most, however long the file: each
    // move lets the window repaint, which would dominate a long run.
    if (position == m_barShown)
        return;
    m_barShown = position;
    m_bar.SetProgBarPos(position);
}

// Each run path calls endWork exactly once, so the wait cursor pushed at the run's start is popped
// once. This happens on success and on every failure.
void frmImport::endWork()
{
    m_bar.DestroyProgBar();
    lblProgBar->clear();
    cmdExport->setEnabled(true);
    cmdCancel->setEnabled(true);
    m_busy = false;
    // Open and Import are restored through updateButtons rather than enabled outright. After a
    // saved import m_lines is empty, so Import stays off.
    updateButtons();
    QApplication::restoreOverrideCursor();
}

void frmImport::cmdExport_Click()
{
    // The radio buttons decide, not the button pressed: with import chosen, Export only points the
    // user to Open.
    if (optImport->isChecked()) {
        ShowMessage(QStringLiteral("Please press the Open button to select a comma separated file "
                                   "to import"),
                    MsgStyle::Information);
        return;
    }
    if (!optExport->isChecked()) {
        ShowMessage(kChooseOption, MsgStyle::Information);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_busy = true;
    cmdExport->setEnabled(false);
    cmdCancel->setEnabled(false);
    cmdOpen->setEnabled(false);
    cmdOK->setEnabled(false);
    lblProgBar->setText(QStringLiteral("Saving ..."));
    showBar();
    // n is the last index: 250 entries give 249, and an empty directory gives -1, which is passed
    // to exportProgress as it is.
    const int n = int(m_directory->size()) - 1;
    const CsvExchange::Result r = CsvExchange::writeExport(
        m_folder.phonesCsv(), *m_directory,
        [this, n](int k) { setBar(CsvExchange::exportProgress(k, n)); });
    // The bar and buttons are restored before any message, so the box appears over an idle window.
    endWork();
    if (!r.ok)
        ShowMessage(QStringLiteral("The Telephone Directory was not exported: ") + r.message,
                    MsgStyle::Exclamation);
}

void frmImport::cmdOpen_Click()
{
    const QString path = openFileChooser(this);
    // An empty path means the chooser was cancelled; any lines read earlier are kept.
    if (path.isEmpty())
        return;
    QStringList lines;
    const CsvExchange::Result r = CsvExchange::readLines(path, &lines);
    // A failed read leaves m_lines as it was, so a file read earlier can still be imported.
    if (!r.ok) {
        ShowMessage(r.message, MsgStyle::Exclamation);
        return;
    }
    m_lines = lines;
    lblInfo->setText(QStringLiteral("Please press the Import button to import your data"));
    updateButtons();
    cmdOK->setFocus();
}

void frmImport::cmdOK_Click()
{
    // The slot is public, so a direct call can arrive while a run is under way or before Open read
    // anything. The button states alone would not stop it.
    if (m_busy || m_lines.isEmpty())
        return;
    // With no mayReplaceDirectory set, the import goes ahead. A refusal returns before the cursor
    // or buttons change, so nothing needs undoing.
    if (mayReplaceDirectory && !mayReplaceDirectory())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_busy = true;
    cmdExport->setEnabled(false);
    cmdCancel->setEnabled(false);
    cmdOpen->setEnabled(false);
    cmdOK->setEnabled(false);
    lblProgBar->setText(QStringLiteral("Importing ..."));
    showBar();

    // c is the number of lines read, which importProgress scales each index i against.
    const int c = int(m_lines.size());
    // The merge is built in a separate table, so *m_directory stays untouched until the save below
    // succeeds.
    QVector<DirectoryEntry> merged;
    const CsvExchange::Result r = CsvExchange::importLines(
        m_lines, *m_directory, &merged,
        [this, c](int i) { setBar(CsvExchange::importProgress(i, c)); });
    if (!r.ok) {
        // Nothing of the file is kept: the directory and phones.dat stay
        // as they were.
        endWork();
        // The first letter is raised to upper case, so "bad header" shows as "Bad header".
        lblInfo->setText(r.message.left(1).toUpper() + r.message.mid(1));
        ShowMessage(QStringLiteral("Error Importing Names. Please check that the file format used "
                                   "is correct"),
                    MsgStyle::Exclamation);
        return;
    }

    // The bar is reused for the save and m_barShown is not reset. Only a position that differs
    // from the import's last one redraws it.
    lblProgBar->setText(QStringLiteral("Saving ..."));
    const FileResult saved = CsvExchange::saveImportedDirectory(
        m_folder, merged, [this](int position) { setBar(position); });
    if (!saved.ok()) {
        endWork();
        ShowMessage(QStringLiteral("The imported names were not saved: ") + saved.message,
                    MsgStyle::Exclamation);
        return;
    }
    *m_directory = std::move(merged);
    // With the lines cleared, endWork's updateButtons disables Import, so the same file is not
    // merged twice without being opened again.
    m_lines.clear();
    // Runs only once *m_directory holds the table that was just saved.
    if (directoryReplaced)
        directoryReplaced();
    endWork();
}

void frmImport::reject()
{
    // Closing mid-run would leave a half-written table behind the bar.
    if (m_busy)
        return;
    QDialog::reject();
}
