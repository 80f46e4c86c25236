/*
 * Builds the window that asks for a new group's name and decides when it may close. OK hands the
 * typed text and the names given at construction to Groups::checkNewName. A refusal shows its text
 * and keeps the window open. An accepted name is stored in m_newGroupName just before accept(),
 * and NewGroupName returns it. Cancel clears that name before reject().
 */
#include "directory/frmgroupadd.h"

#include "directory/groups.h"
#include "ui/accessibility.h"
#include "ui/showmessage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmGroupAdd::frmGroupAdd(const QStringList &existing, QWidget *parent)
    : QDialog(parent), m_existing(existing)
{
    setObjectName(QStringLiteral("frmGroupAdd"));
    setWindowTitle(QStringLiteral("Add New Group"));

    txtName = new QLineEdit(this);
    txtName->setObjectName(QStringLiteral("txtName"));
    txtName->setAccessibleName(QStringLiteral("Group Name"));
    txtName->setMinimumWidth(240);
    txtName->setWhatsThis(QStringLiteral(
        "The name of the new group. It is also the name of the file that keeps the group's "
        "members, so it can not contain / or begin with a full stop, and group, smsc and "
        "phones are kept for Tellaro's own files."));
    auto *label = new QLabel(QStringLiteral("Group &Name"), this);
    label->setBuddy(txtName);

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdOK->setWhatsThis(QStringLiteral("Adds the group to the list of groups."));
    connect(cmdOK, &QPushButton::clicked, this, &frmGroupAdd::cmdOK_Click);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Cancel does not take over as the default button when it gets focus, so Enter presses OK even
    // then.
    cmdCancel->setAutoDefault(false);
    cmdCancel->setWhatsThis(QStringLiteral("Closes the window without adding a group."));
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        // Keeps NewGroupName empty after a cancel, whatever the box holds.
        m_newGroupName.clear();
        reject();
    });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *top = new QVBoxLayout(this);
    top->addWidget(label);
    top->addWidget(txtName);
    top->addSpacing(6);
    top->addLayout(buttons);
    // The window keeps the size its layout asks for and cannot be resized by the user.
    top->setSizeConstraint(QLayout::SetFixedSize);
    Accessibility::describeFromHelp(this);
}

void frmGroupAdd::cmdOK_Click()
{
    const QString name = txtName->text();
    // The checks run in a fixed order and only the first failure is reported. For example, "a/b"
    // gets the slash text even if it also matches an existing name.
    const Groups::Refusal r = Groups::checkNewName(name, m_existing);
    if (!r.ok()) {
        ShowMessage(r.text, r.warning ? MsgStyle::Exclamation : MsgStyle::Information,
                    QStringLiteral("Tellaro"));
        // A name that is already taken is cleared for the next try; a name
        // that only needs mending is kept to mend.
        if (r.text == QLatin1String(Groups::kNameExists))
            txtName->clear();
        else
            txtName->selectAll();
        txtName->setFocus();
        return;
    }
    m_newGroupName = name;
    // accept() is reached only past a passing check, so an accepted window always carries a name
    // checkNewName took.
    accept();
}
