/*
 * Runs the folders dialog: a tree of the folders under the pager folder on the left, and on the
 * right the records of the chosen folder in two views over one model and one selection, with a
 * preview of the current record below them. Choosing a node sets CurrentFolder and calls
 * listFolder, which points the model at the folder and reads it in timed slices driven by a
 * zero-interval single-shot timer, so rows join the list in growing batches between events. The
 * m_treeUpdating flag is set around tree changes the code makes itself, so folderClicked and
 * labelEdited ignore the signals those changes raise. Folder and record operations go through the
 * Outbox functions and end by rebuilding the tree or listing the folder again.
 */
#include "outbox/frmfolders.h"

#include "ui/namedaction.h"
#include "ui/toolbar.h"
#include "outbox/folderstore.h"
#include "outbox/frmfolderadd.h"
#include "outbox/frmmove.h"
#include "outbox/recordlist.h"
#include "ui/showmessage.h"
#include "ui/keyboardmenu.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The preview and the viewer show at most this much of a file; a record is
// a few hundred bytes, so only a file that is no record is cut.
constexpr qint64 kViewBytes = 1 << 20;
// How long one slice of record reading may hold the window, in ms.
constexpr int kSliceMs = 25;
// Rows read join the list once they are as many as it shows already, or
// after this long: the view lays every row out again for each batch, so
// a batch per slice would cost it time that grows with the square of the
// folder.
constexpr int kShowEveryMs = 1000;

// Item data role holding a folder's real name on each folder node; the root node has none and is
// told apart by having no parent.
const int kRealName = Qt::UserRole;

// The records with the list's "item" icon in the first column.
class RecordItemModel : public Outbox::RecordListModel
{
public:
    RecordItemModel(const QIcon &icon, QObject *parent)
        : Outbox::RecordListModel(parent), m_icon(icon)
    {
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Every other role and column falls through to the base model unchanged, so only the
        // decoration of that one column differs.
        if (role == Qt::DecorationRole && index.column() == DateColumn)
            return m_icon;
        return Outbox::RecordListModel::data(index, role);
    }

private:
    QIcon m_icon;
};

// A label is edited as the folder's real name, not the capitalised one
// the tree shows.
class FolderNameDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Runs when an editor opens on a node: a line edit starts with the real name from kRealName,
    // while a node with no real name, or an editor that is not a line edit, gets the shown text as
    // usual.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *line = qobject_cast<QLineEdit *>(editor);
        const QString real = index.data(kRealName).toString();
        if (line && !real.isEmpty())
            line->setText(real);
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }
};

// Qt 6.4 leaves a file in the working directory's "files" folder when the
// trash's data location does not exist yet; make it first.
void prepareTrash()
{
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

// Worded count for questions and the count label: 1 gives "1 record", 0 gives "0 records", 3 gives
// "3 records".
QString recordsText(int n)
{
    return n == 1 ? QStringLiteral("1 record") : QStringLiteral("%1 records").arg(n);
}

} // namespace

