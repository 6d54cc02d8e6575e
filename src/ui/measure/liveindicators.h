#pragma once
// The live indicators of the diagnosis page: the gauges CGauge1/CGauge2 with their readouts
// (Panel2), the Utest panel Panel3, the selection chart Chart1 (Intan_Panel), the current chart
// Chart3 (Tok_Panel1), the "Overload" flash Label15 and the "Low current !" alarm Panel16. The
// class is the measurement engine's display: it maps each display operation onto these widgets,
// the diagnosis page, the auricle map, the window's commands and its status bar.
#include "measure/currenttrace.h"
#include "measure/measureports.h"

#include <QObject>
#include <QPointF>
#include <QWidget>

class ClockTimer;
class QChartView;
class QCheckBox;
class QFrame;
class QLabel;
class QLineSeries;
class QValueAxis;
class AuricleMap;
class DeviceLine;
class DiagnosisPage;
class Frame;
struct DiagnosisControls;

// A vertical bar gauge; tests and the lifecycle set it through the property "value".
class TGauge : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int value READ value WRITE setValue)
public:
    TGauge(int maximum, const QColor& colour, QWidget* parent);
    int value() const { return m_value; }
    void setValue(int v);
    int maximum() const { return m_max; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_max;
    QColor m_colour;
    int m_value = 0;
};

// A chart series found by its designer name: `clear()` for the window's handlers, the points
// for tests. Appends go straight to the series (no replot of what is there).
class TNamedSeries : public QObject {
    Q_OBJECT
public:
    TNamedSeries(const char* name, QLineSeries* series, QObject* parent);
    Q_INVOKABLE void clear();
    Q_INVOKABLE int count() const;
    QList<QPointF> points() const;
    void append(double x, double y);
    QLineSeries* series() const { return m_series; }

private:
    QLineSeries* m_series;
};

class LiveIndicators : public QObject, public MeasureDisplay {
    Q_OBJECT
public:
    // Builds the indicators into the diagnosis page `page`, all hidden. The switches of
    // `controls` move onto the Utest panel; `timer6` is the engine's settling timer.
    LiveIndicators(Frame& frame, const DiagnosisControls& controls, DiagnosisPage& diagnosis,
                   AuricleMap& map, DeviceLine& line, ClockTimer* timer6, QWidget* page);

    // ---- MeasureDisplay ----
    void ShowSelectionReading(float I, float U) override;
    void ResetReadings() override;
    void PlotSelectionPoint(float U, float I) override;
    void ShowDeterminedCurrent(float I) override;
    void ShowDiagnosisCurrent(float v) override;
    void RefreshLevelBar(float v) override;
    void ChartIdle() override;
    void ChartContact(float v) override;
    void ChartPointTaken() override;
    void ManualChartSample(float v) override;
    void ManualChartEnd() override;
    void LowCurrentAlarm() override;
    void ShowPointLayout() override;
    void ShowMeasurementView() override;
    void RestoreSelectionView() override;
    void EnablePointCommands() override;
    void SetStatusText(const QString& text) override;
    void SetLinkMarker(const QString& marker) override;
    void ShowModeMessage(const QString& text) override;
    void SetAutomaticModeBox(bool checked) override;
    void SetModeButtonPressed(bool pressed) override;
    void InvertModeButtonAndMenuMark() override;
    void SetSoundVisible(bool visible) override;
    void ShowCurrentChartPanel() override;

    // Makes the two charts over their series; the diagnosis page's first show does it, and
    // nothing is drawn before. Chart1 and Chart3 are null until then.
    void BuildCharts();

    // The reference lines of both charts (New diagnosis draws them; nothing else clears them).
    void DrawReferenceLines();
    // Timer5: the Utest readout Label7.
    void Timer5Timer();

    ClockTimer* Timer5 = nullptr; // the Utest readout follows the selection
    QFrame* Panel2 = nullptr;
    TGauge* CGauge1 = nullptr;
    TGauge* CGauge2 = nullptr;
    QLabel* Label17 = nullptr;
    QLabel* Label2 = nullptr;
    QFrame* Panel3 = nullptr;
    QLabel* Label7 = nullptr;
    QFrame* Intan_Panel = nullptr;
    QChartView* Chart1 = nullptr;
    TNamedSeries* Series1 = nullptr;
    TNamedSeries *Series2 = nullptr, *Series3 = nullptr, *Series11 = nullptr, *Series12 = nullptr;
    QFrame* Tok_Panel1 = nullptr;
    QChartView* Chart3 = nullptr;
    TNamedSeries* Series6 = nullptr;
    TNamedSeries *Series7 = nullptr, *Series8 = nullptr, *Series9 = nullptr, *Series10 = nullptr;
    QLabel* Label15 = nullptr;
    QFrame* Panel16 = nullptr;

    const CurrentReadout& readout() const { return m_readout; }
    const CurrentTrace& trace() const { return m_trace; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildGauges(QWidget* page);
    void buildUtestPanel(QWidget* page);
    void buildSelectionChart(QWidget* page);
    void buildCurrentChart(QWidget* page);
    void buildAlarms(QWidget* page);
    void apply(const CurrentTrace::Update& u);

    Frame& m_frame;
    const DiagnosisControls& m_controls;
    DiagnosisPage& m_diagnosis;
    AuricleMap& m_map;
    DeviceLine& m_line;
    ClockTimer* m_timer6;
    CurrentReadout m_readout;
    CurrentTrace m_trace;
    float m_utestShown = 0; // UtestShown
};

// What the engine sends: command characters through the line to the device, the point sound.
class WindowOutput : public MeasureOutput {
public:
    explicit WindowOutput(DeviceLine& line);
    ~WindowOutput() override;
    void WriteChar(char c) override;
    void PlayPointSound() override;

private:
    DeviceLine& m_line;
    class PointSound* m_sound = nullptr;
};
