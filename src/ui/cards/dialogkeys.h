#pragma once
// Keyboard moves of the card dialogs: in their edit boxes and on their buttons Enter and the
// Down arrow go to the next control in tab order, the Up arrow to the previous one (Esc is
// the dialog's own: it closes the window).
#include <QObject>

class QWidget;

class FieldNavigation : public QObject {
    Q_OBJECT
public:
    explicit FieldNavigation(QObject* parent) : QObject(parent) {}
    // Watches the keys of `control`.
    void watch(QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool moveFocus(QObject* watched, QEvent* event);
};