// Every widget is built before buildTree, since buildTree ends in listFolder, which uses the
// model, the views, the preview, the count label and the load timer. A failure to make the outbox
// folders is reported, but the dialog still opens with the folders found on disk.
frmFolders::frmFolders(const QString &pager, frmOpen::Resend resend, QWidget *parent)
    : QDialog(parent), m_pager(pager), m_resend(std::move(resend))
{
    setObjectName(QStringLiteral("frmFolders"));
    setWindowTitle(QStringLiteral("Sent Messages Folders"));
    setSizeGripEnabled(true);

    QString error;
    if (!Outbox::ensureOutboxFolders(m_pager, &error))
        ShowMessage(QStringLiteral("The outbox folders could not be made:\n") + error,
                    MsgStyle::Exclamation);

    // Menus.
    menuBar = new QMenuBar(this);
    QMenu *file = menuBar->addMenu(QStringLiteral("&File"));
    QMenu *folder = file->addMenu(QStringLiteral("F&older"));
    mnuCreate = namedAction(folder, QStringLiteral("&Create"), "mnuCreate");
    mnuDelete = namedAction(folder, QStringLiteral("&Delete"), "mnuDelete");
    file->addSeparator();
    mnuExit = namedAction(file, QStringLiteral("E&xit"), "mnuExit");

    mnuPopUp = new QMenu(this);
    mnuPopUp->setObjectName(QStringLiteral("mnuPopUp"));
    mnuOpen = namedAction(mnuPopUp, QStringLiteral("&Open"), "mnuOpen");
    mnuMoveTo = namedAction(mnuPopUp, QStringLiteral("&Move To..."), "mnuMoveTo");
    mnuCopyTo = namedAction(mnuPopUp, QStringLiteral("&Copy To..."), "mnuCopyTo");
    mnuDeleteFile = namedAction(mnuPopUp, QStringLiteral("&Delete"), "mnuDeleteFile");
    mnuPopUp2 = new QMenu(this);
    mnuPopUp2->setObjectName(QStringLiteral("mnuPopUp2"));
    mnuCreateFolder = namedAction(mnuPopUp2, QStringLiteral("&Create Folder"), "mnuCreateFolder");
    mnuPopUp3 = new QMenu(this);
    mnuPopUp3->setObjectName(QStringLiteral("mnuPopUp3"));
    mnuDeleteFolder = namedAction(mnuPopUp3, QStringLiteral("&Delete Folder"), "mnuDeleteFolder");

    // Toolbar: list view, details view, exit.
    m_band = new QWidget(this);
    m_band->setObjectName(QStringLiteral("toolbarBand"));
    m_band->setFixedHeight(Toolbar::bandHeight());
    m_band->setMouseTracking(true);
    // The dialog filters the band's events so the icons are laid out again on resize and restored
    // on mouse moves.
    m_band->installEventFilter(this);
    const struct {
        const char *svg;
        const char *tip;
    } icons[] = {{":/outbox/icons/listview.svg", "List View"},
                 {":/outbox/icons/detailsview.svg", "Details View"},
                 {":/icons/exit.svg", "Exit"}};
    // The index i given to each ToolIcon is the one toolIconClicked switches on: 0 list view, 1
    // details view, 2 exit.
    for (int i = 0; i < 3; ++i) {
        auto *icon = new ToolIcon(i, QLatin1String(icons[i].svg), QLatin1String(icons[i].tip), m_band);
        icon->setAccessibleName(QLatin1String(icons[i].tip));
        connect(icon, &ToolIcon::clicked, this, &frmFolders::toolIconClicked);
        picToolIcons << icon;
    }

    // Folder tree.
    tvwView = new QTreeWidget(this);
    tvwView->setObjectName(QStringLiteral("tvwView"));
    tvwView->setAccessibleName(QStringLiteral("Folders"));
    tvwView->setHeaderHidden(true);
    // Only nodes that addFolderNode made editable accept these triggers.
    tvwView->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    tvwView->setItemDelegate(new FolderNameDelegate(tvwView));
    tvwView->setContextMenuPolicy(Qt::CustomContextMenu);
    tvwView->installEventFilter(this);

    // Record list: details and list views of one model and one selection.
    m_model = new RecordItemModel(style()->standardIcon(QStyle::SP_FileIcon), this);
    lstData = new QTreeView(this);
    lstData->setObjectName(QStringLiteral("lstData"));
    lstData->setAccessibleName(QStringLiteral("Records"));
    lstData->setRootIsDecorated(false);
    lstData->setUniformRowHeights(true);
    lstData->setAllColumnsShowFocus(true);
    lstData->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstData->setModel(m_model);
    lstData->header()->setSectionsClickable(true);
    // The sort arrow stays hidden until sortByColumn sorts a column; listFolder hides it again for
    // each folder.
    lstData->header()->setSortIndicatorShown(false);
    lstData->header()->resizeSection(0, 170);
    lstData->header()->resizeSection(1, 130);
    lstData->setContextMenuPolicy(Qt::CustomContextMenu);
    lstData->installEventFilter(this);

    lstList = new QListView(this);
    lstList->setObjectName(QStringLiteral("lstList"));
    lstList->setAccessibleName(QStringLiteral("Records"));
    lstList->setViewMode(QListView::ListMode);
    lstList->setFlow(QListView::TopToBottom);
    lstList->setWrapping(true);
    lstList->setResizeMode(QListView::Adjust);
    lstList->setUniformItemSizes(true);
    // Batched layout lets the list view lay out a large folder in steps instead of all at once.
    lstList->setLayoutMode(QListView::Batched);
    lstList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstList->setModel(m_model);
    // Must follow setModel, which gives the view a new selection model. Sharing lstData's
    // selection makes both views show the same selection and current row, so recordClicked and
    // selectedFiles need to read only lstData's selection model.
    lstList->setSelectionModel(lstData->selectionModel());
    lstList->setContextMenuPolicy(Qt::CustomContextMenu);
    lstList->installEventFilter(this);

    m_views = new QStackedWidget(this);
    m_views->addWidget(lstData);
    m_views->addWidget(lstList);
    // Details view comes first; detailsView reports which view is current.
    m_views->setCurrentWidget(lstData);

    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));

    txtMessage = new QPlainTextEdit(this);
    txtMessage->setObjectName(QStringLiteral("txtMessage"));
    txtMessage->setAccessibleName(QStringLiteral("Message preview"));
    txtMessage->setReadOnly(true);

    auto *listPane = new QWidget(this);
    auto *listLayout = new QVBoxLayout(listPane);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(2);
    listLayout->addWidget(m_views, 1);
    listLayout->addWidget(lblCount);
    auto *right = new QSplitter(Qt::Vertical, this);
    right->addWidget(listPane);
    right->addWidget(txtMessage);
    right->setStretchFactor(0, 3);
    right->setStretchFactor(1, 1);
    right->setChildrenCollapsible(false);

    splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->addWidget(tvwView);
    splitter->addWidget(right);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({180, 540});
    splitter->setChildrenCollapsible(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menuBar);
    layout->addWidget(m_band);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(6, 4, 6, 6);
    body->addWidget(splitter);
    layout->addLayout(body, 1);

    // Zero interval: each loadSlice that has more to read restarts it, so the next slice runs once
    // pending events have been served.
    m_loadTimer = new QTimer(this);
    m_loadTimer->setSingleShot(true);
    m_loadTimer->setInterval(0);
    connect(m_loadTimer, &QTimer::timeout, this, &frmFolders::loadSlice);

    connect(mnuExit, &QAction::triggered, this, &QDialog::accept);
    connect(mnuCreate, &QAction::triggered, this, &frmFolders::createFolder);
    connect(mnuCreateFolder, &QAction::triggered, this, &frmFolders::createFolder);
    connect(mnuDelete, &QAction::triggered, this, &frmFolders::deleteFolder);
    connect(mnuDeleteFolder, &QAction::triggered, this, &frmFolders::deleteFolder);
    connect(mnuOpen, &QAction::triggered, this, &frmFolders::openRecord);
    connect(mnuMoveTo, &QAction::triggered, this, [this] { copyOrMove(false); });
    connect(mnuCopyTo, &QAction::triggered, this, [this] { copyOrMove(true); });
    connect(mnuDeleteFile, &QAction::triggered, this, &frmFolders::deleteRecords);
    // The previous item that the signal also passes is dropped.
    connect(tvwView, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *item) { folderClicked(item); });
    connect(tvwView, &QTreeWidget::itemChanged, this, &frmFolders::labelEdited);
    connect(tvwView, &QWidget::customContextMenuRequested, this, &frmFolders::showTreeMenu);
    menuFromKeyboard(tvwView);
    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(lstData),
                                    static_cast<QAbstractItemView *>(lstList)}) {
        connect(view, &QAbstractItemView::doubleClicked, this, &frmFolders::openRecord);
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint &pos) { showListMenu(view, pos); });
        menuFromKeyboard(view);
    }
    // Connected to the shared selection model, so moving the current row in either view updates
    // the preview.
    connect(lstData->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &frmFolders::recordClicked);
    connect(lstData->header(), &QHeaderView::sectionClicked, this, &frmFolders::sortByColumn);

    // Last, since it lists a folder through the widgets made above.
    buildTree();
    resize(760, 500);
}

