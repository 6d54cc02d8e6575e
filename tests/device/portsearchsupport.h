#pragma once
// Helpers shared by the port search tests (against devsim and against simulated devices).
#include "support/windowparts.h"

#include <QAction>
#include <QObject>
#include <QTimer>
#include <functional>

namespace portsearchtest {

// Runs `step` on every turn of the real event loop until it returns true (a watcher that acts
// at a given moment of the search).
class Watcher : public QObject {
public:
    explicit Watcher(std::function<bool()> step) : m_step(std::move(step)) {
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (m_step()) m_timer.stop();
        });
        m_timer.start();
    }

private:
    std::function<bool()> m_step;
    QTimer m_timer;
};

// The port menu's items as a row of 'x' and '.', by an item state (checked, enabled).
inline QString menuMarks(QMainWindow& w, bool (QAction::*state)() const) {
    QString s;
    for (int n = 1; n <= 8; ++n)
        s += (ports(&w)->PortMenuItem(n)->*state)() ? QLatin1Char('x') : QLatin1Char('.');
    return s;
}

} // namespace portsearchtest
