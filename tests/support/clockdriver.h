#pragma once
// Moves the virtual clock from the real event loop while a modal window (the splash, a dialog)
// waits in it, a step on every turn of the loop; not while the clock is already moving (a wait
// inside a callback moves it itself).
#include "base/virtualtime.h"

#include <QObject>
#include <QTimer>

class ClockDriver : public QObject {
public:
    ClockDriver(VirtualTime& time, int stepMs) : m_time(time), m_step(stepMs) {
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (m_moving) return;
            m_moving = true;
            m_time.advance(m_step);
            m_moving = false;
        });
        m_timer.start();
    }

private:
    VirtualTime& m_time;
    int m_step;
    bool m_moving = false;
    QTimer m_timer;
};

#include <QCoreApplication>
#include <functional>

// Moves the virtual clock in steps of `stepMs`, letting the event loop run between them, until
// `done` holds; false when it still does not after `limitMs` of virtual time.
inline bool RunClockUntil(VirtualTime& time, const std::function<bool()>& done,
                          qint64 limitMs = 10000, int stepMs = 10) {
    const qint64 end = time.nowMs() + limitMs;
    QCoreApplication::processEvents();
    while (!done()) {
        if (time.nowMs() >= end) return false;
        time.advance(stepMs);
        QCoreApplication::processEvents();
    }
    return true;
}