frmFolders::~frmFolders() = default;

// ------------------------------------------------------------------- tree

QTreeWidgetItem *frmFolders::addFolderNode(const QString &name, const QString &shown)
{
    // Relies on buildTree having made the root top-level item 0; every folder node is a direct
    // child of it.
    QTreeWidgetItem *root = tvwView->topLevelItem(0);
    auto *node = new QTreeWidgetItem({shown});
    node->setData(0, kRealName, name);
    node->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
    // The root and the Outbox keep their labels.
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (!Outbox::isOutboxName(name))
        flags |= Qt::ItemIsEditable;
    node->setFlags(flags);
    // Finds the first child whose shown text sorts after the new one, ignoring case, so ties go
    // after the existing nodes; for example, children Archive and Drafts with a new "b" give at =
    // 1.
    int at = 0;
    while (at < root->childCount()
           && root->child(at)->text(0).compare(shown, Qt::CaseInsensitive) <= 0)
        ++at;
    // The flag is saved and restored rather than cleared, so a call from buildTree, which already
    // holds it set, leaves it set; while it is set, signals raised by the insert are ignored.
    const bool updating = m_treeUpdating;
    m_treeUpdating = true;
    root->insertChild(at, node);
    m_treeUpdating = updating;
    return node;
}

void frmFolders::buildTree()
{
    // Set before clear so the currentItemChanged raised while nodes go away does not reach
    // folderClicked.
    m_treeUpdating = true;
    tvwView->clear();
    auto *root = new QTreeWidgetItem(tvwView, {QStringLiteral("Sent Messages")});
    // The root carries a marker under UserRole + 1 and no real name.
    root->setData(0, Qt::UserRole + 1, QStringLiteral("root"));
    root->setIcon(0, style()->standardIcon(QStyle::SP_DriveHDIcon));
    root->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    // Folder order comes from addFolderNode's sorted insert, not from the order listFolders
    // returns.
    for (const Outbox::FolderEntry &f : Outbox::listFolders(m_pager))
        addFolderNode(f.name, f.shown);
    root->setExpanded(true);
    m_treeUpdating = false;
    // No node is made current here; with CurrentFolder empty, the list shows nothing until a node
    // is chosen.
    CurrentFolder.clear();
    listFolder();
}

