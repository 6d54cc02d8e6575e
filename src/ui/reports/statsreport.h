#pragma once
// Statistics report window. Created once at start-up, hidden until a command shows it.
#include <QDialog>

class TFKrvStat : public QDialog {
    Q_OBJECT
public:
    explicit TFKrvStat(QWidget* parent = nullptr);
};
