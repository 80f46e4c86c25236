/*
 * Asks which folder records should be moved or copied to: a tree of the folders under the pager
 * folder beneath a root node, with OK enabled only while a folder node is current. The choice is
 * left in DestinationFolder and DestinationChosen for the caller to read after exec; a rejection
 * clears both.
 */
#include "outbox/frmmove.h"

#include "outbox/folderstore.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

frmMove::frmMove(const QString &pager, bool copy, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMove"));
    setWindowTitle(copy ? QStringLiteral("Copy") : QStringLiteral("Move"));
    auto *layout = new QVBoxLayout(this);
    lblInfo = new QLabel(copy ? QStringLiteral("Copy the item to the selected folder:")
                              : QStringLiteral("Move the item to the selected folder:"),
                         this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    tvwFolders = new QTreeWidget(this);
    tvwFolders->setObjectName(QStringLiteral("tvwFolders"));
    tvwFolders->setAccessibleName(QStringLiteral("Folders"));
    tvwFolders->setHeaderHidden(true);
    tvwFolders->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lblInfo->setBuddy(tvwFolders);

    auto *root = new QTreeWidgetItem(tvwFolders, {QStringLiteral("Sent Messages")});
    root->setIcon(0, style()->standardIcon(QStyle::SP_DriveHDIcon));
    for (const Outbox::FolderEntry &f : Outbox::listFolders(pager)) {
        auto *node = new QTreeWidgetItem(root, {f.shown});
        // The real name, which nodeChosen reads back; the label is the shown form.
        node->setData(0, Qt::UserRole, f.name);
        node->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
    }
    root->setExpanded(true);

    auto *buttons = new QDialogButtonBox(this);
    cmdOK = buttons->addButton(QDialogButtonBox::Ok);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setEnabled(false);
    cmdCancel = buttons->addButton(QDialogButtonBox::Cancel);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    layout->addWidget(lblInfo);
    layout->addWidget(tvwFolders);
    layout->addWidget(buttons);

    connect(tvwFolders, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *item) { nodeChosen(item); });
    // Double-clicking a folder node chooses it and closes the dialog; double-clicking the root
    // does nothing.
    connect(tvwFolders, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        if (item && item->parent()) {
            nodeChosen(item);
            DestinationChosen = true;
            accept();
        }
    });
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        DestinationChosen = true;
        accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Runs on Cancel, Escape or closing the window, so the caller sees no destination.
    connect(this, &QDialog::rejected, this, [this] {
        DestinationFolder.clear();
        DestinationChosen = false;
    });
    tvwFolders->setFocus();
    resize(320, 300);
}

void frmMove::nodeChosen(QTreeWidgetItem *item)
{
    const bool folder = item && item->parent();
    // The root, or no node, gives an empty destination and disables OK.
    DestinationFolder = folder ? item->data(0, Qt::UserRole).toString() : QString();
    cmdOK->setEnabled(folder);
}