void frmFolders::refreshTree()
{
    // Copied first because buildTree clears CurrentFolder.
    const QString current = CurrentFolder;
    buildTree();
    // A folder that is gone from disk is not looked for, so the list stays empty.
    if (!current.isEmpty() && QFileInfo(folderPath(current)).isDir())
        selectFolder(current);
}

bool frmFolders::selectFolder(const QString &name)
{
    QTreeWidgetItem *root = tvwView->topLevelItem(0);
    // An empty name picks the root, which folderClicked lists as an empty list.
    if (name.isEmpty()) {
        tvwView->setCurrentItem(root);
        return true;
    }
    // Real names are compared exactly, case included; if the matching node is already current, Qt
    // emits no currentItemChanged and the folder is not listed again.
    for (int i = 0; i < root->childCount(); ++i) {
        if (root->child(i)->data(0, kRealName).toString() == name) {
            tvwView->setCurrentItem(root->child(i));
            return true;
        }
    }
    // False leaves the current node as it was.
    return false;
}

void frmFolders::folderClicked(QTreeWidgetItem *item)
{
    if (m_treeUpdating)
        return;
    // The root, which has no parent, and a null item both give an empty name, which listFolder
    // shows as an empty list.
    CurrentFolder = item && item->parent() ? item->data(0, kRealName).toString() : QString();
    listFolder();
}

