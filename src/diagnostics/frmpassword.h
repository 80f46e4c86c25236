#pragma once
// frmPassword: the modal prompt of the debug unlock. The entry is masked;
// PasswordEntry holds what was accepted, "" when the prompt was cancelled.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class frmPassword : public QDialog
{
    Q_OBJECT
public:
    explicit frmPassword(QWidget *parent = nullptr);

    QString PasswordEntry;

    QLabel *lblPassword = nullptr;
    QLineEdit *txtPassword = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdProviderItemCancel = nullptr;

    // Shows the prompt modally; the accepted entry, "" when cancelled.
    static QString ask(QWidget *parent);

public Q_SLOTS:
    void cmdOK_Click();
    void cmdProviderItemCancel_Click();

protected:
    void reject() override; // Escape and the close box cancel too
};
