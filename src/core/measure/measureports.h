#pragma once
// What the measurement engine needs of the world around it, as three small interfaces: the
// display (gauges, charts, level bar, panels, messages of the diagnosis page), the point store
// (the measurement rows of the current diagnosis and its Utest) and the output (command
// characters to the device, the point sound). The main window implements them over its
// widgets, data sets and serial link; tests and the capture-replay tool record them.
//
// All calls come on the UI thread. An implementation may wait (Delay) inside a call: the
// engine's state is consistent at every call.
#include <QString>

// The display operations of the diagnosis page that the engine orders. Currents v and I in µA,
// voltages U in V, all single precision as the device's values are kept. The rules of the
// current readout, the "Overload" flash and the current chart's trace are in
// measure/currenttrace.h (CurrentReadout, CurrentTrace), for the implementation to follow.
class MeasureDisplay {
public:
    virtual ~MeasureDisplay() = default;

    // ---- readouts, gauges and the selection chart ----
    // A Utest selection reading: readouts, gauges, the Utest readout timer (Timer5).
    virtual void ShowSelectionReading(float I, float U) = 0;
    // A KORVEX standby frame: both gauges 0, the current readout "0".
    virtual void ResetReadings() = 0;
    // A point of the current-voltage curve (Series1); a voltage above 3.99 starts a new sweep.
    virtual void PlotSelectionPoint(float U, float I) = 0;
    // Utest determined: the current readout Label17 shows I in general number format.
    virtual void ShowDeterminedCurrent(float I) = 0;
    // A diagnosis current frame: readout every 20th frame, gauge, the "Overload" flash at 16.
    virtual void ShowDiagnosisCurrent(float v) = 0;
    // Clears the level bar Image6 and draws the bar of v.
    virtual void RefreshLevelBar(float v) = 0;

    // ---- the current chart (Chart3) ----
    virtual void ChartIdle() = 0;
    virtual void ChartContact(float v) = 0;
    virtual void ChartPointTaken() = 0;
    virtual void ManualChartSample(float v) = 0;
    virtual void ManualChartEnd() = 0;

    // ---- alarm and views ----
    // "Low current !": the alarm panel blinks, then stays 3 s (message-pumping waits).
    virtual void LowCurrentAlarm() = 0;
    // Utest determined: the list hidden, the auricle maps and their legend shown.
    virtual void ShowPointLayout() = 0;
    // Run when the settling time (Timer6) is over: the Utest panel and the current chart.
    virtual void ShowMeasurementView() = 0;
    // The device fell back to KORVEX standby while a restart was pending: the selection view.
    virtual void RestoreSelectionView() = 0;
    // Utest determined: enable "Mode" (ToolButton8), "Show promt" (ToolButton10, pressed
    // down), the menus "Automatic mode" (N31) and "Save" (N27), "Save (F2)" (ToolButton23),
    // "Search(F3)" (ToolButton21); disable "Manual input" (N33) and ToolButton11.
    virtual void EnablePointCommands() = 0;
    // Text of status bar panel 0.
    virtual void SetStatusText(const QString& text) = 0;
    // The hidden link marker Label3 (the run state's LinkMarker has already been set).
    virtual void SetLinkMarker(const QString& marker) = 0;
    // The mode watch's message box (OK button); it may run a modal loop.
    virtual void ShowModeMessage(const QString& text) = 0;

    // ---- the automatic-mode switches ----
    // Sets the check box "Automatic mode" (CheckBox1) without running its click handler.
    virtual void SetAutomaticModeBox(bool checked) = 0;
    // Sets the pressed state of the "Mode" button (ToolButton8).
    virtual void SetModeButtonPressed(bool pressed) = 0;
    // The menu "Automatic mode": inverts the "Mode" button's pressed state and the item's
    // check mark.
    virtual void InvertModeButtonAndMenuMark() = 0;
    // "Sound" (CheckBox3) visible or not.
    virtual void SetSoundVisible(bool visible) = 0;
    // The current chart panel Tok_Panel1 made visible.
    virtual void ShowCurrentChartPanel() = 0;
};

// The side a point value goes to: the selected column of the measurement table DBGrid2
// (column 4 left, Base_Left; column 5 right, Base_Right; any other column none).
enum class PointSide { None, Left, Right };

inline PointSide SideOfColumn(int column) {
    return column == 4 ? PointSide::Left : column == 5 ? PointSide::Right : PointSide::None;
}

// Where the next point value goes: a row of the running diagnosis's point set (in the order
// the table shows it) and a side. The diagnosis session gives it; nothing reads it off a grid.
struct PointTarget {
    int row = -1; // -1: no row
    PointSide side = PointSide::None;
};

// The stores of the running diagnosis: its measurement rows and its Utest, written by key.
class PointStore {
public:
    virtual ~PointStore() = default;

    // Where the next value goes now.
    virtual PointTarget Target() const = 0;
    // Puts the score into the target's side (nothing with PointSide::None), stores the row and
    // moves the target to the next row; on the last row it stays there.
    virtual void StorePoint(const PointTarget& target, int score) = 0;
    // Puts the score into the target's side without moving on.
    virtual void HoldPoint(const PointTarget& target, int score) = 0;
    // Stores Utest in the running diagnosis's row.
    virtual void StoreUtest(float utest) = 0;
};

// What the engine sends out.
class MeasureOutput {
public:
    virtual ~MeasureOutput() = default;
    // One command character to the device (nothing while the port is closed).
    virtual void WriteChar(char c) = 0;
    // Starts the point sound ("izmer.wav" of the working folder) without waiting for it.
    virtual void PlayPointSound() = 0;
};