QString frmFolders::folderPath(const QString &name) const
{
    // Joins with a slash: pager "P" and name "Old" give "P/Old".
    return m_pager + u'/' + name;
}

QStringList frmFolders::folderNames() const
{
    // Read from disk on each call, not from the tree, so names are checked against what exists
    // now.
    QStringList names;
    for (const Outbox::FolderEntry &f : Outbox::listFolders(m_pager))
        names << f.name;
    return names;
}

void frmFolders::showTreeMenu(const QPoint &pos)
{
    QTreeWidgetItem *item = tvwView->itemAt(pos);
    if (!item)
        return;
    // Made current first so a Delete Folder chosen from the menu acts on the clicked node, and
    // that folder is listed.
    tvwView->setCurrentItem(item);
    // The root gets only Create Folder, and a folder node only Delete Folder.
    QMenu *menu = item->parent() ? mnuPopUp3 : mnuPopUp2;
    menu->popup(tvwView->viewport()->mapToGlobal(pos));
}

void frmFolders::createFolder()
{
    // The dialog checks each name it is given against the folder names read at that moment.
    frmFolderAdd dialog(
        [this](const QString &name) { return Outbox::checkFolderName(name, folderNames()); }, this);
    dialog.exec();
    const QString name = dialog.NewFolderName;
    // An empty name is taken as nothing to create.
    if (name.isEmpty())
        return;
    const Outbox::OpResult r = Outbox::createFolder(m_pager, name);
    if (!r.ok()) {
        reportProblems(QStringLiteral("The folder could not be created:"), r.problemText());
        // After a failure the tree is read again from disk, so it shows what is actually there.
        refreshTree();
        return;
    }
    // On success the node is inserted in its sorted place, labelled with the name as typed; it is
    // not made current.
    addFolderNode(name, name);
}

void frmFolders::deleteFolder()
{
    QTreeWidgetItem *item = tvwView->currentItem();
    // The root, or no current node, gives an empty name.
    const QString name = item && item->parent() ? item->data(0, kRealName).toString() : QString();
    if (Outbox::isOutboxName(name)) {
        ShowMessage(QStringLiteral("You can not delete the Outbox"), MsgStyle::Exclamation);
        return;
    }
    if (name.isEmpty()) {
        ShowMessage(QStringLiteral("Please choose a folder"), MsgStyle::Exclamation);
        return;
    }
    // Counted only for the question; for example, 3 record files give "the 3 records in it".
    const int records = int(Outbox::listRecordFiles(folderPath(name)).size());
    if (ShowMessage(QStringLiteral("Move the folder \"%1\" and the %2 in it to the trash?")
                        .arg(name, recordsText(records)),
                    MsgStyle::YesNoQuestion)
        != MsgResult::Yes)
        return;
    prepareTrash();
    const Outbox::OpResult r = Outbox::moveToTrash({folderPath(name)});
    if (!r.ok())
        reportProblems(QStringLiteral("The folder could not be deleted:"), r.problemText());
    // Rebuilt whether or not the move worked, which also clears CurrentFolder and empties the
    // list.
    buildTree();
}

