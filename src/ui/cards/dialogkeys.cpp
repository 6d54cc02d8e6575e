/*
 * Turns Enter and the arrow keys into focus moves for the controls given to watch, which installs
 * this object as their event filter. Key presses pass through the command boundary to moveFocus,
 * and its answer decides whether the control still sees the key.
 */
#include "cards/dialogkeys.h"
#include "base/commandboundary.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QWidget>

void FieldNavigation::watch(QWidget* control) {
    control->installEventFilter(this);
    // A button must not swallow Enter as the dialog's default button would.
    if (auto* b = qobject_cast<QAbstractButton*>(control)) b->setProperty("autoDefault", false);
}

bool FieldNavigation::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    // Becomes true only when moveFocus returns true; otherwise the key goes on to the control.
    bool used = false;
    CommandBoundary::Run([&] { used = moveFocus(watched, event); });
    return used;
}

bool FieldNavigation::moveFocus(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w) return false;
    const auto* k = static_cast<QKeyEvent*>(event);
    QWidget* window = w->window();
    switch (k->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        // The focus chain is a ring, so the search ends at w itself when nothing else qualifies.
        // From the last usable control it wraps round to the first.
        if (QWidget* next = w->nextInFocusChain()) {
            // The focus chain holds every widget; take the next one that takes Tab.
            while (next != w && (!(next->focusPolicy() & Qt::TabFocus) || !next->isEnabled() ||
                                 !next->isVisibleTo(window) || next->window() != window))
                next = next->nextInFocusChain();
            next->setFocus(Qt::TabFocusReason);
        }
        // The key counts as used even when the focus stays where it was.
        return true;
    case Qt::Key_Up: {
        QWidget* prev = w->previousInFocusChain();
        while (prev && prev != w &&
               (!(prev->focusPolicy() & Qt::TabFocus) || !prev->isEnabled() ||
                !prev->isVisibleTo(window) || prev->window() != window))
            prev = prev->previousInFocusChain();
        if (prev) prev->setFocus(Qt::BacktabFocusReason);
        return true;
    }
    default:
        return false;
    }
}
