#pragma once
// New card window. Created once at start-up, hidden until a command shows it.
#include <QDialog>

class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);
};
