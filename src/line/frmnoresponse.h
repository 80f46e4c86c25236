#pragma once
// frmNoResponse: the modal question shown when a service centre has not
// answered for the configured time-out. Its answer: 1 wait ("&Yes"), 0 stop
// ("&No", closing the window, or no answer within a minute: its own
// timUnloadMe gives up after more than 60 one-second ticks), -1 when the
// send run closed it because the dialogue moved on or the call ended.
#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

class frmNoResponse : public QDialog
{
    Q_OBJECT
public:
    explicit frmNoResponse(int timeoutSeconds, QWidget *parent = nullptr);

    // Shows the prompt modally and returns its answer. The tick count
    // starts from 0 at every showing, so each prompt gets its full minute.
    int ask();
    // Closes an open prompt on the send run's behalf (answer -1).
    void closeFromOutside();

    int ticks() const { return m_ticks; }

    QLabel *lblMessage = nullptr;
    QLabel *lblQuestion = nullptr;
    QPushButton *cmdYes = nullptr;
    QPushButton *cmdNo = nullptr;
    QTimer *timUnloadMe = nullptr;

protected:
    void reject() override;

private:
    void answer(int value);
    void timUnloadMe_Timer();

    int m_answer = 0;
    int m_ticks = 0;
};
