// Start-up, shut-down, menus, the panels' places and the toolbar of frmMain.
// The window is laid out by hand on a fixed grid: the queue panel below the
// compose panel and the group panel to its right change the window's size by
// the fixed amounts the settings promise, so positions are computed, not
// left to a layout manager.
#include "app/frmmain.h"
#include "ui_frmmain.h"

#include "app/composepanel.h"
#include "app/frmsplash.h"
#include "ui/toolbar.h"
#include "diagnostics/debugpanes.h"
#include "platform/clock.h"
#include "platform/datalocation.h"
#include "queue/queueservice.h"
#include "store/datafiles.h"
#include "ui/externallink.h"
#include "ui/accessibility.h"
#include "ui/showmessage.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWhatsThis>

namespace {

QFrame *etchedLine(QWidget *parent, const char *name)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

// An SVG picture drawn for a label at the label's pixel ratio.
QPixmap picture(const QString &resource, const QLabel *label)
{
    const qreal dpr = label->devicePixelRatioF();
    return QIcon(resource).pixmap(label->size(), qMax<qreal>(1.0, dpr));
}

} // namespace

frmMain::frmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Tellaro"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/logo.svg")));
    m_state.folder.root = DataLocation::dataFolder();
    m_debugPanes = new DebugPanes(this);
    m_queue = new QueueService(m_state.queue, m_state.centres, m_state.directory, m_state.folder,
                               [] { return QDateTime::currentDateTime(); }, this);

    insertFileChooser = [](QWidget *owner, const QString &startFolder) {
        // Only existing, readable files; links are not followed.
        return QFileDialog::getOpenFileName(owner, QStringLiteral("Open Text File"), startFolder,
                                            QStringLiteral("Text Files (*.txt)"), nullptr,
                                            QFileDialog::DontResolveSymlinks);
    };

    buildWidgets();
    buildMenus();
    buildTimers();
    buildToolbar();

    // Each subsystem wires its own commands once every widget exists.
    setupCompose();
    setupLineCommands();
    setupQueueCommands();
    setupFailureNotices();
    setupRemote();
    setupDataCommands();
    setupOutbox();
    setupEditorCommands();
    Accessibility::describeFromHelp(this);

    Form_Load();
}

frmMain::~frmMain()
{
    // Closing the window moves the focus out of its fields, and a field
    // that loses the focus may still signal the lambdas and slots of this
    // window, which by then is only a QWidget.
    if (!m_unloaded)
        Form_Unload();
    destroyLine();
    // The compose panel works on the tables, which go before the window's
    // children would.
    delete m_compose;
    m_compose = nullptr;
    for (QObject *child : findChildren<QObject *>())
        child->disconnect(this);
}

// ---------------------------------------------------------------- building

