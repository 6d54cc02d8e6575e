#pragma once
// Settings window. Created once at start-up, hidden until a command shows it.
#include <QDialog>

class TForm6 : public QDialog {
    Q_OBJECT
public:
    explicit TForm6(QWidget* parent = nullptr);
};
