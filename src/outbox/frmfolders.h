#pragma once
// frmFolders ("Sent Messages Folders"): the folder tree of Pager on the
// left, the records of the chosen folder on the right with the message part
// of the chosen record below them. Folders are created, renamed (by editing
// a label) and deleted here; records are opened in frmOpen, and moved,
// copied and deleted through the file operations of folderstore.h.
//
// The tree shows folders capitalised but keeps each real name in the
// node's data; CurrentFolder is always the real name. The record list is
// read a batch at a time between events, so a folder of many thousand
// records fills in while the window stays usable.
#include "outbox/frmopen.h"

#include <QDialog>
#include <QElapsedTimer>

class QAction;
class QLabel;
class QListView;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QSplitter;
class QStackedWidget;
class QTimer;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class ToolIcon;
namespace Outbox {
class RecordListModel;
}

class frmFolders : public QDialog
{
    Q_OBJECT
public:
    // pager: the Pager folder below the data folder. resend receives Send
    // Again from the viewer; without one Send Again is disabled.
    frmFolders(const QString &pager, frmOpen::Resend resend, QWidget *parent = nullptr);
    ~frmFolders() override;

    QTreeWidget *tvwView = nullptr;
    QTreeView *lstData = nullptr;  // details view
    QListView *lstList = nullptr;  // list view of the same records
    QPlainTextEdit *txtMessage = nullptr;
    QLabel *lblCount = nullptr;
    QSplitter *splitter = nullptr;
    QMenuBar *menuBar = nullptr;
    QAction *mnuCreate = nullptr, *mnuDelete = nullptr, *mnuExit = nullptr,
            *mnuOpen = nullptr, *mnuMoveTo = nullptr, *mnuCopyTo = nullptr,
            *mnuDeleteFile = nullptr, *mnuCreateFolder = nullptr, *mnuDeleteFolder = nullptr;
    QMenu *mnuPopUp = nullptr, *mnuPopUp2 = nullptr, *mnuPopUp3 = nullptr;
    QList<ToolIcon *> picToolIcons;

    // The real name of the folder shown in the list; empty for the root.
    QString CurrentFolder;
    QString SelectedRecordPath;

    Outbox::RecordListModel *model() const { return m_model; }
    bool detailsView() const;
    // Selects the folder node of that real name (empty: the root), which
    // lists it as a click would.
    bool selectFolder(const QString &name);
    // Reads the rest of the current folder at once (tests, benchmark).
    void finishLoading();
    // The real names of the selected records' files, in list order.
    QStringList selectedFiles() const;

Q_SIGNALS:
    void folderLoaded(); // every record of CurrentFolder is listed

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildTree();
    // The tree read again from disk, keeping the current folder when it
    // is still there.
    void refreshTree();
    void folderClicked(QTreeWidgetItem *item);
    void listFolder();
    void loadSlice();
    void recordClicked();
    void openRecord();
    void sortByColumn(int column);
    void copyOrMove(bool copy);
    void deleteRecords();
    void createFolder();
    void deleteFolder();
    void labelEdited(QTreeWidgetItem *item);
    void toolIconClicked(int index);
    void setDetailsView(bool details);
    void showListMenu(QWidget *view, const QPoint &pos);
    void showTreeMenu(const QPoint &pos);
    QStringList folderNames() const;
    QTreeWidgetItem *addFolderNode(const QString &name, const QString &shown);
    QString folderPath(const QString &name) const;
    void reportProblems(const QString &what, const QString &problems);

    QString m_pager;
    frmOpen::Resend m_resend;
    Outbox::RecordListModel *m_model = nullptr;
    QStackedWidget *m_views = nullptr;
    QWidget *m_band = nullptr;
    QTimer *m_loadTimer = nullptr;
    QElapsedTimer m_sinceShown; // since rows last joined the list
    bool m_treeUpdating = false;
};
