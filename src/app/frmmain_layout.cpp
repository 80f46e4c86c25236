// Where frmMain's parts go: the toolbar icons and what each one does, and
// the queue and group panels, which change the window's size by the fixed
// amounts the settings promise (1770 twips of height, 3190 of width).
#include "app/frmmain.h"

#include "app/composepanel.h"
#include "ui/toolbar.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>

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
            // Below the frame's title, which grows with the font (17 pixels at 9 points).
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

    // Tab follows the reading order, starting where the focus starts: the
    // compose panel from the recipient to the message (the directory icons
    // beside the name), the group panel to its right, the queue panel below,
    // the status line, then round to the toolbar row and the service center
    // at its end.
    const QList<QWidget *> order = {Names, Country, picToolIcons[7], picToolIcons[8], picToolIcons[9],
                                    txtCountryCode, txtAreaCode, txtNumber, txtMessage,
                                    cmbGroupName, lstGroup, picToolIcons[10], picToolIcons[11],
                                    picToolIcons[12], picToolIcons[13], MessageQueue, txtMessageQueue,
                                    txtInfo, picToolIcons[0], picToolIcons[1], picToolIcons[2],
                                    picToolIcons[3], picToolIcons[4], picToolIcons[5], picToolIcons[6],
                                    Services};
    for (int i = 1; i < order.size(); ++i)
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
    const int logoBottom = m_compose->geometry().bottom() + 1;
    const int band = Toolbar::bandHeight();

    linQueueSeparator->setGeometry(0, logoBottom + 1, width, 2);
    linQueueSeparator->show();

    if (m_groupView) {
        fraGroup->setGeometry(m_baseWidth - 4, band + 2, extraW - 2, logoBottom - band - 2);
        const int gw = fraGroup->width();
        const int gh = fraGroup->height();
        const int rowH = m_compose->rowHeight();
        cmbGroupName->setGeometry(8, 20, gw - 16, rowH);
        lstGroup->setGeometry(8, 20 + rowH + 4, gw - 16, gh - 20 - rowH - 4 - ToolIcon::kSize - 10);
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
    const int rowH = m_compose->rowHeight();
    imgSbar->move(6, statusTop + 4 + (rowH - 16) / 2);
    txtInfo->setGeometry(26, statusTop + 4, width - 26 - 6, rowH);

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
