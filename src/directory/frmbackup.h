#pragma once
// frmBackup ("Backup To ...") and frmRestore ("Restore From ..."): a folder
// chooser and OK/Cancel around DataBackup. The folder list Dir1 shows the
// file system's folders; txtFolder holds the chosen folder and also takes a
// typed path.
#include "directory/databackup.h"
#include "store/datafolder.h"

#include <QDialog>

class QFileSystemModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

class DataFolderWindow : public QDialog
{
    Q_OBJECT
public:
    QLabel *lblExplain = nullptr;
    QTreeView *Dir1 = nullptr;
    QLineEdit *txtFolder = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

    QString chosenFolder() const;
    void setChosenFolder(const QString &folder);

    // The last copy's outcome; ok once it completed.
    const DataBackup::Result &result() const { return m_result; }

public Q_SLOTS:
    virtual void cmdOK_Click() = 0;

protected:
    DataFolderWindow(const DataFolder &data, const QString &title, const char *objectName,
                     const QString &explanation, QWidget *parent);

    // Checks the chosen folder, then runs copy on it under the hourglass into
    // m_result; false (with the refusal shown) when the folder may not be used.
    bool copyWithChosenFolder(
        DataBackup::Result (*copy)(const DataFolder &data, const QString &folder),
        QString *folder);

    DataFolder m_data;
    DataBackup::Result m_result;

private:
    QFileSystemModel *m_model = nullptr;
};

class frmBackup : public DataFolderWindow
{
    Q_OBJECT
public:
    explicit frmBackup(const DataFolder &data, QWidget *parent = nullptr);
    void cmdOK_Click() override;
};

class frmRestore : public DataFolderWindow
{
    Q_OBJECT
public:
    explicit frmRestore(const DataFolder &data, QWidget *parent = nullptr);
    void cmdOK_Click() override;
};