void frmMain::buildWidgets()
{
    m_central = new QWidget(this);
    m_central->setObjectName(QStringLiteral("centralWidget"));
    setCentralWidget(m_central);
    QWidget *c = m_central;
    const int band = Toolbar::bandHeight();

    Services = new QComboBox(c);
    Services->setObjectName(QStringLiteral("Services"));
    Services->setToolTip(QStringLiteral("Service Centers"));
    Services->setAccessibleName(QStringLiteral("Service Center"));
    Services->setWhatsThis(QStringLiteral(
        "The service center that delivers the message. Its character limit is shown "
        "under the message."));

    m_compose = new ComposePanel(m_state, Services, c);
    m_compose->move(0, band);
    m_compose->setMouseTracking(true);
    m_compose->installEventFilter(this);
    connect(m_compose, &ComposePanel::statusChanged, this, &frmMain::showStatus);
    connect(m_compose, &ComposePanel::messageCounted, this,
            [this](int count, int limit) { mnuInsert->setEnabled(count != limit); });
    Names = m_compose->Names;
    Country = m_compose->Country;
    txtCountryCode = m_compose->txtCountryCode;
    txtAreaCode = m_compose->txtAreaCode;
    txtNumber = m_compose->txtNumber;
    txtMessage = m_compose->txtMessage;
    lblTextCounter = m_compose->lblTextCounter;
    lblTotal = m_compose->lblTotal;
    Picture1 = m_compose->Picture1;
    const int rowH = m_compose->rowHeight();
    const int capH = m_compose->captionHeight();
    const int baseWidth = m_compose->baseWidth();
    // Within the toolbar's band, whose height the icons fix.
    Services->setGeometry(0, 4, m_compose->scaled(170), qMin(rowH, band - 8));

    // Over the compose panel's top right corner, where it has no control.
    fraDirectory = new QGroupBox(QStringLiteral("Directory"), c);
    fraDirectory->setObjectName(QStringLiteral("fraDirectory"));
    fraDirectory->setGeometry(baseWidth - 10 - m_compose->scaled(108), band + 2,
                              m_compose->scaled(108), qMax(52, capH + ToolIcon::kSize + 8));
    fraDirectory->installEventFilter(this);
    fraDirectory->raise();

    linQueueSeparator = etchedLine(c, "linQueueSeparator");

    fraQueue = new QGroupBox(QStringLiteral("Message Queue"), c);
    fraQueue->setObjectName(QStringLiteral("fraQueue"));
    MessageQueue = new QListWidget(fraQueue);
    MessageQueue->setObjectName(QStringLiteral("MessageQueue"));
    MessageQueue->setFlow(QListView::TopToBottom);
    MessageQueue->setWrapping(true);
    MessageQueue->setResizeMode(QListView::Adjust);
    MessageQueue->setUniformItemSizes(true);
    MessageQueue->setAccessibleName(QStringLiteral("Message Queue"));
    txtMessageQueue = new QPlainTextEdit(fraQueue);
    txtMessageQueue->setObjectName(QStringLiteral("txtMessageQueue"));
    txtMessageQueue->setReadOnly(true);
    txtMessageQueue->setAccessibleName(QStringLiteral("Queued message text"));

    fraGroup = new QGroupBox(QStringLiteral("Groups"), c);
    fraGroup->setObjectName(QStringLiteral("fraGroup"));
    fraGroup->installEventFilter(this);
    cmbGroupName = new QComboBox(fraGroup);
    cmbGroupName->setObjectName(QStringLiteral("cmbGroupName"));
    // Shown whenever no group is chosen, as "Names" is for the names box.
    cmbGroupName->setPlaceholderText(QStringLiteral("Group Names"));
    cmbGroupName->installEventFilter(this);
    lstGroup = new QListWidget(fraGroup);
    lstGroup->setObjectName(QStringLiteral("lstGroup"));

    linStatusTop = etchedLine(c, "linStatusTop");
    imgSbar = new QLabel(c);
    imgSbar->setObjectName(QStringLiteral("imgSbar"));
    imgSbar->setFixedSize(16, 16);
    txtInfo = new QLineEdit(c);
    txtInfo->setObjectName(QStringLiteral("txtInfo"));
    txtInfo->setReadOnly(true);
    // Tab reaches the status line too, so a screen-reader user can read
    // what the program is doing; it comes last in the reading order.
    txtInfo->setFocusPolicy(Qt::StrongFocus);
    txtInfo->setAccessibleName(QStringLiteral("Status"));

    lblEvent = new QLabel(c);
    lblEvent->setObjectName(QStringLiteral("lblEvent"));
    // The call session starts at the idle state.
    lblEvent->setText(QStringLiteral("1"));
    lblEvent->hide();

    m_baseWidth = baseWidth;
    m_baseHeight = m_compose->geometry().bottom() + 1 + 4 + 2 + 4 + rowH + 6;

    // What's This texts for the controls outside the compose panel.
    txtInfo->setWhatsThis(QStringLiteral("The status line: what Tellaro is doing now."));
    MessageQueue->setWhatsThis(QStringLiteral(
        "Messages waiting to be sent. Right-click (or press Shift+F10) for Remove, Edit and Clear."));
    fraGroup->setWhatsThis(QStringLiteral(
        "Groups of directory names: one message can be queued for every member."));
    // A screen reader reads the description, not the What's This text.
    for (QWidget *w : {static_cast<QWidget *>(Services), static_cast<QWidget *>(txtInfo),
                       static_cast<QWidget *>(MessageQueue)})
        w->setAccessibleDescription(w->whatsThis());
}

