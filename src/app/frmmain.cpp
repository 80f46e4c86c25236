// Start-up, shut-down, menus, the compose panel and the toolbar of frmMain.
// The window is laid out by hand on a fixed grid: the queue panel below the
// compose panel and the group panel to its right change the window's size by
// the fixed amounts the settings promise, so positions are computed, not
// left to a layout manager.
#include "app/frmmain.h"

#include "app/frmsplash.h"
#include "app/helpwindow.h"
#include "ui/toolbar.h"
#include "diagnostics/debugpanes.h"
#include "platform/clock.h"
#include "platform/datalocation.h"
#include "queue/queueservice.h"
#include "store/ansi.h"
#include "store/countries.h"
#include "store/datafiles.h"
#include "ui/externallink.h"
#include "ui/showmessage.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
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
#include <QTextBlock>
#include <QTimer>
#include <QUrl>
#include <QWhatsThis>

namespace {

// The designed client area without panels, in logical pixels.
constexpr int kBaseWidth = 480;
constexpr int kMargin = 10;
constexpr int kRowH = 24;
constexpr int kCaptionH = 16;
// The geometry was drawn for a 9-point desktop font. A larger font (12
// points is common) scales the compose panel's positions and sizes with it,
// so captions neither overlap nor clip; at 9 points or less it is exactly
// as designed. The panels' fixed twips and the toolbar icons do not scale.
constexpr double kDesignedPoints = 9.0;


QLabel *caption(const QString &text, QWidget *parent, int x, int y)
{
    auto *l = new QLabel(text, parent);
    l->move(x, y);
    l->adjustSize();
    return l;
}

QFrame *etchedLine(QWidget *parent, const char *name)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

// Windows-1252 bytes in, one character per byte out, as a text file is read.
bool isPrintable(char byte)
{
    return static_cast<unsigned char>(byte) > 31;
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
    m_fontScale = qMax(1.0, QFontInfo(font()).pointSizeF() / kDesignedPoints);
    auto px = [this](int designed) { return qRound(designed * m_fontScale); };
    const QFontMetrics fm(font());
    // A row holds a line edit or combo box with its frame around the text.
    m_rowH = qMax(px(kRowH), fm.height() + 10);
    const int rowH = m_rowH;
    const int capH = qMax(px(kCaptionH), fm.height() + 1);
    const int baseWidth = px(kBaseWidth);

    Services = new QComboBox(c);
    Services->setObjectName(QStringLiteral("Services"));
    // Within the toolbar's band, whose height the icons fix.
    Services->setGeometry(0, 4, px(170), qMin(rowH, band - 8));
    Services->setToolTip(QStringLiteral("Service Centers"));
    Services->installEventFilter(this);

    int y = band + 6;
    caption(QStringLiteral("Name"), c, kMargin, y);
    caption(QStringLiteral("Country"), c, px(218), y);
    y += capH;
    Names = new QComboBox(c);
    Names->setObjectName(QStringLiteral("Names"));
    Names->setEditable(true);
    Names->setInsertPolicy(QComboBox::NoInsert);
    Names->setCompleter(nullptr); // completion is ours, as designed below
    Names->setGeometry(kMargin, y, px(200), rowH);
    Names->lineEdit()->setPlaceholderText(QStringLiteral("Names"));
    Names->lineEdit()->installEventFilter(this);
    Names->installEventFilter(this);
    connect(Names->lineEdit(), &QLineEdit::textEdited, this, &frmMain::namesAutoComplete);
    connect(Names, &QComboBox::activated, this, [this] {
        UsePhoneEntry();
        txtMessage->setFocus();
    });

    Country = new QComboBox(c);
    Country->setObjectName(QStringLiteral("Country"));
    Country->setGeometry(px(218), y, px(140), rowH);
    Country->addItems(countryNames());
    Country->setCurrentIndex(-1);
    Country->installEventFilter(this);
    connect(Country, &QComboBox::activated, this, [this](int index) {
        txtCountryCode->setText(LookupCountryCode(Country->itemText(index)));
        txtAreaCode->setFocus();
    });

    fraDirectory = new QGroupBox(QStringLiteral("Directory"), c);
    fraDirectory->setObjectName(QStringLiteral("fraDirectory"));
    fraDirectory->setGeometry(baseWidth - kMargin - px(108), band + 2, px(108),
                             qMax(52, capH + ToolIcon::kSize + 8));
    fraDirectory->installEventFilter(this);

    y += rowH + px(6);
    caption(QStringLiteral("Country code"), c, kMargin, y);
    caption(QStringLiteral("Area code"), c, px(104), y);
    caption(QStringLiteral("Number"), c, px(198), y);
    y += capH;
    auto numberField = [&](const char *name, int x, int w) {
        auto *e = new QLineEdit(c);
        e->setObjectName(QLatin1String(name));
        e->setGeometry(x, y, w, rowH);
        e->installEventFilter(this);
        return e;
    };
    txtCountryCode = numberField("txtCountryCode", kMargin, px(86));
    txtAreaCode = numberField("txtAreaCode", px(104), px(86));
    txtNumber = numberField("txtNumber", px(198), px(160));

    y += rowH + px(8);
    caption(QStringLiteral("Message"), c, kMargin, y);
    y += capH;
    txtMessage = new QPlainTextEdit(c);
    txtMessage->setObjectName(QStringLiteral("txtMessage"));
    txtMessage->setGeometry(kMargin, y, baseWidth - 2 * kMargin, px(64));
    txtMessage->setTabChangesFocus(true);
    txtMessage->installEventFilter(this);
    connect(txtMessage, &QPlainTextEdit::textChanged, this, &frmMain::messageChanged);
    y += px(64) + 2;

    fraLogo = new QFrame(c);
    fraLogo->setObjectName(QStringLiteral("fraLogo"));
    fraLogo->setGeometry(kMargin, y, px(260), qMax(34, capH * 2));
    fraLogo->installEventFilter(this);
    Picture1 = new QLabel(fraLogo);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setFixedSize(40, 28);
    Picture1->move(twipsToPixelsX(30), 0);
    auto *brand = new QLabel(QStringLiteral("Tellaro"), fraLogo);
    QFont bf = brand->font();
    bf.setBold(true);
    bf.setPointSizeF(bf.pointSizeF() * 1.3);
    brand->setFont(bf);
    brand->setStyleSheet(QStringLiteral("color: palette(dark);"));
    brand->move(60, 4);
    brand->adjustSize();

    lblTextCounter = new QLabel(QStringLiteral("0"), c);
    lblTextCounter->setObjectName(QStringLiteral("lblTextCounter"));
    lblTextCounter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblTextCounter->setGeometry(baseWidth - kMargin - px(100), y + 2, px(56), capH + 2);
    lblTotal = new QLabel(QStringLiteral("/0"), c);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    lblTotal->setGeometry(baseWidth - kMargin - px(44), y + 2, px(44), capH + 2);

    linQueueSeparator = etchedLine(c, "linQueueSeparator");

    fraQueue = new QGroupBox(QStringLiteral("Message Queue"), c);
    fraQueue->setObjectName(QStringLiteral("fraQueue"));
    MessageQueue = new QListWidget(fraQueue);
    MessageQueue->setObjectName(QStringLiteral("MessageQueue"));
    MessageQueue->setFlow(QListView::TopToBottom);
    MessageQueue->setWrapping(true);
    MessageQueue->setResizeMode(QListView::Adjust);
    MessageQueue->setUniformItemSizes(true);
    txtMessageQueue = new QPlainTextEdit(fraQueue);
    txtMessageQueue->setObjectName(QStringLiteral("txtMessageQueue"));
    txtMessageQueue->setReadOnly(true);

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
    txtInfo->setFocusPolicy(Qt::ClickFocus);

    lblEvent = new QLabel(c);
    lblEvent->setObjectName(QStringLiteral("lblEvent"));
    // The call session starts at the idle state.
    lblEvent->setText(QStringLiteral("1"));
    lblEvent->hide();

    m_baseWidth = baseWidth;
    m_baseHeight = fraLogo->geometry().bottom() + 1 + 4 + 2 + 4 + rowH + 6;

    // What's This texts for the main controls.
    Names->setWhatsThis(QStringLiteral(
        "Choose a name from the telephone directory, or start typing one: the rest of "
        "the name is completed for you. Choosing a name fills in the number and the "
        "service center."));
    Country->setWhatsThis(QStringLiteral(
        "Choose the recipient's country to fill in its dialling code."));
    txtCountryCode->setWhatsThis(QStringLiteral("The recipient's country code (digits only)."));
    txtAreaCode->setWhatsThis(QStringLiteral("The recipient's area code (digits only)."));
    txtNumber->setWhatsThis(QStringLiteral("The recipient's pager or telephone number (digits only)."));
    Services->setWhatsThis(QStringLiteral(
        "The service center that delivers the message. Its character limit is shown "
        "under the message."));
    txtMessage->setWhatsThis(QStringLiteral(
        "Type the message here. The counter below shows how many characters are used "
        "and how many the service center allows."));
    txtInfo->setWhatsThis(QStringLiteral("The status line: what Tellaro is doing now."));
    MessageQueue->setWhatsThis(QStringLiteral(
        "Messages waiting to be sent. Right-click for Remove, Edit and Clear."));
    fraGroup->setWhatsThis(QStringLiteral(
        "Groups of directory names: one message can be queued for every member."));
}

void frmMain::buildMenus()
{
    auto action = [this](QMenu *menu, const char *name, const QString &text) {
        auto *a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    auto later = [](QAction *a) {
        a->setEnabled(false);
        return a;
    };

    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    mnuQueue = action(file, "mnuQueue", QStringLiteral("&Queue Current Message"));
    mnuSend = action(file, "mnuSend", QStringLiteral("Send &All Messages"));
    mnuSendSingle = action(file, "mnuSendSingle", QStringLiteral("Send &Single Message"));
    file->addSeparator();
    mnuInsert = action(file, "mnuInsert", QStringLiteral("&Insert Text File"));
    connect(mnuInsert, &QAction::triggered, this, &frmMain::insertTextFile);
    mnuSeparator11 = file->addSeparator();
    mnuSeparator11->setObjectName(QStringLiteral("mnuSeparator11"));
    mnuTelephoneDir = file->addMenu(QStringLiteral("Telephone &Directory"));
    mnuTelephoneDir->setObjectName(QStringLiteral("mnuTelephoneDir"));
    mnuNew = later(action(mnuTelephoneDir, "mnuNew", QStringLiteral("&New")));
    mnuEditPhone = later(action(mnuTelephoneDir, "mnuEditPhone", QStringLiteral("&Edit")));
    mnuDelete = later(action(mnuTelephoneDir, "mnuDelete", QStringLiteral("&Delete")));
    mnuExport = later(action(file, "mnuExport", QStringLiteral("Import and E&xport")));
    mnuData = file->addMenu(QStringLiteral("Da&ta"));
    mnuData->setObjectName(QStringLiteral("mnuData"));
    mnuBackup = later(action(mnuData, "mnuBackup", QStringLiteral("&Backup")));
    mnuRestore = later(action(mnuData, "mnuRestore", QStringLiteral("&Restore")));
    file->addSeparator();
    mnuExit = action(file, "mnuExit", QStringLiteral("E&xit"));
    connect(mnuExit, &QAction::triggered, this, &QWidget::close);

    QMenu *view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("mnuView"));
    mnuLog = later(action(view, "mnuLog", QStringLiteral("&Sent Messages")));
    mnuViewQueue = action(view, "mnuViewQueue", QStringLiteral("Message &Queue"));
    mnuViewQueue->setCheckable(true);
    mnuGroup = later(action(view, "mnuGroup", QStringLiteral("&Group Directory")));
    mnuGroup->setCheckable(true);

    QMenu *settings = menuBar()->addMenu(QStringLiteral("Settin&gs"));
    settings->setObjectName(QStringLiteral("mnuSettings"));
    QMenu *centres = settings->addMenu(QStringLiteral("Service &Centers"));
    centres->setObjectName(QStringLiteral("mnuSMSC"));
    mnuNewSMSC = later(action(centres, "mnuNewSMSC", QStringLiteral("&New")));
    mnuEditSMSC = later(action(centres, "mnuEditSMSC", QStringLiteral("&Edit")));
    mnuDeleteSMSC = later(action(centres, "mnuDeleteSMSC", QStringLiteral("&Delete")));
    QMenu *props = settings->addMenu(QStringLiteral("&Properties"));
    props->setObjectName(QStringLiteral("mnuProperties"));
    mnuModemProperties = action(props, "mnuModemProperties", QStringLiteral("&Modems"));
    mnuDialLocation = action(props, "mnuDialLocation", QStringLiteral("&Dialing"));
    mnuAddModem = action(props, "mnuAddModem", QStringLiteral("&Add New Modem"));
    settings->addSeparator();
    mnuRetries = action(settings, "mnuRetries", QStringLiteral("Dial &Attempts"));
    mnuTimeOut = action(settings, "mnuTimeOut", QStringLiteral("Server &Timeout"));

    // "&Stop" is a command on the menu bar itself.
    mnuHangUp = menuBar()->addAction(QStringLiteral("&Stop"));
    mnuHangUp->setObjectName(QStringLiteral("mnuHangUp"));

    mnuHelpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelpMenu->setObjectName(QStringLiteral("mnuHelp"));
    QMenu *help = mnuHelpMenu;
    mnuContents = action(help, "mnuContents", QStringLiteral("&Contents"));
    mnuContents->setShortcut(QKeySequence::HelpContents);
    connect(mnuContents, &QAction::triggered, this, [this] { showHelp(false); });
    mnuSearch = action(help, "mnuSearch", QStringLiteral("&Search For Help On..."));
    connect(mnuSearch, &QAction::triggered, this, [this] { showHelp(true); });
    mnuWhatsThis = action(help, "mnuWhatsThis", QStringLiteral("&What's This?"));
    mnuWhatsThis->setShortcut(QKeySequence::WhatsThis);
    connect(mnuWhatsThis, &QAction::triggered, this, [] { QWhatsThis::enterWhatsThisMode(); });
    help->addSeparator();
    mnuSupportEmail = action(help, "mnuSupportEmail", QStringLiteral("Support by &E-mail"));
    connect(mnuSupportEmail, &QAction::triggered, this,
            [] { ExternalLink::open(QUrl(QString::fromLatin1(ExternalLink::kSupportMail))); });
    mnuSupportInternet = action(help, "mnuSupportInternet", QStringLiteral("Support on the &Internet"));
    connect(mnuSupportInternet, &QAction::triggered, this,
            [] { ExternalLink::open(QUrl(QString::fromLatin1(ExternalLink::kSupportWeb))); });
    help->addSeparator();
    mnuReadme = action(help, "mnuReadme", QStringLiteral("Read&me"));
    connect(mnuReadme, &QAction::triggered, this, &frmMain::showReadme);
    mnuAbout = action(help, "mnuAbout", QStringLiteral("Abo&ut"));
    connect(mnuAbout, &QAction::triggered, this, [this] {
        frmSplash about(this);
        about.exec();
    });

    mnuDebug = menuBar()->addMenu(QStringLiteral("Debug"));
    mnuDebug->setObjectName(QStringLiteral("mnuDebug"));
    mnuShow = action(mnuDebug, "mnuShow", QStringLiteral("Show"));
    mnuDisable = later(action(mnuDebug, "mnuDisable", QStringLiteral("Disable")));
    mnuDebug->menuAction()->setVisible(false);

    // Pop-up menus: the queue list and the group members.
    mnuPopUp = new QMenu(this);
    mnuPopUp->setObjectName(QStringLiteral("mnuPopUp"));
    mnuRemove = action(mnuPopUp, "mnuRemove", QStringLiteral("Remove"));
    mnuEdit = action(mnuPopUp, "mnuEdit", QStringLiteral("Edit"));
    mnuPopUp->addSeparator()->setObjectName(QStringLiteral("mnuPopUpSeparator"));
    mnuClear = action(mnuPopUp, "mnuClear", QStringLiteral("Clear"));

    mnuPopUp2 = new QMenu(this);
    mnuPopUp2->setObjectName(QStringLiteral("mnuPopUp2"));
    mnuRemoveName = later(action(mnuPopUp2, "mnuRemoveName", QStringLiteral("Remove")));

    // Group commands behind toolbar icons 10 to 13.
    auto groupAction = [this](const char *name, const QString &text) {
        auto *a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        a->setEnabled(false);
        return a;
    };
    actAddToGroup = groupAction("actAddToGroup", QStringLiteral("Add To Group List"));
    actUseGroup = groupAction("actUseGroup", QStringLiteral("Use This Group List"));
    actAddGroup = groupAction("actAddGroup", QStringLiteral("Add New Group"));
    actDeleteGroup = groupAction("actDeleteGroup", QStringLiteral("Delete Current Group"));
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

void frmMain::buildToolbar()
{
    struct IconDef {
        const char *svg;
        const char *tip;
        const char *tag;
    };
    static const IconDef defs[14] = {
        {"send", "Send Messages", ""},
        {"queue", "Queue Message", ""},
        {"stop", "Stop", ">"},
        {"sent", "Sent Messages", ">"},
        {"help", "Help", ""},
        {"whatsthis", "What's This", ">"},
        {"exit", "Exit", ""},
        {"addentry", "Add New Entry", ""},
        {"editentry", "Edit Current Entry", ""},
        {"deleteentry", "Delete Current Entry", ""},
        {"addtogroup", "Add To Group List", ""},
        {"usegroup", "Use This Group List", ""},
        {"addgroup", "Add New Group", ""},
        {"deletegroup", "Delete Current Group", ""},
    };
    for (int i = 0; i < 14; ++i) {
        QWidget *owner = i < 7 ? m_central : i < 10 ? static_cast<QWidget *>(fraDirectory)
                                                    : static_cast<QWidget *>(fraGroup);
        auto *icon = new ToolIcon(i, QStringLiteral(":/icons/%1.svg").arg(QLatin1String(defs[i].svg)),
                                  QLatin1String(defs[i].tip), owner);
        icon->Tag = QLatin1String(defs[i].tag);
        if (i >= 7 && i < 10)
            // Below the frame's title, which grows with the font (17 as designed).
            icon->move(6 + (i - 7) * (ToolIcon::kSize + 3), fraDirectory->height() - ToolIcon::kSize - 5);
        connect(icon, &ToolIcon::clicked, this, &frmMain::toolIconClicked);
        picToolIcons << icon;
    }
    // The stop icon shows its drawn disabled picture while there is nothing
    // to stop.
    picToolIcons[2]->setObjectName(QStringLiteral("picToolIcons_2"));
    picToolIcons[2]->setDisabledPicture(QStringLiteral(":/icons/stop_disabled.svg"));
    picToolIcons[0]->followAction(mnuSend);
    picToolIcons[1]->followAction(mnuQueue);
    picToolIcons[2]->followAction(mnuHangUp);
    // Icon 3 stays usable whatever mnuLog's state: it also opens debug mode.
    picToolIcons[7]->followAction(mnuNew);
    picToolIcons[8]->followAction(mnuEditPhone);
    picToolIcons[9]->followAction(mnuDelete);
    picToolIcons[10]->followAction(actAddToGroup);
    picToolIcons[11]->followAction(actUseGroup);
    picToolIcons[12]->followAction(actAddGroup);
    picToolIcons[13]->followAction(actDeleteGroup);
    for (QWidget *w : {static_cast<QWidget *>(m_central)})
        w->setMouseTracking(true);
    m_central->installEventFilter(this);

    // Tab order follows the compose panel from the recipient to the message.
    QWidget *order[] = {Names, Country, txtCountryCode, txtAreaCode, txtNumber, txtMessage, Services};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    Names->setFocus();
}

// --------------------------------------------------------------- geometry

int frmMain::twipsToPixelsX(double twips) const
{
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    const double dpi = s ? s->logicalDotsPerInchX() : 96.0;
    return qRound(twips * dpi / 1440.0);
}

int frmMain::twipsToPixelsY(double twips) const
{
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    const double dpi = s ? s->logicalDotsPerInchY() : 96.0;
    return qRound(twips * dpi / 1440.0);
}

void frmMain::setQueuePanelVisible(bool visible)
{
    applyPanels(visible, m_groupView);
}

void frmMain::setGroupPanelVisible(bool visible)
{
    applyPanels(m_queueView, visible);
}

// Places the panels and the status bar and sizes the window: the queue panel
// adds 1770 twips below the logo frame, the group panel 3190 twips to the
// right of the compose panel.
void frmMain::applyPanels(bool queueView, bool groupView)
{
    m_queueView = queueView;
    m_groupView = groupView;
    mnuViewQueue->setChecked(queueView);
    mnuGroup->setChecked(groupView);
    const int extraH = m_queueView ? twipsToPixelsY(1770) : 0;
    const int extraW = m_groupView ? twipsToPixelsX(3190) : 0;
    const int width = m_baseWidth + extraW;
    const int height = m_baseHeight + extraH;
    const int logoBottom = fraLogo->geometry().bottom() + 1;
    const int band = Toolbar::bandHeight();

    linQueueSeparator->setGeometry(0, logoBottom + 1, width, 2);
    linQueueSeparator->show();

    if (m_groupView) {
        fraGroup->setGeometry(m_baseWidth - 4, band + 2, extraW - 2, logoBottom - band - 2);
        const int gw = fraGroup->width();
        const int gh = fraGroup->height();
        cmbGroupName->setGeometry(8, 20, gw - 16, m_rowH);
        lstGroup->setGeometry(8, 20 + m_rowH + 4, gw - 16, gh - 20 - m_rowH - 4 - ToolIcon::kSize - 10);
        for (int i = 10; i < 14; ++i)
            picToolIcons[i]->move(8 + (i - 10) * (ToolIcon::kSize + 4), gh - ToolIcon::kSize - 5);
        fraGroup->show();
    } else {
        fraGroup->hide();
    }

    int statusTop = logoBottom + 4;
    const int qTop = logoBottom + 4;
    const int qRight = m_groupView ? fraGroup->geometry().right() + 1 : width - 4;
    fraQueue->setGeometry(4, qTop, qRight - 4, twipsToPixelsY(1770) - 4);
    // The lists are 300 twips narrower than the window's inner width.
    const int listW = width - twipsToPixelsX(300);
    const int inner = fraQueue->height() - 18 - 6;
    MessageQueue->setGeometry(twipsToPixelsX(150) - 4, 18, listW, inner * 3 / 5);
    txtMessageQueue->setGeometry(twipsToPixelsX(150) - 4, 18 + inner * 3 / 5 + 3, listW,
                                 inner - inner * 3 / 5 - 3);
    if (m_queueView) {
        fraQueue->show();
        MessageQueue->show();
        statusTop += extraH;
    } else {
        fraQueue->hide();
        MessageQueue->hide();
    }

    // MessageQueue shows 3 columns with the group panel, 2 without.
    const int columns = m_groupView ? 3 : 2;
    MessageQueue->setProperty("Columns", columns);
    const int colW = qMax(40, (MessageQueue->width() - 4) / columns);
    MessageQueue->setGridSize(QSize(colW, MessageQueue->fontMetrics().height() + 2));

    linStatusTop->setGeometry(0, statusTop, width, 2);
    imgSbar->move(6, statusTop + 4 + (m_rowH - 16) / 2);
    txtInfo->setGeometry(26, statusTop + 4, width - 26 - 6, m_rowH);

    m_central->setFixedSize(width, height);
    setFixedSize(width, height + (menuBar()->isVisible() || !isVisible()
                                      ? menuBar()->sizeHint().height() : 0));
    Toolbar::LayoutToolbar(m_central, 7, Services);
}

void frmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    Toolbar::LayoutToolbar(m_central, 7, Services);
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

    {
        const QSignalBlocker block(Services);
        for (const ServiceCentre &sc : m_state.centres)
            Services->addItem(sc.ProviderName);
        Services->setCurrentIndex(-1);
    }
    connect(Services, &QComboBox::currentIndexChanged, this, &frmMain::servicesClicked);
    connect(Services, &QComboBox::activated, this, &frmMain::servicesClicked);

    m_state.MaxMessageLength = 0;
    lblTotal->setText(QStringLiteral("/") + QString::number(m_state.MaxMessageLength));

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
    // the designed position.
    double left = m_state.settings.mainTwips.x();
    double top = m_state.settings.mainTwips.y();
    // A position stored on a screen that is no longer attached would open
    // the window where nobody can see it: use the designed one instead.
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

    examineCommandLine();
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
    const QString &defaultCentre = m_state.settings.defaultCentre;
    m_namesEdited = false;
    const int i = FindDirectoryEntry(m_state.directory, Names->currentText());
    if (i < 0) {
        nameNotInDirectory(Names->currentText());
        return;
    }
    const DirectoryEntry &e = m_state.directory.at(i);
    txtCountryCode->setText(e.CountryCode);
    txtNumber->setText(e.Number);
    txtAreaCode->setText(e.AreaCode);
    {
        const QSignalBlocker block(Names);
        Names->setEditText(e.Name);
    }

    int selected = -1;
    for (int k = 0; k < m_state.centres.size() && k < Services->count(); ++k)
        if (m_state.centres.at(k).ProviderName == e.Service)
            selected = k;
    if (selected < 0)
        selected = Services->findText(defaultCentre, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (selected < 0 && Services->count() > 0)
        selected = 0;
    if (Services->currentIndex() == selected)
        servicesClicked(); // selecting the same item still applies its limit
    else
        Services->setCurrentIndex(selected);
}

void frmMain::servicesClicked()
{
    const int i = Services->currentIndex();
    if (i < 0 || i >= m_state.centres.size())
        return;
    m_state.MaxMessageLength = decimalValue16(m_state.centres.at(i).ProviderMaxChars);
    lblTotal->setText(QStringLiteral("/") + QString::number(m_state.MaxMessageLength));
    messageChanged();
}

void frmMain::namesAutoComplete(const QString &typed)
{
    if (m_suppressAutoComplete) {
        m_suppressAutoComplete = false;
        return;
    }
    if (typed.isEmpty())
        return;
    const int found = Names->findText(typed, Qt::MatchStartsWith);
    if (found < 0)
        return;
    const QString item = Names->itemText(found);
    const int d = item.size() - typed.size();
    if (d <= 0)
        return;
    QLineEdit *edit = Names->lineEdit();
    const int caret = edit->cursorPosition();
    m_suppressAutoComplete = true;
    edit->insert(item.right(d));
    m_suppressAutoComplete = false; // the insert is programmatic: no second Change
    edit->setCursorPosition(caret + d);
    edit->setSelection(typed.size(), d);
}

void frmMain::messageChanged()
{
    // As the line will carry it: an emoji is one character, not two.
    const int count = Ansi::carriedLength(txtMessage->toPlainText());
    lblTextCounter->setText(QString::number(count));
    const int limit = lblTotal->text().mid(1).toInt();
    mnuInsert->setEnabled(count != limit);
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();

    if (type == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        const bool isBackspace = key->key() == Qt::Key_Backspace;
        // Keys that produce a character code, as a key-press handler sees
        // them; navigation, Tab and Delete do not.
        const bool typing = isBackspace || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter
                            || (!text.isEmpty() && key->key() != Qt::Key_Tab
                                && key->key() != Qt::Key_Backtab && key->key() != Qt::Key_Delete);

        if (watched == Names->lineEdit()) {
            if (isBackspace || key->key() == Qt::Key_Delete)
                m_suppressAutoComplete = true;
            return false;
        }
        if (watched == Country || watched == Services || watched == cmbGroupName) {
            // Typing into these lists is refused; navigation keys still move.
            return !text.isEmpty() && text.at(0).isPrint();
        }
        if (watched == txtCountryCode || watched == txtAreaCode || watched == txtNumber) {
            if (!typing)
                return false;
            const QChar ch = text.isEmpty() ? QChar() : text.at(0);
            const bool pass = isBackspace || ch == u'+' || (ch >= u'0' && ch <= u'9');
            // Any key, passed or not, marks the recipient as typed by hand.
            {
                const QSignalBlocker block(Names);
                Names->setCurrentIndex(-1);
                Names->setEditText(QStringLiteral("Names"));
            }
            if (watched == txtAreaCode)
                txtAreaCode->setFocus();
            return !pass;
        }
        if (watched == txtMessage) {
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter
                || text == QLatin1String("\n") || text == QLatin1String("\r"))
                return true;
            if (typing && !isBackspace
                && lblTextCounter->text().toInt() >= m_state.MaxMessageLength)
                return true;
            return false;
        }
    }

    if (type == QEvent::FocusIn) {
        if (watched == txtCountryCode || watched == txtAreaCode || watched == txtNumber) {
            auto *edit = static_cast<QLineEdit *>(watched);
            // After the click that gave focus has placed the caret.
            QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
        }
    }

    // The combo box is its line edit's focus proxy: the focus-out arrives
    // at Names, which hands it to the line edit past any event filter.
    if (type == QEvent::FocusOut && (watched == Names || watched == Names->lineEdit())) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::PopupFocusReason && !m_unloaded)
            UsePhoneEntry();
    }

    if (type == QEvent::MouseMove && (watched == m_central || watched == fraDirectory || watched == fraGroup))
        Toolbar::RestoreIcon(m_central, false);

    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- toolbar

