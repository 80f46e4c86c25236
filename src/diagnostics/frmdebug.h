#pragma once
// frmDebug: the debug window. It only shows the three DebugPanes, which keep
// their record whether the window is shown or not. Created hidden at
// start-up, owned by the main window so it stays above it.
#include <QWidget>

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

public Q_SLOTS:
    void cmdExit_Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void syncPanes();

    DebugPanes *m_panes;
    // What each pane was last given, so a change redraws only that pane.
    QString m_shownTapi, m_shownTo, m_shownFrom;
};
