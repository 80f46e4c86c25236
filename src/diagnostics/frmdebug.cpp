#include "diagnostics/frmdebug.h"

#include "diagnostics/debugpanes.h"
#include "diagnostics/debugreport.h"
#include "platform/datalocation.h"
#include "ui/showmessage.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#ifndef TELLARO_VERSION_MAJOR
#define TELLARO_VERSION_MAJOR 1
#endif
#ifndef TELLARO_VERSION_MINOR
#define TELLARO_VERSION_MINOR 0
#endif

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
    cmdSystem = new QPushButton(QStringLiteral("System Info"), this);
    cmdSystem->setObjectName(QStringLiteral("cmdSystem"));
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

    Text1->setAccessibleName(lblTAPI->text());
    ToServer->setAccessibleName(lblSent->text());
    FromServer->setAccessibleName(lblReceived->text());

    reportFolder = DataLocation::dataFolder();
    saveFileChooser = [](QWidget *parent, const QString &initialPath) {
        // Asks before replacing a file; "txt" is added when no suffix is typed.
        QFileDialog dialog(parent, QStringLiteral("Save Debug File"), initialPath,
                           QStringLiteral("Text Files (*.txt)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("txt"));
        dialog.selectFile(initialPath);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
            ? dialog.selectedFiles().constFirst()
            : QString();
    };
    sysInfoCandidates = {QStringLiteral("kinfocenter"), QStringLiteral("hardinfo2"),
                         QStringLiteral("hardinfo"), QStringLiteral("gnome-system-monitor")};

    connect(cmdExit, &QPushButton::clicked, this, &frmDebug::cmdExit_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmDebug::cmdSave_Click);
    connect(cmdSystem, &QPushButton::clicked, this, &frmDebug::cmdSystem_Click);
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

void frmDebug::cmdSave_Click()
{
    const QString path =
        saveFileChooser(this, reportFolder + QStringLiteral("/debug.txt"));
    if (path.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString version = DebugReport::versionText(TELLARO_VERSION_MAJOR, TELLARO_VERSION_MINOR);
    const QByteArray bytes = m_panes
        ? DebugReport::reportBytes(m_panes->tapiLog(), m_panes->toServer(), m_panes->fromServer(), version)
        : DebugReport::reportBytes(QString(), QString(), QString(), version);
    const QString error = DebugReport::writeReport(path, bytes);
    QApplication::restoreOverrideCursor();
    // A report that was not written must not be announced as saved.
    if (!error.isEmpty()) {
        ShowMessage(QStringLiteral("The debug file could not be saved as %1: %2")
                        .arg(QDir::toNativeSeparators(path), error),
                    MsgStyle::Exclamation);
        return;
    }
    ShowMessage(QStringLiteral("Data successfully saved as ") + QDir::toNativeSeparators(path),
                MsgStyle::Information);
}

void frmDebug::cmdSystem_Click()
{
    if (!StartSysInfo())
        ShowMessage(QStringLiteral("System Information Is Unavailable At This Time"),
                    MsgStyle::Information);
}

bool frmDebug::StartSysInfo()
{
    // The setting names a program (a path, or a name looked up on PATH); it
    // is started directly, never through a shell.
    QStringList programs;
    const QString configured =
        GetSetting(QStringLiteral("Settings"), QStringLiteral("SysInfoProgram"), QString()).trimmed();
    if (!configured.isEmpty())
        programs << configured;
    programs << sysInfoCandidates;
    for (const QString &name : programs) {
        const QString program = QFileInfo(name).isAbsolute()
            ? (QFileInfo(name).isExecutable() && QFileInfo(name).isFile() ? name : QString())
            : QStandardPaths::findExecutable(name);
        if (!program.isEmpty() && QProcess::startDetached(program, {}))
            return true;
    }
    return false;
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
