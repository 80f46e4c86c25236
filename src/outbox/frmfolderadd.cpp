/*
 * Builds the Create New Folder dialog in code and validates on OK: an empty name or one the check
 * function refuses keeps the dialog open with a message, and only an accepted name is stored in
 * NewFolderName before accept.
 */
#include "outbox/frmfolderadd.h"

#include "ui/showmessage.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmFolderAdd::frmFolderAdd(std::function<QString(const QString &)> check, QWidget *parent)
    : QDialog(parent), m_check(std::move(check))
{
    setObjectName(QStringLiteral("frmFolderAdd"));
    setWindowTitle(QStringLiteral("Create New Folder"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("&Name of the new folder:"), this);
    txtName = new QLineEdit(this);
    txtName->setObjectName(QStringLiteral("txtName"));
    txtName->setAccessibleName(QStringLiteral("Folder name"));
    label->setBuddy(txtName);
    auto *buttons = new QDialogButtonBox(this);
    cmdOK = buttons->addButton(QDialogButtonBox::Ok);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = buttons->addButton(QDialogButtonBox::Cancel);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    layout->addWidget(label);
    layout->addWidget(txtName);
    layout->addWidget(buttons);
    connect(cmdOK, &QPushButton::clicked, this, &frmFolderAdd::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        // Cleared so a caller reading NewFolderName after Cancel gets an empty name even if an
        // earlier OK had set one.
        NewFolderName.clear();
        reject();
    });
    setMinimumWidth(320);
}

void frmFolderAdd::cmdOK_Click()
{
    const QString name = txtName->text();
    if (name.isEmpty()) {
        ShowMessage(QStringLiteral("Please enter a name for this new Folder"), MsgStyle::Information);
        txtName->setFocus();
        return;
    }
    // With no check function every non-empty name is accepted.
    const QString refusal = m_check ? m_check(name) : QString();
    if (!refusal.isEmpty()) {
        ShowMessage(refusal, MsgStyle::Exclamation);
        txtName->setFocus();
        // Selecting the refused text lets the user type over it at once.
        txtName->selectAll();
        return;
    }
    NewFolderName = name;
    accept();
}
