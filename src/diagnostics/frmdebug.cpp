#include "diagnostics/frmdebug.h"

#include "diagnostics/debugpanes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
QPlainTextEdit *makePane(QWidget *parent, const char *name)
{
    auto *pane = new QPlainTextEdit(parent);
    pane->setObjectName(QLatin1String(name));
    pane->setReadOnly(true);
    pane->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    return pane;
}

void showAtEnd(QPlainTextEdit *pane, const QString &text)
{
    pane->setPlainText(text);
    // New text always goes to the end; keep it in view.
    pane->moveCursor(QTextCursor::End);
    pane->verticalScrollBar()->setValue(pane->verticalScrollBar()->maximum());
}
}

frmDebug::frmDebug(DebugPanes *panes, QWidget *owner)
    : QWidget(owner, Qt::Window)
    , m_panes(panes)
{
    setObjectName(QStringLiteral("frmDebug"));
    setWindowTitle(QStringLiteral("Debug"));

    lblTAPI = new QLabel(QStringLiteral("TAPI Messages:"), this);
    lblTAPI->setObjectName(QStringLiteral("lblTAPI"));
    Text1 = makePane(this, "Text1");
    lblSent = new QLabel(QStringLiteral("Data Transmitted:"), this);
    lblSent->setObjectName(QStringLiteral("lblSent"));
    ToServer = makePane(this, "ToServer");
    lblReceived = new QLabel(QStringLiteral("Data Received:"), this);
    lblReceived->setObjectName(QStringLiteral("lblReceived"));
    FromServer = makePane(this, "FromServer");

    cmdSave = new QPushButton(QStringLiteral("Save To File"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdSave->setEnabled(false);
    cmdSystem = new QPushButton(QStringLiteral("System Info"), this);
    cmdSystem->setObjectName(QStringLiteral("cmdSystem"));
    cmdSystem->setEnabled(false);
    cmdExit = new QPushButton(QStringLiteral("Exit"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblTAPI);
    layout->addWidget(Text1, 3);
    layout->addWidget(lblSent);
    layout->addWidget(ToServer, 1);
    layout->addWidget(lblReceived);
    layout->addWidget(FromServer, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdSystem);
    buttons->addStretch();
    buttons->addWidget(cmdExit);
    layout->addLayout(buttons);
    resize(560, 520);

    connect(cmdExit, &QPushButton::clicked, this, &frmDebug::cmdExit_Click);
    if (m_panes)
        connect(m_panes, &DebugPanes::changed, this, &frmDebug::syncPanes);
    syncPanes();
}

void frmDebug::cmdExit_Click()
{
    // The conversation starts afresh next time; the TAPI record stays.
    if (m_panes)
        m_panes->clearConversation();
    hide();
}

void frmDebug::showEvent(QShowEvent *event)
{
    syncPanes();
    QWidget::showEvent(event);
}

void frmDebug::syncPanes()
{
    if (!m_panes)
        return;
    if (m_shownTapi != m_panes->tapiLog()) {
        m_shownTapi = m_panes->tapiLog();
        showAtEnd(Text1, m_shownTapi);
    }
    if (m_shownTo != m_panes->toServer()) {
        m_shownTo = m_panes->toServer();
        showAtEnd(ToServer, m_shownTo);
    }
    if (m_shownFrom != m_panes->fromServer()) {
        m_shownFrom = m_panes->fromServer();
        showAtEnd(FromServer, m_shownFrom);
    }
}
