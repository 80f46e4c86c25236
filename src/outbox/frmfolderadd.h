#pragma once
// frmFolderAdd ("Create New Folder"): asks for the name of a new folder.
// OK keeps the window open while the name is empty or refused by check, and
// says why; NewFolderName is empty when the window was cancelled.
#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;

class frmFolderAdd : public QDialog
{
    Q_OBJECT
public:
    // check returns the message that refuses a name, or an empty text.
    explicit frmFolderAdd(std::function<QString(const QString &)> check,
                          QWidget *parent = nullptr);

    QLineEdit *txtName = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QString NewFolderName;

private:
    void cmdOK_Click();
    std::function<QString(const QString &)> m_check;
};
