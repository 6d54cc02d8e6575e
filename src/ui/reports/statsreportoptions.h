#pragma once
// Statistics report options window. Created once at start-up, hidden until a command shows it.
#include <QDialog>

class TRepStatW : public QDialog {
    Q_OBJECT
public:
    explicit TRepStatW(QWidget* parent = nullptr);
};
