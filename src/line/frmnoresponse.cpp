#include "line/frmnoresponse.h"
#include "ui_frmnoresponse.h"

#include "platform/clock.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {
constexpr int kGiveUpTicks = 60;
}

frmNoResponse::frmNoResponse(int timeoutSeconds, QWidget *parent) : QDialog(parent)
{
    Ui::frmNoResponse ui;
    ui.setupUi(this);
    lblMessage = ui.lblMessage;
    lblQuestion = ui.lblQuestion;
    cmdYes = ui.cmdYes;
    cmdNo = ui.cmdNo;
    lblMessage->setText(QStringLiteral("The remote server has not responded for ")
                        + QString::number(timeoutSeconds) + QStringLiteral(" seconds"));
    connect(cmdYes, &QPushButton::clicked, this, [this] { answer(1); });
    connect(cmdNo, &QPushButton::clicked, this, [this] { answer(0); });

    timUnloadMe = new QTimer(this);
    timUnloadMe->setObjectName(QStringLiteral("timUnloadMe"));
    Clock::setInterval(timUnloadMe, 1000);
    connect(timUnloadMe, &QTimer::timeout, this, &frmNoResponse::timUnloadMe_Timer);
}

int frmNoResponse::ask()
{
    m_answer = 0;
    m_ticks = 0;
    timUnloadMe->start();
    exec();
    timUnloadMe->stop();
    return m_answer;
}

void frmNoResponse::closeFromOutside()
{
    if (isVisible())
        answer(-1);
}

void frmNoResponse::reject()
{
    answer(0); // closing the window is "do not wait"
}

void frmNoResponse::answer(int value)
{
    m_answer = value;
    timUnloadMe->stop();
    done(QDialog::Accepted);
}

void frmNoResponse::timUnloadMe_Timer()
{
    ++m_ticks;
    if (m_ticks > kGiveUpTicks)
        answer(0);
}
