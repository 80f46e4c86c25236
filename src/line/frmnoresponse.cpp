#include "line/frmnoresponse.h"

#include "platform/clock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kGiveUpTicks = 60;
}

frmNoResponse::frmNoResponse(int timeoutSeconds, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNoResponse"));
    setWindowTitle(QStringLiteral("No Response"));
    setModal(true);

    lblMessage = new QLabel(QStringLiteral("The remote server has not responded for ")
                                + QString::number(timeoutSeconds) + QStringLiteral(" seconds"),
                            this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblQuestion = new QLabel(QStringLiteral("Do you want to wait?"), this);
    lblQuestion->setObjectName(QStringLiteral("lblQuestion"));
    cmdYes = new QPushButton(QStringLiteral("&Yes"), this);
    cmdYes->setObjectName(QStringLiteral("cmdYes"));
    cmdNo = new QPushButton(QStringLiteral("&No"), this);
    cmdNo->setObjectName(QStringLiteral("cmdNo"));
    connect(cmdYes, &QPushButton::clicked, this, [this] { answer(1); });
    connect(cmdNo, &QPushButton::clicked, this, [this] { answer(0); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdYes);
    buttons->addWidget(cmdNo);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblMessage);
    layout->addWidget(lblQuestion);
    layout->addLayout(buttons);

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
