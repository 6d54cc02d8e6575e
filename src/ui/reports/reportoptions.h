#pragma once
// Diagnosis report options window. Created once at start-up, hidden until a command shows it.
#include <QDialog>

class TReportW : public QDialog {
    Q_OBJECT
public:
    explicit TReportW(QWidget* parent = nullptr);
};
