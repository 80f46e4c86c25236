#include "ui/progressbar.h"

#include "platform/clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

bool ProgressBar::Create(std::optional<int> Left, std::optional<int> Top,
                         std::optional<int> Width, std::optional<int> Height, bool Smooth)
{
    QWidget *owner = m_hwndParent ? m_hwndParent.data() : m_parent.data();
    if (!owner)
        return false;
    // A second Create replaces the bar rather than leaving an orphan behind.
    DestroyProgBar();
    auto *bar = new QProgressBar(owner);
    bar->setObjectName(QStringLiteral("ProgressBar"));
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setOrientation(m_vertical ? Qt::Vertical : Qt::Horizontal);
    m_smooth = Smooth;
    bar->setProperty("smooth", Smooth);
    bar->setGeometry(Left.value_or(0), Top.value_or(0), Width.value_or(owner->width()),
                     Height.value_or(20));
    bar->raise();
    bar->show();
    m_bar = bar;
    m_pumpedAt = -1;
    return !m_bar.isNull();
}

void ProgressBar::DestroyProgBar()
{
    if (m_bar)
        delete m_bar.data();
}

void ProgressBar::ClearProgBar()
{
    if (m_bar)
        m_bar->setValue(0);
    m_pumpedAt = -1;
}

void ProgressBar::SetProgBarPos(qint32 ProgPos)
{
    if (m_bar) {
        const int pos = qBound(m_bar->minimum(), int(ProgPos), m_bar->maximum());
        if (pos == m_pumpedAt && pos == m_bar->value())
            return;
        if (m_pumpedAt >= 0 && pos != m_bar->maximum() && m_sincePump.isValid()
            && m_sincePump.elapsed() < kPumpEveryMs) {
            m_bar->setValue(pos);
            return;
        }
        m_pumpedAt = pos;
    }
    QCoreApplication::processEvents();
    if (m_bar)
        m_bar->setValue(qBound(m_bar->minimum(), int(ProgPos), m_bar->maximum()));
    QCoreApplication::processEvents();
    m_sincePump.start();
}

void ProgressBar::DelayProgBar(qint16 itime)
{
    QCoreApplication::processEvents();
    if (itime > 0) {
        QDeadlineTimer deadline(Clock::scaled(itime));
        while (!deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                            int(qMax<qint64>(1, deadline.remainingTime())));
    }
    QCoreApplication::processEvents();
}
