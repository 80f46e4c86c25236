#include "platform/clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <QtGlobal>

#include <cmath>

namespace Clock {

double scale()
{
    static const double s = [] {
        bool ok = false;
        const double v = qEnvironmentVariable("TELLARO_TIME_SCALE").toDouble(&ok);
        return ok && v > 0 && std::isfinite(v) ? v : 1.0;
    }();
    return s;
}

int scaled(int designMs)
{
    const double v = std::round(designMs * scale());
    return int(qBound(1.0, v, 2147483647.0));
}

void setInterval(QTimer *timer, int designMs)
{
    timer->setInterval(scaled(designMs));
}

void after(int designMs, QObject *context, std::function<void()> fn)
{
    QTimer::singleShot(scaled(designMs), context, std::move(fn));
}

void waitSecs(int seconds)
{
    QDeadlineTimer deadline(seconds > 0 ? scaled(seconds * 1000) : 0);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                        int(qMax<qint64>(1, deadline.remainingTime())));
}

} // namespace Clock
