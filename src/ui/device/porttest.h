#pragma once
// Port test window: tries COM1..COM8, lists the available ones and asks each for a mode
// report; the port that answers becomes the program's port when the window closes.
// Created once at start-up, shown modally by the settings window's "Search".
//
// The ports come from a PortLinkSource given when the window is made: by default the real
// ports through the search's own raw port class (CommPortLink over TCommPort), in tests
// simulated devices. The timers and waits run on the time service current when the window is
// made, so a test on the virtual clock runs the whole search in an instant.
//
// A search is all or nothing: when an error ends it (in the search itself or in the
// receiving timer) the port menu's enabled items and marks and the main port come back as
// they were before the search, and the error is shown once. While the search runs the window
// cannot be closed from outside; it closes itself when the search ends, or when the doctor
// presses Cancel (or Esc), which puts everything back as after an error, without a message.
#include "base/runstate.h"
#include "device/linksource.h"
#include "device/porttestreceiver.h"

#include <QColor>
#include <QDialog>
#include <exception>

class QFrame;
class QLabel;
class QPushButton;
class ClockTimer;
class DeviceLink;
class PortMenu;
class TimeService;

class TFInform : public QDialog {
    Q_OBJECT
public:
    // The port menu whose items, main port and run-time state the search uses is the one
    // given to setPortMenu or Run, else the one of the window `parent` belongs to (none: the
    // search works on its own state). `links`: the ports to try (empty: the real ones).
    explicit TFInform(QWidget* parent = nullptr, PortLinkSource links = {});

    QLabel* Image1;
    QFrame* Shape1;       // yellow
    QFrame* Shape2;       // aqua
    QFrame* Shape3;       // lime
    QLabel* Label1;       // heading
    QLabel* PortLines[8]; // Label3..Label10: ">COM1".. ">COM8"
    QLabel* Label11;      // the arrow
    QPushButton* Button1; // "Cancel"
    ClockTimer* TimerStart;
    ClockTimer* Timer1;
    ClockTimer* Timer2;
    ClockTimer* CommTimer;

    // Search state, kept until the next search.
    int PortState[8] = {}; // 0 not available, 1 available, 2 the device answered
    int FoundPort = 0;
    int AvailableCount = 0;
    int ArrowPort = 1;
    int ArrowOffset = 20;
    int AnimationAngle = 0;

    // The link of the port being tried (nullptr before the first); what TCommPort was.
    DeviceLink* CommPort = nullptr;
    PortTestReceiver Receiver;

    void FormActivate();
    void FormClose();
    void TimerStartTimer();
    void Timer1Timer();
    void Timer2Timer();
    void CommTimerTimer();
    // Stops a running search: the port menu and the main port come back as before it.
    void CancelSearch();

    // The port menu whose items, main port and FrameBytes the search uses.
    void setPortMenu(PortMenu* ports) { m_ports = ports; }
    // The run-time state whose FrameBytes the search writes and reads: the port menu's line.
    RunState& state();

    // The settings window's "Search": remembers the port menu and the main port, closes the
    // main port and shows this window modally until the search has ended.
    void Run(PortMenu* main);

    // Colour of a port line not tried yet.
    static QColor untriedColour();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    PortMenu* portMenu() const;
    // Opens port n through the link source; false when there is no such port or it cannot be
    // opened. CommPort is the port's link afterwards.
    bool openPort(int n);
    void closePort();
    void search();
    void setLineColour(int n, const QColor& c);
    // Message-pumping waits of the search; they end the search once it has failed.
    void wait(int ms);
    void pump();
    // An error ended the search (or, `error` empty, the doctor cancelled it): stop, put
    // everything back, say it once.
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

    PortMenu* m_ports = nullptr;
    TimeService& m_time;
    PortLinkSource m_links;
    RunState m_ownState; // without a port menu
    bool m_closing = false;
    bool m_searching = false; // from showing until the search has ended
    bool m_failed = false;
};
