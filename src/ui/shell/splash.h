#pragma once
// The splash window: borderless, 504 x 403, centred on the desktop, one picture filling it.
// Shown modally inside the main window's construction until its timer fires.
#include <QDialog>

class ClockTimer;

class TForm9 : public QDialog {
    Q_OBJECT
public:
    explicit TForm9(QWidget* parent = nullptr);
    ClockTimer* Timer1; // on the time service current when the window is made
    // How long the splash stays; tests shorten it.
    static int displayMs;
    // The picture (program name and version), drawn by the program itself.
    static QPixmap picture();

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void Timer1Timer();
};
