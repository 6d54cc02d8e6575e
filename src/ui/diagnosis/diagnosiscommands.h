#pragma once
// The diagnosis page's commands and the diagnosis they run: New diagnosis, Save, Cancel,
// Delete, the page's entry rule, and what the page, its tool bar and the frame show at each
// state of the diagnosis session. It builds the page's parts (the list and table, the auricle
// pictures, the live indicators, manual input), the session and the measurement engine, and
// wires them to the line to the device.
#include "diagnosis/diagnosiscontrols.h"
#include "diagnosis/diagnosissession.h"

#include <QObject>

class AuricleMap;
class ClockTimer;
class DatabaseFiles;
class DeviceLine;
class DiagnosisPage;
class DiagnosisRecords;
class Frame;
class LiveIndicators;
class ManualInput;
class MeasurementEngine;
class QToolBar;
class QWidget;
class TForm8;
class WindowOutput;

class DiagnosisCommands : public QObject, private SessionView {
    Q_OBJECT
public:
    DiagnosisCommands(Frame& frame, DatabaseFiles& database, DeviceLine& line,
                      const DiagnosisControls& controls, QWidget* page, QToolBar* toolBar);
    ~DiagnosisCommands() override;

    // The routes window the session opens once the device has answered.
    // The routes window; while it is open no touch is taken (its Ok changes the point set).
    void SetRoutesWindow(TForm8* routes);

    void TabSheet2Show();     // entry rule of the page
    void TabSheet2Hide();     // the page is left
    void ToolButton22Click(); // new diagnosis
    void ToolButton23Click(); // save
    void ToolButton12Click(); // delete diagnosis
    void ToolButton24Click(); // cancel
    void ToolButton8Click();  // automatic mode
    // Shows the list's current diagnosis: all its points, its notes, its first bar.
    void Vivod_Conva();
    // The window closes during a diagnosis: its last values stored, or the diagnosis removed.
    void SaveAtClose();
    void DiscardAtClose();
    // The diagnosis page's tab caption, and both grids laid out again (the list through two
    // widths); the routes window uses them.
    void SetDiagnosisCaption(const QString& caption);
    // The current card's index (0 without a card).
    qint64 CurrentCardIndex() const;
    void RelayoutDiagnosisGrids(int listWidth1, int listWidth2);

    DiagnosisPage* DiagPage = nullptr;
    AuricleMap* Map = nullptr; // the auricle pictures with the point marker (its Timer7 blinks)
    LiveIndicators* Live = nullptr;
    ManualInput* Manual = nullptr; // typed Utest and point values, the prompt toggle
    DiagnosisRecords* Records = nullptr;
    DiagnosisSession* Session = nullptr;
    MeasurementEngine* Engine = nullptr;
    ClockTimer* Timer6 = nullptr; // the engine's settling timer
    ClockTimer* Timer8 = nullptr; // the engine's mode watch

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // ---- SessionView: what the window shows at each moment of a diagnosis ----
    void StateChanged(SessionState) override;
    void ShowSelectionView() override;
    void UndoStart() override;
    void ShowStarted() override;
    void ChooseRoute() override;
    void ShowSaving() override;
    void ShowSaved() override;
    void ShowCancelling() override;
    void ShowCancelled() override;
    void ShowDeviceLost(const QString& text) override;
    void ShowDeviceBack(const QString& text) override;
    void ShowTarget(int row) override;
    void ShowAttention(const QString& text) override;
    void ShowStoreFailed(int point, PointSide side, const QString& reason, bool first) override;
    void ShowRouteComplete() override;
    void ShowStoredAgain() override;
    bool AskCancel() override;

    // The rules of the page's own controls after the frame applied the state's table.
    void applyCommandState();
    void listEscape();
    void listDelete();
    void playAlarmSound();
    void gaugesToZero();
    void resetGauges(const QString& label2);
    void setControlVisible(const char* name, bool visible);
    // The "No connection with the device" status when no frame came since the marker was set.
    void showNoConnectionIfSilent(const QString& text);

    Frame& m_frame;
    DatabaseFiles& m_database;
    DeviceLine& m_line;
    DiagnosisControls m_controls;
    QWidget* m_page;
    QToolBar* m_toolBar;
    TForm8* m_routes = nullptr;
    WindowOutput* m_output = nullptr;
};
