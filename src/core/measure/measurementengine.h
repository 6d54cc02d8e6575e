#pragma once
// The measurement engine: what each decoded device frame means for the running diagnosis. It
// follows the test-voltage selection until the device marks Utest as determined and stores it,
// restarts the device when it falls back to KORVEX standby, and captures point values, either
// on the device's point end frame (manual mode) or once the current has been stable long
// enough (automatic mode), storing each into the selected side of the current point row. It
// also runs the mode watch (Timer8) and the automatic-mode and sound switches.
//
// A plain class: the main window gives it the shared RunState, its display, its point store
// and its output, and calls HandleFrame from the decoder's frame handler. Every wait (the
// pause after a point, the overload wait, the 150 ms steps of the restart) goes through the
// time service, so a virtual clock runs them at once. Where the handling of a notification
// must end at once, HandleFrame throws SilentStop (the command boundary swallows it).
#include "base/runstate.h"
#include "measure/measureports.h"

#include <QObject>
#include <functional>

class ClockTimer;
struct DecodedFrame;
struct FrameUse;

// Point score of a current v in µA: 50 below 0.4, 51 from 0.4 to below 0.7, 1 from 0.7 to
// below 1, otherwise the whole µA: truncated (manual capture) or rounded with a fraction of
// exactly .5 going down (automatic capture). Compared in single precision.
enum class ScoreRounding { Truncate, RoundHalfDown };
int PointScore(float v, ScoreRounding rounding);

// The engine's own state, kept between notifications (open for tests).
struct MeasurementState {
    float LastUtest = 0;        // test voltage of the last Utest selection frame, as received
    float UtestValue = 0;       // the same, 0.1 when that frame's current was 0: what is stored
    int StableCount = 0;        // contact samples in a row within ±1 µA of ReferenceValue
    int ReferenceValue = 0;     // whole µA of a contact sample, renewed every 11 contact samples
    int ReferenceAge = 0;       // contact samples since ReferenceValue was renewed
    bool ContactOn = false;     // a contact (sample above 0.4 µA) is under way on the current cell
    bool ManualPending = false; // a point current was seen since the last point end frame
    bool SweepOpen = false;     // selection frames came, but neither its end nor Utest yet
};

// The window's timers: Timer6 (settling, 6000 ms) and Timer8 (mode watch, 4000 ms). A timer
// not given is made on the current time service. The engine connects their timeouts to
// Timer6Timer and Timer8Timer itself (through the command boundary): do not connect them again.
struct MeasurementTimers {
    ClockTimer* Timer6 = nullptr;
    ClockTimer* Timer8 = nullptr;
};

class MeasurementEngine : public QObject {
    Q_OBJECT
public:
    using Timers = MeasurementTimers;

    // Everything given must outlive the engine.
    MeasurementEngine(RunState& state, MeasureDisplay& display, PointStore& store,
                      MeasureOutput& output, Timers timers = {}, QObject* parent = nullptr);

    // One decoded 4- or 8-byte frame (the decoder's frame handler). Marks in `use` the frames
    // it takes: diagnosis current frames, and Utest selection frames during a diagnosis.
    // Throws SilentStop where the notification ends early (marker 0xC, overload).
    void HandleFrame(const DecodedFrame& frame, FrameUse& use);

    // The mode watch, every 4000 ms while Timer8 runs: a message, once, when the device has
    // left KORVEX mode.
    void Timer8Timer();
    // The settling time is over: the measurement view, and Timer6 stops.
    void Timer6Timer();

    // ---- switches ----
    // Start-up: the check box from "Auto" (the "Mode" button pressed to match) and "Sound".
    void SetModesAtStart(bool automatic, bool sound);
    // The check box "Automatic mode" changed (by the user or by the engine): "Sound" visible
    // exactly when it is on; the current chart panel shown.
    void CheckBox1Click(bool checked);
    // The check box "Sound" changed.
    void CheckBox3Click(bool checked) { m_sound = checked; }
    // "Mode" (ToolButton8): inverts the check box.
    void ToolButton8Click();
    // Menu "Automatic mode" (N31): the "Mode" action, then the button's pressed state and the
    // item's check mark inverted.
    void N31Click();
    bool AutomaticMode() const { return m_automatic; }
    bool Sound() const { return m_sound; }

    // Told before each wait that follows a taken point (PauseMs) or an overload (1500 ms),
    // with its length.
    std::function<void(int ms)> onPause;

    MeasurementState& state() { return m_st; }
    const MeasurementState& state() const { return m_st; }
    RunState& run() { return m_run; }
    ClockTimer* Timer6() const { return m_timer6; }
    ClockTimer* Timer8() const { return m_timer8; }
    bool Settling() const;

    // The settling time after Utest is determined, during which no point is taken.
    static constexpr int kSettleMs = 6000;
    static constexpr int kModeWatchMs = 4000;
    static constexpr int kOverloadWaitMs = 1500;
    // Contact samples that take a point once a contact has started.
    static constexpr int kContactThreshold = 70;

private:
    void restartDevice();
    void manualCapture(const DecodedFrame& frame, float v);
    void automaticCapture(float v);
    void pause(int ms);

    RunState& m_run;
    MeasureDisplay& m_display;
    PointStore& m_store;
    MeasureOutput& m_output;
    ClockTimer* m_timer6;
    ClockTimer* m_timer8;
    MeasurementState m_st;
    bool m_automatic = true;
    bool m_sound = false;
};
