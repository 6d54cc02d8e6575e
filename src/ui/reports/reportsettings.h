#pragma once
// Report settings window. Created once at start-up, hidden until a command shows it.
#include <QDialog>

class TFileOption : public QDialog {
    Q_OBJECT
public:
    explicit TFileOption(QWidget* parent = nullptr);
};
