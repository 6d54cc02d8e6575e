#pragma once
// Delete card window. Created once at start-up, hidden until a command shows it.
#include <QDialog>

class TForm3 : public QDialog {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);
};
