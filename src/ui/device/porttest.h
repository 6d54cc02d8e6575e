#pragma once
// Port test window: tries COM1..COM8, lists the available ones and asks each for a mode
// report; the port that answers becomes the program's port when the window closes.
// Created once at start-up, shown modally by the settings window's "Search".
//
// A search is all or nothing: when an error ends it (in the search itself or in the
// receiving timer) the port menu's enabled items and marks and the main port come back as
// they were before the search, and the error is shown once. While the search runs the window
// cannot be closed from outside; it closes itself when the search ends.
#include "device/commport.h"
#include "device/porttestreceiver.h"

#include <QColor>
#include <QDialog>
#include <exception>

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

    // The settings window's "Search": remembers the port menu and the main port, closes the
    // main port and shows this window modally until the search has ended.
    void Run(TForm1* main);

    // Colour of a port line not tried yet.
    static QColor untriedColour();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    TForm1* mainWindow() const;
    void search();
    void setLineColour(int n, const QColor& c);
    // Message-pumping waits of the search; they end the search once it has failed.
    void wait(int ms);
    void pump();
    // An error ended the search: stop, put everything back, say it once.
    void fail(std::exception_ptr error);
    void rememberState();
    void restoreState();

    // The port menu and the main port as they were before the search.
    struct SavedState {
        bool enabled[8] = {};
        bool checked[8] = {};
        bool mainOpen = false;
        int mainPort = 0;
    };
    SavedState m_before;
    bool m_remembered = false;

    TForm1* m_main = nullptr;
    bool m_closing = false;
    bool m_searching = false; // from showing until the search has ended
    bool m_failed = false;
};
