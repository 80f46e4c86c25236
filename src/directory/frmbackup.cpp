/*
 * Builds the modal folder chooser shared by backup and restore and runs the chosen DataBackup
 * operation from its OK button. Picking a folder in the tree writes its path into txtFolder; a
 * typed path is read only when OK is pressed. Each subclass's cmdOK_Click goes through
 * copyWithChosenFolder, which checks the folder with DataBackup::refusal and runs the copy into
 * m_result. On a refusal or failure the window stays open so another folder can be tried.
 */
#include "directory/frmbackup.h"

#include "ui/showmessage.h"
#include "ui/waitcursor.h"

#include <QApplication>
#include <QDir>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

DataFolderWindow::DataFolderWindow(const DataFolder &data, const QString &title,
                                   const char *objectName, const QString &explanation,
                                   QWidget *parent)
    : QDialog(parent)
    , m_data(data)
{
    setObjectName(QLatin1String(objectName));
    setWindowTitle(title);
    setModal(true);

    lblExplain = new QLabel(explanation, this);
    lblExplain->setObjectName(QStringLiteral("lblExplain"));
    lblExplain->setWordWrap(true);
    auto *lblFolder = new QLabel(QStringLiteral("&Folder:"), this);
    txtFolder = new QLineEdit(this);
    txtFolder->setObjectName(QStringLiteral("txtFolder"));
    txtFolder->setAccessibleName(QStringLiteral("Folder"));
    lblFolder->setBuddy(txtFolder);

    m_model = new QFileSystemModel(this);
    // Only folders and drives are listed; no files appear in the tree.
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setRootPath(QStringLiteral("/"));
    Dir1 = new QTreeView(this);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    Dir1->setAccessibleName(QStringLiteral("Folders"));
    Dir1->setModel(m_model);
    // Column 0 holds the name; the other columns of the file system model are hidden.
    for (int column = 1; column < m_model->columnCount(); ++column)
        Dir1->hideColumn(column);
    Dir1->header()->hide();
    Dir1->setMinimumSize(320, 260);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto *layout = new QGridLayout(this);
    layout->addWidget(lblExplain, 0, 0, 1, 2);
    layout->addWidget(Dir1, 1, 0, 1, 2);
    layout->addWidget(lblFolder, 2, 0);
    layout->addWidget(txtFolder, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons, 3, 0, 1, 2);
    // Tab in reading order: the folder tree, the folder it fills in below,
    // the buttons.
    setTabOrder(Dir1, txtFolder);
    setTabOrder(txtFolder, cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    // Only a valid current index is copied into txtFolder, written with native separators.
    connect(Dir1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    txtFolder->setText(QDir::toNativeSeparators(m_model->filePath(current)));
            });
    connect(cmdOK, &QPushButton::clicked, this, &DataFolderWindow::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Result starts out ok, so it is cleared here; result() is ok only after a copy ran and
    // succeeded.
    m_result.ok = false;
    setChosenFolder(QDir::homePath());
}

QString DataFolderWindow::chosenFolder() const
{
    const QString typed = txtFolder->text().trimmed();
    // Whitespace-only input yields an empty string, which refusal answers with "No folder was
    // chosen". Otherwise native separators become '/' and "." and ".." are folded.
    return typed.isEmpty() ? QString() : QDir::cleanPath(QDir::fromNativeSeparators(typed));
}

void DataFolderWindow::setChosenFolder(const QString &folder)
{
    const QModelIndex index = m_model->index(folder);
    // A path the model has no index for is still written to txtFolder; the tree keeps its old
    // selection.
    if (index.isValid()) {
        Dir1->setCurrentIndex(index);
        Dir1->scrollTo(index);
        Dir1->expand(index);
    }
    txtFolder->setText(QDir::toNativeSeparators(folder));
}

bool DataFolderWindow::copyWithChosenFolder(
    DataBackup::Result (*copy)(const DataFolder &data, const QString &folder), QString *folder)
{
    *folder = chosenFolder();
    // Checked here, before the wait cursor, so a refusal is shown as a message and m_result keeps
    // its earlier value.
    const QString refused = DataBackup::refusal(m_data, *folder);
    if (!refused.isEmpty()) {
        ShowMessage(refused, MsgStyle::Exclamation);
        return false;
    }
    // The wait cursor lasts until the function returns, covering the whole copy.
    WaitCursor wait;
    m_result = copy(m_data, *folder);
    return true;
}

frmBackup::frmBackup(const DataFolder &data, QWidget *parent)
    : DataFolderWindow(data, QStringLiteral("Backup To ..."), "frmBackup",
                       QStringLiteral("Choose the folder to copy the service centres, the "
                                      "Telephone Directory and the groups into."),
                       parent)
{
}

void frmBackup::cmdOK_Click()
{
    QString folder;
    if (!copyWithChosenFolder(&DataBackup::backup, &folder))
        return;
    // The window stays open after a failure. The note about files left behind appears only when
    // copied is not empty.
    if (!m_result.ok) {
        QString text = QStringLiteral("The backup stopped: ") + QDir::toNativeSeparators(m_result.message);
        if (!m_result.copied.isEmpty())
            text += QStringLiteral("\n\nThe files copied before it stay in ")
                + QDir::toNativeSeparators(folder);
        ShowMessage(text, MsgStyle::Exclamation);
        return;
    }
    QString text = QStringLiteral("Data Backup Completed");
    // Each skipped member file gets its own paragraph in the completion message.
    for (const QString &skipped : m_result.skipped)
        text += QStringLiteral("\n\n%1 was not backed up: a group file of that name cannot be "
                               "kept beside the data file of the same name")
                    .arg(QDir::toNativeSeparators(skipped));
    ShowMessage(text, MsgStyle::Information);
    accept();
}

frmRestore::frmRestore(const DataFolder &data, QWidget *parent)
    : DataFolderWindow(data, QStringLiteral("Restore From ..."), "frmRestore",
                       QStringLiteral("Choose the folder that holds the backup. The service "
                                      "centres, the Telephone Directory and the groups there "
                                      "replace those of Tellaro."),
                       parent)
{
}

void frmRestore::cmdOK_Click()
{
    QString folder;
    if (!copyWithChosenFolder(&DataBackup::restore, &folder))
        return;
    if (!m_result.ok) {
        // restore's message already names the file and is shown unchanged, without the prefix the
        // backup message gets.
        ShowMessage(m_result.message, MsgStyle::Exclamation);
        return;
    }
    // The files are replaced on disk only; nothing here reloads them, hence the request to
    // restart.
    ShowMessage(QStringLiteral("Data Restoration Completed. Please Restart Tellaro"),
                MsgStyle::Information);
    accept();
}
