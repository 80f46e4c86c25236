#pragma once
// frmDebug: the debug window. It only shows the three DebugPanes, which keep
// their record whether the window is shown or not. Created hidden at
// start-up, owned by the main window so it stays above it.
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class DebugPanes;

class frmDebug : public QWidget
{
    Q_OBJECT
public:
    explicit frmDebug(DebugPanes *panes, QWidget *owner = nullptr);

    DebugPanes *panes() const { return m_panes; }

    QLabel *lblTAPI = nullptr;
    QPlainTextEdit *Text1 = nullptr;
    QLabel *lblSent = nullptr;
    QPlainTextEdit *ToServer = nullptr;
    QLabel *lblReceived = nullptr;
    QPlainTextEdit *FromServer = nullptr;
    QPushButton *cmdSave = nullptr;
    QPushButton *cmdSystem = nullptr;
    QPushButton *cmdExit = nullptr;

    // Where the report is offered ("debug.txt" in it); the data folder.
    QString reportFolder;
    // The save dialog; the chosen path, empty when cancelled. Tests replace it.
    std::function<QString(QWidget *parent, const QString &initialPath)> saveFileChooser;
    // System information programs looked for on PATH, in this order, when the
    // "SysInfoProgram" setting names none that can be started.
    QStringList sysInfoCandidates;

public Q_SLOTS:
    void cmdExit_Click();
    // The panes and the program version as one text file.
    void cmdSave_Click();
    void cmdSystem_Click();

public:
    // Starts the first system information program found; false when there
    // is none (the caller says so).
    bool StartSysInfo();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void syncPanes();

    DebugPanes *m_panes;
    // What each pane was last given, so a change redraws only that pane.
    QString m_shownTapi, m_shownTo, m_shownFrom;
};
