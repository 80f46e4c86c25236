#pragma once
// frmMove: picks the folder that records are moved or copied to. It shows
// the folder tree of Pager (labels not editable); OK is enabled on a
// folder, never on the root; a double-click on a folder confirms.
// DestinationFolder is the folder's real name on disk.
#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class frmMove : public QDialog
{
    Q_OBJECT
public:
    // copy = false keeps the usual caption "Move" and its label.
    frmMove(const QString &pager, bool copy, QWidget *parent = nullptr);

    QTreeWidget *tvwFolders = nullptr;
    QLabel *lblInfo = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QString DestinationFolder;
    bool DestinationChosen = false;

private:
    void nodeChosen(QTreeWidgetItem *item);
};