void frmFolders::labelEdited(QTreeWidgetItem *item)
{
    // itemChanged fires for every change to a node, including the setData and setText calls made
    // here, hence the guard; the root is never renamed.
    if (m_treeUpdating || !item || !item->parent())
        return;
    const QString from = item->data(0, kRealName).toString();
    const QString to = item->text(0);
    // Puts back the label shown for the old name while the guard is set, so the change does not
    // come back here.
    const auto restore = [&] {
        m_treeUpdating = true;
        item->setText(0, Outbox::shownFolderName(from));
        m_treeUpdating = false;
    };
    // An unchanged name, or its shown form, is not a rename; restoring still sets the label to
    // exactly the shown form.
    if (to == from || to == Outbox::shownFolderName(from)) {
        restore();
        return;
    }
    if (Outbox::isOutboxName(from)) {
        restore();
        return;
    }
    // The new name is checked against the names on disk, with the old name passed as well.
    const QString refusal = Outbox::checkFolderName(to, folderNames(), from);
    if (!refusal.isEmpty()) {
        restore();
        ShowMessage(refusal, MsgStyle::Exclamation);
        return;
    }
    const Outbox::OpResult r = Outbox::renameFolder(m_pager, from, to);
    if (!r.ok()) {
        restore();
        reportProblems(QStringLiteral("The folder could not be renamed:"), r.problemText());
        // Queued: the tree is rebuilt once the label editor has let go of
        // the node.
        QTimer::singleShot(0, this, &frmFolders::refreshTree);
        return;
    }
    // Only the real name changes; the label keeps the text as typed.
    m_treeUpdating = true;
    item->setData(0, kRealName, to);
    m_treeUpdating = false;
    // The list is read again under the new path when the renamed folder was the one shown.
    if (CurrentFolder == from) {
        CurrentFolder = to;
        listFolder();
    }
}

// ----------------------------------------------------------------- records

void frmFolders::listFolder()
{
    // Stops any slice queued for the previous folder before the model is pointed at the new one.
    m_loadTimer->stop();
    txtMessage->clear();
    SelectedRecordPath.clear();
    // The root gets an empty path.
    m_model->setFolder(CurrentFolder.isEmpty() ? QString() : folderPath(CurrentFolder));
    // Hiding the arrow makes the next click on a sortable header sort ascending.
    lstData->header()->setSortIndicatorShown(false);
    lblCount->clear();
    // The first slice runs at once and schedules the rest.
    loadSlice();
}

void frmFolders::loadSlice()
{
    // Each call reads batches of 256 for up to kSliceMs.
    QElapsedTimer t;
    t.start();
    bool more = m_model->loading();
    while (more && t.elapsed() < kSliceMs)
        more = m_model->readMore(256);
    // Rows read join the view when reading is over, when the unread-into-view rows are at least as
    // many as those shown, or after kShowEveryMs. With 0 rows shown, the first read is shown at
    // once; after that, each batch is at least as large as the list already shown, so the list at
    // least doubles each time, for example 256, 512, 1024.
    if (!more || m_model->unshownCount() >= m_model->rowCount()
        || m_sinceShown.elapsed() >= kShowEveryMs) {
        m_model->showRead();
        m_sinceShown.start();
    }
    // Asked again because readMore can finish the folder during this slice.
    more = m_model->loading();
    if (more) {
        // Progress shows the rows in the list against the model's total.
        lblCount->setText(QStringLiteral("Reading records: %1 of %2")
                              .arg(m_model->rowCount())
                              .arg(m_model->total()));
        // Restarted only while more remains, so reading stops by itself.
        m_loadTimer->start();
        return;
    }
    // Empty for the root, and folderLoaded is emitted for the root too.
    lblCount->setText(CurrentFolder.isEmpty() ? QString() : recordsText(m_model->rowCount()));
    Q_EMIT folderLoaded();
}

void frmFolders::finishLoading()
{
    // Stops the queued slice so it cannot run between these steps. loadMore is called in steps of
    // 4096 until it returns false, and the final loadSlice shows the rows, sets the label, and
    // emits folderLoaded once the model reports that it is no longer loading.
    m_loadTimer->stop();
    while (m_model->loadMore(4096)) {
    }
    loadSlice();
}

