#pragma once
// Routes window. Created once at start-up, hidden until a command shows it.
#include <QDialog>

class TForm8 : public QDialog {
    Q_OBJECT
public:
    explicit TForm8(QWidget* parent = nullptr);
};
