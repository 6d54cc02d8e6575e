#pragma once
// Doctor's name window. Created once at start-up, hidden until a command shows it.
#include <QDialog>

class TFIO : public QDialog {
    Q_OBJECT
public:
    explicit TFIO(QWidget* parent = nullptr);
};
