#include "diagnostics/frmpassword.h"

#include "ui/showmessage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

frmPassword::frmPassword(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPassword"));
    setWindowTitle(QStringLiteral("Enter Password"));
    setModal(true);

    lblPassword = new QLabel(QStringLiteral("&Password:"), this);
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    // Typed in view of others, so it is never shown.
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->setAccessibleName(QStringLiteral("Password"));
    lblPassword->setBuddy(txtPassword);

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdProviderItemCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdProviderItemCancel->setObjectName(QStringLiteral("cmdProviderItemCancel"));

    auto *layout = new QGridLayout(this);
    layout->addWidget(lblPassword, 0, 0);
    layout->addWidget(txtPassword, 0, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdProviderItemCancel);
    layout->addLayout(buttons, 1, 0, 1, 2);
    txtPassword->setMinimumWidth(200);

    connect(cmdOK, &QPushButton::clicked, this, &frmPassword::cmdOK_Click);
    connect(cmdProviderItemCancel, &QPushButton::clicked, this,
            &frmPassword::cmdProviderItemCancel_Click);
}

QString frmPassword::ask(QWidget *parent)
{
    frmPassword prompt(parent);
    prompt.exec();
    return prompt.PasswordEntry;
}

void frmPassword::cmdOK_Click()
{
    if (txtPassword->text().isEmpty()) {
        ShowMessage(QStringLiteral("Please enter your password"), MsgStyle::Exclamation);
        txtPassword->setFocus();
        return;
    }
    PasswordEntry = txtPassword->text();
    accept();
}

void frmPassword::cmdProviderItemCancel_Click()
{
    reject();
}

void frmPassword::reject()
{
    PasswordEntry.clear();
    QDialog::reject();
}
