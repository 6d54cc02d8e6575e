#pragma once
// Edit card window. Created once at start-up, hidden until a command shows it.
#include <QDialog>

class TForm5 : public QDialog {
    Q_OBJECT
public:
    explicit TForm5(QWidget* parent = nullptr);
};
