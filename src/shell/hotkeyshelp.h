#pragma once
// Hot keys help window. Created once at start-up, hidden until a command shows it.
#include <QDialog>

class TForm7 : public QDialog {
    Q_OBJECT
public:
    explicit TForm7(QWidget* parent = nullptr);
};