void frmMain::buildMenus()
{
    // The menu bar, its commands and the group commands behind toolbar
    // icons 10 to 13 are a static form; "&Stop" is a command on the menu
    // bar itself.
    Ui::frmMain ui;
    ui.setupUi(this);
    mnuQueue = ui.mnuQueue; mnuSend = ui.mnuSend; mnuSendSingle = ui.mnuSendSingle;
    mnuInsert = ui.mnuInsert; mnuNew = ui.mnuNew; mnuEditPhone = ui.mnuEditPhone;
    mnuDelete = ui.mnuDelete; mnuExport = ui.mnuExport; mnuBackup = ui.mnuBackup;
    mnuRestore = ui.mnuRestore; mnuExit = ui.mnuExit; mnuLog = ui.mnuLog;
    mnuViewQueue = ui.mnuViewQueue; mnuGroup = ui.mnuGroup; mnuNewSMSC = ui.mnuNewSMSC;
    mnuEditSMSC = ui.mnuEditSMSC; mnuDeleteSMSC = ui.mnuDeleteSMSC;
    mnuModemProperties = ui.mnuModemProperties; mnuDialLocation = ui.mnuDialLocation;
    mnuAddModem = ui.mnuAddModem; mnuRetries = ui.mnuRetries; mnuTimeOut = ui.mnuTimeOut;
    mnuHangUp = ui.mnuHangUp; mnuContents = ui.mnuContents; mnuSearch = ui.mnuSearch;
    mnuWhatsThis = ui.mnuWhatsThis; mnuSupportEmail = ui.mnuSupportEmail;
    mnuSupportInternet = ui.mnuSupportInternet; mnuReadme = ui.mnuReadme; mnuAbout = ui.mnuAbout;
    mnuShow = ui.mnuShow; mnuDisable = ui.mnuDisable; actAddToGroup = ui.actAddToGroup;
    actUseGroup = ui.actUseGroup; actAddGroup = ui.actAddGroup; actDeleteGroup = ui.actDeleteGroup;
    mnuTelephoneDir = ui.mnuTelephoneDir; mnuData = ui.mnuData; mnuDebug = ui.mnuDebug;
    mnuHelpMenu = ui.mnuHelp;
    // The separator after mnuInsert hides with it while a directory entry
    // is being edited.
    const QList<QAction *> fileActions = ui.mnuFile->actions();
    mnuSeparator11 = fileActions.at(fileActions.indexOf(mnuInsert) + 1);
    mnuSeparator11->setObjectName(QStringLiteral("mnuSeparator11"));
    mnuDebug->menuAction()->setVisible(false);

    connect(mnuInsert, &QAction::triggered, this, &frmMain::insertTextFile);
    connect(mnuExit, &QAction::triggered, this, &QWidget::close);
    setupHelpCommands();

    // Pop-up menus: the queue list and the group members.
    auto action = [](QMenu *menu, const char *name, const QString &text) {
        auto *a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    mnuPopUp = new QMenu(this);
    mnuPopUp->setObjectName(QStringLiteral("mnuPopUp"));
    mnuRemove = action(mnuPopUp, "mnuRemove", QStringLiteral("Remove"));
    mnuEdit = action(mnuPopUp, "mnuEdit", QStringLiteral("Edit"));
    mnuPopUp->addSeparator()->setObjectName(QStringLiteral("mnuPopUpSeparator"));
    mnuClear = action(mnuPopUp, "mnuClear", QStringLiteral("Clear"));

    mnuPopUp2 = new QMenu(this);
    mnuPopUp2->setObjectName(QStringLiteral("mnuPopUp2"));
    mnuRemoveName = action(mnuPopUp2, "mnuRemoveName", QStringLiteral("Remove"));
    mnuRemoveName->setEnabled(false);
}

void frmMain::buildTimers()
{
    auto timer = [this](const char *name, int designMs, bool enabled) {
        auto *t = new QTimer(this);
        t->setObjectName(QLatin1String(name));
        Clock::setInterval(t, designMs);
        if (enabled)
            t->start();
        return t;
    };
    timAnimate = timer("timAnimate", 1000, true);
    timCheckSingleMessageSent = timer("timCheckSingleMessageSent", 4000, true);
    tmrCommandLine = timer("tmrCommandLine", 5000, false);
    tmrCommandCompleted = timer("tmrCommandCompleted", 500, false);
    connect(timAnimate, &QTimer::timeout, this, &frmMain::animate);
}

// ---------------------------------------------------------------- Load

void frmMain::Form_Load()
{
    Toolbar::LayoutToolbar(m_central, 7, Services);
    m_state.settings = AppSettings::load();

    InitializeTapi();

    const FileResult centres = DataFiles::loadServiceCentres(m_state.folder.smsc(), &m_state.centres);
    if (!centres.ok())
        showStatus(centres.message);

    m_state.queue.resetSendList();
    m_queue->clear();

    QString countryCode;
    if (GetLocationCodes(&countryCode))
        txtCountryCode->setText(countryCode.replace(QChar(0), QChar(u' ')).trimmed());

    m_compose->fillCentres();

    mnuDebug->menuAction()->setVisible(m_state.settings.debugMode);

    const QString &defaultCentre = m_state.settings.defaultCentre;
    if (Services->count() > 0) {
        for (int i = 0; i < Services->count(); ++i)
            if (Services->itemText(i) == defaultCentre)
                Services->setCurrentIndex(i);
        if (Services->currentIndex() < 0)
            Services->setCurrentIndex(0);
    }

    // The stored position is in twips; a value that is not a number keeps
    // the default position.
    double left = m_state.settings.mainTwips.x();
    double top = m_state.settings.mainTwips.y();
    // A position stored on a screen that is no longer attached would open
    // the window where nobody can see it: use the default one instead.
    const QRect titleArea(twipsToPixelsX(left), twipsToPixelsY(top), 200, 30);
    bool onScreen = false;
    for (const QScreen *s : QGuiApplication::screens())
        onScreen = onScreen || s->availableVirtualGeometry().intersects(titleArea);
    if (!onScreen) {
        left = 1000;
        top = 1000;
    }
    m_loadedTwips = QPointF(left, top);
    m_loadedPos = QPoint(twipsToPixelsX(left), twipsToPixelsY(top));
    move(m_loadedPos);

    for (const QString &dir : {m_state.folder.pager(), m_state.folder.outbox(), m_state.folder.dataDir()})
        if (!QFileInfo(dir).isDir())
            QDir().mkpath(dir);

    applyPanels(m_state.settings.queueView, m_state.settings.groupView);

    const FileResult dir = DataFiles::loadDirectory(m_state.folder.phones(), &m_state.directory);
    if (!dir.ok())
        showStatus(dir.message);
    {
        const QSignalBlocker block(Names);
        QStringList names;
        names.reserve(m_state.directory.size());
        for (const DirectoryEntry &e : m_state.directory)
            names << e.Name;
        Names->addItems(names);
        Names->setCurrentIndex(-1);
        Names->setEditText(QString());
    }
    const FileResult groups = DataFiles::loadNames(m_state.folder.groups(), &m_state.groupNames);
    if (!groups.ok())
        showStatus(groups.message);
    {
        QStringList names;
        names.reserve(m_state.groupNames.size());
        for (const NameRecord &g : m_state.groupNames)
            names << g.Name;
        // No group is chosen at start: the box shows "Groups Available".
        const QSignalBlocker block(cmbGroupName);
        cmbGroupName->addItems(names);
        cmbGroupName->setCurrentIndex(-1);
    }

    if (m_queue->hasSavedQueue()) {
        const FileResult q = m_queue->loadSavedQueue();
        const int n = m_queue->count();
        showStatus(QueueTable::countText(n));
        if (n > 0)
            MessageQueue->setCurrentRow(0);
        if (!q.ok())
            showStatus(q.message);
    }
    // From here on no queued message lives only in memory.
    m_queue->keepUnsentOnDisk();

    Picture1->setPixmap(picture(QStringLiteral(":/icons/pager_idle.svg"), Picture1));
    imgSbar->setPixmap(picture(QStringLiteral(":/icons/pager_idle.svg"), imgSbar));
    // The command line is examined once Load is over, by startAsProgram.
}

// ---------------------------------------------------------------- Unload

void frmMain::closeEvent(QCloseEvent *event)
{
    if (!m_unloaded) {
        Form_QueryUnload();
        Form_Unload();
    }
    event->accept();
}

void frmMain::Form_QueryUnload()
{
    // "Saving Message Queue ..." with a progress bar; never cancels closing.
    SaveQueue(true);
}

void frmMain::Form_Unload()
{
    m_unloaded = true;
    m_compose->stopFollowingFocus();
    if (!isMinimized()) {
        const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
        const double dpiX = s ? s->logicalDotsPerInchX() : 96.0;
        const double dpiY = s ? s->logicalDotsPerInchY() : 96.0;
        // A window that was not moved keeps its stored twips exactly, so the
        // rounding to whole pixels does not creep the position run by run.
        const bool moved = pos() != m_loadedPos;
        m_state.settings.setMainPosition(moved ? qRound(x() * 1440.0 / dpiX) : m_loadedTwips.x(),
                                         moved ? qRound(y() * 1440.0 / dpiY) : m_loadedTwips.y());
    }
    timAnimate->stop();
    shutdownLine();
    unloadDebugWindow();
}

// ----------------------------------------------------------- status line

void frmMain::showStatus(const QString &text)
{
    txtInfo->setText(text);
    txtInfo->setCursorPosition(0);
}

QString frmMain::statusText() const
{
    return txtInfo->text();
}

// -------------------------------------------------------------- animation

void frmMain::animate()
{
    if (CallUp) {
        Picture1->move(twipsToPixelsX(150), twipsToPixelsY(30));
        Picture1->setPixmap(picture(QStringLiteral(":/icons/pager_call%1.svg").arg(m_animFrame), Picture1));
        m_animFrame = (m_animFrame + 1) % 4;
    } else {
        Picture1->move(twipsToPixelsX(30), 0);
        Picture1->setPixmap(picture(QStringLiteral(":/icons/pager_idle.svg"), Picture1));
    }
    Picture1->setProperty("frame", CallUp ? (m_animFrame + 3) % 4 : -1);
}

// ---------------------------------------------------------- compose panel

void frmMain::UsePhoneEntry()
{
    m_compose->usePhoneEntry();
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress && watched == cmbGroupName) {
        // Typing into the group list is refused; navigation keys still move.
        const QString text = static_cast<QKeyEvent *>(event)->text();
        return !text.isEmpty() && text.at(0).isPrint();
    }
    if (type == QEvent::MouseMove
        && (watched == m_central || watched == m_compose || watched == fraDirectory || watched == fraGroup))
        Toolbar::RestoreIcon(m_central, false);
    return QMainWindow::eventFilter(watched, event);
}
