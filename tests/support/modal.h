#pragma once
// Driving a modal window from a test.
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

namespace fixtures {

// Runs `open`, and `inside` with the modal window it shows; the window is closed afterwards
// whatever `inside` did. Returns whether a modal window was shown.
inline bool withModal(const std::function<void()>& open,
                      const std::function<void(QDialog*)>& inside) {
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d) return;
        shown = true;
        inside(d);
        if (d->isVisible()) d->reject();
    });
    open();
    QCoreApplication::processEvents();
    return shown;
}

} // namespace fixtures