void frmMain::toolIconClicked(int index)
{
    switch (index) {
    case 0: mnuSend->trigger(); break;
    case 1:
        mnuQueue->trigger();
        txtMessage->setFocus();
        break;
    case 2: mnuHangUp->trigger(); break;
    case 3:
        if (!debugUnlock())
            mnuLog->trigger(); // the hourglass is mnuLog's own
        break;
    case 4: mnuContents->trigger(); break;
    case 5: mnuWhatsThis->trigger(); break;
    case 6: mnuExit->trigger(); break;
    case 7: mnuNew->trigger(); break;
    case 8: mnuEditPhone->trigger(); break;
    case 9: mnuDelete->trigger(); break;
    case 10: actAddToGroup->trigger(); break;
    case 11: actUseGroup->trigger(); break;
    case 12: actAddGroup->trigger(); break;
    case 13: actDeleteGroup->trigger(); break;
    default: break;
    }
}

// ------------------------------------------------------------ shell menus

void frmMain::showReadme()
{
    const QString sep = QStringLiteral("\r\n\r\n");
    const QStringList paragraphs = {
        QStringLiteral("This software is provided as-is and no warranty of any kind (including, but not "
                       "limited to, warranty for a particular purpose) is expressed or implied"),
        QStringLiteral("The author will not be liable for any damage, data loss etc. caused by this program"),
        QStringLiteral("This software controls external calling devices such as modems.  No liability is "
                       "admitted for any failure to set up or clear such calls"),
        QStringLiteral("Automatic repeat call attempts are made by this software.  The user is liable for "
                       "all call costs generated through the use of this software"),
        QStringLiteral("Please remember that calls to access many cellular network paging services are "
                       "charged at higher rates than standard telephone calls"),
    };
    ShowMessage(paragraphs.join(sep), MsgStyle::Information, QStringLiteral("Disclaimer"));
}

