#pragma once
// frmDirectoryAdd, "Directory Item": adds a directory entry or edits one.
// The main window fills it from PendingEntry and shows it modally; OK checks
// the boxes (DirectoryEdit::check), stores the entry in the directory table
// and rewrites phones.dat with a progress bar on this window. What the main
// window must mirror (the Names list, the compose panel, the groups of a
// renamed entry, the status line) reaches it through the signals.
#include "directory/directoryedit.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmDirectoryAdd : public QDialog
{
    Q_OBJECT
public:
    // pending: the entry to show (PendingEntry); openedIndex: the entry it
    // is, -1 when a new one is being added; centres: every ProviderName.
    frmDirectoryAdd(QVector<DirectoryEntry> &directory, const QString &phonesPath,
                    const DirectoryEntry &pending, int openedIndex,
                    const QStringList &centres, QWidget *parent = nullptr);

    // The window's own caption followed by " - " and what the window does.
    static QString caption(const QString &what);

    // PendingEntry after the window closed: the stored entry, or an empty
    // Name when it was cancelled.
    const DirectoryEntry &pendingEntry() const { return m_pending; }
    QString openedName() const { return m_openedName; }

    // StoreDirectoryEntry: stores the pending entry and rewrites phones.dat
    // with the saving label and bar shown.
    void StoreDirectoryEntry();

    // Cancel, Escape and the window's close button: nothing is stored.
    void reject() override;

    QLineEdit *txtName = nullptr;
    QComboBox *Country = nullptr;
    QLineEdit *txtCountryCode = nullptr;
    QLineEdit *txtAreaCode = nullptr;
    QLineEdit *txtNumber = nullptr;
    QCheckBox *chkUseService = nullptr;
    QComboBox *Services = nullptr;
    QLabel *lblSaving = nullptr;
    QPushButton *cmdProviderItemOk = nullptr;
    QPushButton *cmdProviderItemCancel = nullptr;

Q_SIGNALS:
    // A new last entry was appended (AddDirectoryEntry).
    void entryAdded(const QString &name);
    // The opened entry was stored under a new name.
    void entryRenamed(int index, const QString &oldName, const QString &newName);
    // The entry is stored: the compose panel shows it (UsePhoneEntry).
    void entryStored(const QString &name);
    // A failure, for the main window's status line.
    void statusText(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWidgets();
    void cmdProviderItemOk_Click();

    QVector<DirectoryEntry> &m_directory;
    QString m_phonesPath;
    DirectoryEntry m_pending;
    int m_openedIndex;
    QString m_openedName;
};
