#pragma once
// Search window. Created once at start-up, hidden until a command shows it.
#include <QDialog>

class TForm4 : public QDialog {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);
};
