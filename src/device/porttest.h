#pragma once
// Port test window: tries COM1..COM8, lists the available ones and asks each for a mode
// report; the port that answers becomes the program's port when the window closes.
// Created once at start-up, shown modally by the settings window's "Search".
#include "commport.h"
#include "porttestreceiver.h"

#include <QDialog>

class QFrame;
class QLabel;
class QTimer;
class TForm1;

class TFInform : public QDialog {
    Q_OBJECT
public:
    explicit TFInform(QWidget* parent = nullptr);

    QLabel* Image1;
    QFrame* Shape1;       // yellow
    QFrame* Shape2;       // aqua
    QFrame* Shape3;       // lime
    QLabel* Label1;       // heading
    QLabel* PortLines[8]; // Label3..Label10: ">COM1".. ">COM8"
    QLabel* Label11;      // the arrow
    QTimer* TimerStart;
    QTimer* Timer1;
    QTimer* Timer2;
    QTimer* CommTimer;

    // Search state, kept until the next search.
    int PortState[8] = {}; // 0 not available, 1 available, 2 the device answered
    int FoundPort = 0;
    int AvailableCount = 0;
    int ArrowPort = 1;
    int ArrowOffset = 20;
    int AnimationAngle = 0;

    TCommPort CommPort;
    PortTestReceiver Receiver;

    void FormActivate();
    void FormClose();
    void TimerStartTimer();
    void Timer1Timer();
    void Timer2Timer();
    void CommTimerTimer();

    // The main window whose port menu and FrameBytes the search uses.
    void setMainWindow(TForm1* w) { m_main = w; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    TForm1* mainWindow() const;
    void search();
    void setLineColour(int n, const QColor& c);
    TForm1* m_main = nullptr;
    bool m_closing = false;
};
