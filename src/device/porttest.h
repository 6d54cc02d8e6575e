#pragma once
// Port test window. Created once at start-up, hidden until a command shows it.
#include <QDialog>

class TFInform : public QDialog {
    Q_OBJECT
public:
    explicit TFInform(QWidget* parent = nullptr);
};
