#pragma once
// frmImport: the wizard that writes the telephone directory to phones.csv or
// reads a comma-separated file into it. The work is CsvExchange's; the
// window chooses the direction, shows the texts and the progress bar, and
// replaces the caller's directory only once an import is saved.
#include "store/datafolder.h"
#include "store/records.h"
#include "ui/progressbar.h"

#include <QDialog>
#include <QStringList>
#include <QVector>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;

class frmImport : public QDialog
{
    Q_OBJECT
public:
    // directory: the program's table, replaced after a saved import.
    frmImport(QVector<DirectoryEntry> *directory, const DataFolder &folder,
              QWidget *parent = nullptr);

    // The open dialog; the chosen file, empty when cancelled. Tests replace it.
    std::function<QString(QWidget *parent)> openFileChooser;
    // Asked before an import is saved; false refuses it (the caller says why).
    std::function<bool()> mayReplaceDirectory;
    // After an import was saved: the names list is rebuilt from the table.
    std::function<void()> directoryReplaced;

    QRadioButton *optExport = nullptr;
    QRadioButton *optImport = nullptr;
    QFrame *fraMessage = nullptr;
    QLabel *lblInfo = nullptr;
    QLabel *lblProgBar = nullptr;
    QPushButton *cmdExport = nullptr;
    QPushButton *cmdOpen = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

    const QStringList &linesRead() const { return m_lines; }
    bool busy() const { return m_busy; }

public Q_SLOTS:
    void cmdExport_Click();
    void cmdOpen_Click();
    void cmdOK_Click();

protected:
    void reject() override;

private:
    void optionChanged();
    void updateButtons();
    void showBar();
    void setBar(int position);
    void endWork();

    QVector<DirectoryEntry> *m_directory;
    DataFolder m_folder;
    QStringList m_lines;
    ProgressBar m_bar;
    int m_barShown = -1;
    bool m_busy = false;
};
