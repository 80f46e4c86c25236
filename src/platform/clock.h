#pragma once
// Every timer interval and every wait of the program's own logic goes through
// here. TELLARO_TIME_SCALE (a positive number, default 1) multiplies them all
// so that tests run protocol waits quickly. Physical line timings (modem
// guard times, the serial quiet gap, byte pacing) do not use this.
#include <QObject>

#include <functional>

class QTimer;

namespace Clock {
double scale();
int scaled(int designMs); // at least 1 ms
// Sets a timer's nominal interval, scaled.
void setInterval(QTimer *timer, int designMs);
// Runs fn after designMs (scaled) unless context is destroyed first.
void after(int designMs, QObject *context, std::function<void()> fn);
// WaitSecs: waits that many seconds (scaled) while processing events.
void waitSecs(int seconds);
}