QStringList frmFolders::selectedFiles() const
{
    // selectedRows comes in the order the rows were selected, and sorting by row gives list order;
    // column 0 yields one index per selected row.
    QModelIndexList rows = lstData->selectionModel()->selectedRows(0);
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QStringList files;
    for (const QModelIndex &i : rows)
        files << m_model->row(i.row()).fileName;
    return files;
}

void frmFolders::recordClicked()
{
    const QModelIndex current = lstData->selectionModel()->currentIndex();
    // With no current row, the preview is cleared.
    if (!current.isValid()) {
        txtMessage->clear();
        return;
    }
    SelectedRecordPath = m_model->pathOf(current.row());
    bool truncated = false;
    // At most kViewBytes are read; truncation does not matter for the preview.
    const QString text = Outbox::readRecordText(SelectedRecordPath, kViewBytes, &truncated);
    txtMessage->setPlainText(Outbox::readPreview(text));
}

void frmFolders::openRecord()
{
    const QModelIndex current = lstData->selectionModel()->currentIndex();
    if (!current.isValid())
        return;
    SelectedRecordPath = m_model->pathOf(current.row());
    bool truncated = false;
    QString error;
    const QString text =
        Outbox::readRecordText(SelectedRecordPath, kViewBytes, &truncated, &error);
    // A read error is reported, and the folder is listed again from disk.
    if (!error.isEmpty()) {
        ShowMessage(SelectedRecordPath + QStringLiteral(" could not be read: ") + error,
                    MsgStyle::Exclamation);
        listFolder();
        return;
    }
    // The viewer gets the truncation flag and the resend callback, and runs modally.
    frmOpen viewer(text, truncated, m_resend, this);
    viewer.exec();
}

void frmFolders::sortByColumn(int column)
{
    QHeaderView *header = lstData->header();
    if (column != Outbox::RecordListModel::DateColumn && column != Outbox::RecordListModel::ToColumn) {
        // The status column does not sort; the arrow stays where it was.
        if (m_model->sortColumn() >= 0)
            header->setSortIndicator(m_model->sortColumn(), m_model->sortOrder());
        // With no sort yet, meaning sortColumn is below 0, the arrow stays hidden.
        header->setSortIndicatorShown(m_model->sortColumn() >= 0);
        return;
    }
    Qt::SortOrder order = Qt::AscendingOrder;
    // A second click on the sorted column flips the order: Date ascending, then Date again gives
    // descending, then ascending. Any other sortable column, or the first click after listFolder
    // hid the arrow, starts ascending.
    if (column == m_model->sortColumn() && header->isSortIndicatorShown())
        order = m_model->sortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder
                                                           : Qt::AscendingOrder;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_model->sort(column, order);
    QApplication::restoreOverrideCursor();
    header->setSortIndicator(column, order);
    header->setSortIndicatorShown(true);
}

void frmFolders::copyOrMove(bool copy)
{
    const QStringList files = selectedFiles();
    // Nothing happens for the root or an empty selection.
    if (files.isEmpty() || CurrentFolder.isEmpty())
        return;
    frmMove chooser(m_pager, copy, this);
    chooser.exec();
    // Cancelling in frmMove clears the destination, and an empty destination also stops here.
    if (!chooser.DestinationChosen || chooser.DestinationFolder.isEmpty())
        return;
    const QString dest = chooser.DestinationFolder;
    // A move into the current folder is refused; a copy into it is allowed.
    if (!copy && dest == CurrentFolder) {
        ShowMessage(QStringLiteral("The records are already in \"%1\".").arg(dest),
                    MsgStyle::Information);
        return;
    }
    const QString verb = copy ? QStringLiteral("Copy") : QStringLiteral("Move");
    if (ShowMessage(QStringLiteral("%1 %2 from \"%3\" to \"%4\"?")
                        .arg(verb, recordsText(int(files.size())), CurrentFolder, dest),
                    MsgStyle::YesNoQuestion)
        != MsgResult::Yes)
        return;
    QStringList paths;
    for (const QString &f : files)
        paths << folderPath(CurrentFolder) + u'/' + f;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Outbox::OpResult r = copy ? Outbox::copyFiles(paths, folderPath(dest))
                                    : Outbox::moveFiles(paths, folderPath(dest));
    QApplication::restoreOverrideCursor();
    if (!r.ok())
        reportProblems(copy ? QStringLiteral("These records could not be copied:")
                            : QStringLiteral("These records could not be moved:"),
                       r.problemText());
    // Listed again whatever the outcome, so the view matches the disk.
    listFolder();
}

