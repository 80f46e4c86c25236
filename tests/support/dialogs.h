#pragma once
// Driving a modal window that a command opens: the command runs the
// window's own event loop, so the test hands its steps over beforehand and
// they run from inside that loop once the window shows. Whatever the steps
// leave open is closed, so a failed step never leaves the test hanging.
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace TestDialogs {

// Runs act on the first visible window of type T (from the loop the window
// runs), then rejects it if it is still open. *ran says whether it ran.
template <typename T>
void whenShown(std::function<void(T *)> act, bool *ran = nullptr, int timeoutMs = 10000)
{
    if (ran)
        *ran = false;
    // Owned by the application, so a window that never shows leaks nothing.
    auto *timer = new QTimer(qApp);
    timer->setInterval(5);
    const QDeadlineTimer deadline(timeoutMs);
    QObject::connect(timer, &QTimer::timeout, [timer, act, deadline, ran] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *d = qobject_cast<T *>(w);
            if (!d || !d->isVisible())
                continue;
            timer->stop();
            timer->deleteLater();
            if (ran)
                *ran = true;
            act(d);
            if (d->isVisible())
                d->reject();
            return;
        }
        if (deadline.hasExpired()) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

} // namespace TestDialogs
