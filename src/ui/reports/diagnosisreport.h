#pragma once
// Diagnosis report window. Created once at start-up, hidden until a command shows it.
#include <QDialog>

class TFKrvReport : public QDialog {
    Q_OBJECT
public:
    explicit TFKrvReport(QWidget* parent = nullptr);
};