void frmMain::showHelp(bool search)
{
    HelpWindow *help = findChild<HelpWindow *>(QString(), Qt::FindDirectChildrenOnly);
    if (!help)
        help = new HelpWindow(this);
    if (search)
        help->showSearch(QString());
    else
        help->showContents();
}

// ----------------------------------------------------------- insert file

void frmMain::insertTextFile()
{
    const QString path = insertFileChooser ? insertFileChooser(this, m_state.folder.root) : QString();
    if (path.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QApplication::restoreOverrideCursor();
        return;
    }
    // The file is Windows-1252 text, read one character (byte) at a time.
    // The limit is tested after every character read, as an equality, so a
    // message already past the limit keeps growing to the end of the file.
    const QByteArray bytes = file.readAll();
    file.close();
    const int limit = lblTotal->text().mid(1).toInt();
    QString text = txtMessage->toPlainText();
    // Counted as the counter counts: the text already typed may hold
    // characters of two UTF-16 units; every byte of the file is one.
    const int doubleUnits = text.size() - Ansi::carriedLength(text);
    bool truncated = false;
    for (char byte : bytes) {
        if (isPrintable(byte))
            text += Ansi::fromCode(static_cast<unsigned char>(byte));
        if (text.size() - doubleUnits == limit) {
            truncated = true;
            break;
        }
    }
    txtMessage->setPlainText(text);
    txtMessage->moveCursor(QTextCursor::End);
    QApplication::restoreOverrideCursor();
    if (truncated)
        ShowMessage(QStringLiteral("Too many characters for the selected Pager Network. File truncated to ")
                        + QString::number(limit),
                    MsgStyle::Information);
}