void frmFolders::deleteRecords()
{
    const QStringList files = selectedFiles();
    // Same guards as copyOrMove: no root, no empty selection.
    if (files.isEmpty() || CurrentFolder.isEmpty())
        return;
    if (ShowMessage(QStringLiteral("Move %1 from \"%2\" to the trash?")
                        .arg(recordsText(int(files.size())), CurrentFolder),
                    MsgStyle::YesNoQuestion)
        != MsgResult::Yes)
        return;
    QStringList paths;
    for (const QString &f : files)
        paths << folderPath(CurrentFolder) + u'/' + f;
    prepareTrash();
    const Outbox::OpResult r = Outbox::moveToTrash(paths);
    if (!r.ok())
        reportProblems(QStringLiteral("These records could not be deleted:"), r.problemText());
    listFolder();
}

void frmFolders::reportProblems(const QString &what, const QString &problems)
{
    ShowMessage(what + u'\n' + problems, MsgStyle::Exclamation);
}

void frmFolders::showListMenu(QWidget *view, const QPoint &pos)
{
    // No menu appears over an empty list, as for the root.
    if (m_model->rowCount() == 0)
        return;
    // The record actions are enabled only when there is a selection, which both views share.
    const bool any = !selectedFiles().isEmpty();
    for (QAction *a : {mnuOpen, mnuMoveTo, mnuCopyTo, mnuDeleteFile})
        a->setEnabled(any);
    auto *scroll = qobject_cast<QAbstractItemView *>(view);
    // pos is in viewport coordinates, so it is mapped from the viewport.
    mnuPopUp->popup(scroll->viewport()->mapToGlobal(pos));
}

// ------------------------------------------------------------ view, layout

bool frmFolders::detailsView() const
{
    return m_views->currentWidget() == lstData;
}

void frmFolders::setDetailsView(bool details)
{
    QWidget *view = details ? static_cast<QWidget *>(lstData) : static_cast<QWidget *>(lstList);
    // Focus moves to the new view only when the old one had it, so switching views does not pull
    // focus from the tree or the preview.
    const bool focused = m_views->currentWidget()->hasFocus();
    m_views->setCurrentWidget(view);
    if (focused)
        view->setFocus();
}

void frmFolders::toolIconClicked(int index)
{
    switch (index) {
    case 0: setDetailsView(false); break;
    case 1: setDetailsView(true); break;
    // Exit goes through the menu action, so it closes the dialog by the same accept path.
    case 2: mnuExit->trigger(); break;
    default: break;
    }
}

void frmFolders::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The band has 3 icons, matching the constructor.
    Toolbar::LayoutToolbar(m_band, 3);
}

bool frmFolders::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_band) {
        if (event->type() == QEvent::Resize)
            Toolbar::LayoutToolbar(m_band, 3);
        else if (event->type() == QEvent::MouseMove)
            Toolbar::RestoreIcon(m_band, false);
        // Band events are passed on, not consumed.
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (watched == tvwView && key == Qt::Key_Delete) { // a label editor takes its own keys
            deleteFolder();
            return true;
        }
        // Enter and Delete are consumed in both record views, so the views themselves do not act
        // on them.
        if (watched == lstData || watched == lstList) {
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                openRecord();
                return true;
            }
            if (key == Qt::Key_Delete) {
                deleteRecords();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
