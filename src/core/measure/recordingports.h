#pragma once
// The measurement engine's display, point store and output in one object that writes down
// every call, in order, as a short text ("ShowDiagnosisCurrent 7.3", "store 7 L", "write R").
// The capture-replay tool, the engine's tests and its benchmark all run the engine on it.
#include "measure/measureports.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class RecordingPorts : public MeasureDisplay, public PointStore, public MeasureOutput {
public:
    QStringList log;      // every call, unless keepLog is off
    bool keepLog = true;  // off: only the counters and the hooks (benchmarks)
    int column = 4;       // the target's side as a table column (4 left, 5 right)
    int row = 0;          // the target's row; stores do not move it
    QByteArray written;   // characters sent to the device
    QStringList messages; // mode watch messages
    int stores = 0;       // StorePoint calls
    float lastUtest = 0;
    // Each entry as it is made (also with keepLog off), and each character sent.
    std::function<void(const QString&)> onEntry;
    std::function<void(char)> onWrite;

    static QString num(float v) { return QString::number(double(v), 'g', 6); }
    static QString side(PointSide s) {
        return s == PointSide::Left    ? QStringLiteral("L")
               : s == PointSide::Right ? QStringLiteral("R")
                                       : QStringLiteral("-");
    }
    // The entries that begin with one of the prefixes.
    QStringList only(const QStringList& prefixes) const {
        QStringList out;
        for (const QString& e : log)
            for (const QString& p : prefixes)
                if (e.startsWith(p)) {
                    out << e;
                    break;
                }
        return out;
    }
    int count(const QString& prefix) const { return int(only({prefix}).size()); }

    // ---- display ----
    void ShowSelectionReading(float I, float U) override {
        if (recording()) note("ShowSelectionReading " + num(I) + " " + num(U));
    }
    void ResetReadings() override {
        if (recording()) note("ResetReadings");
    }
    void PlotSelectionPoint(float U, float I) override {
        if (recording()) note("PlotSelectionPoint " + num(U) + " " + num(I));
    }
    void ShowDeterminedCurrent(float I) override {
        if (recording()) note("ShowDeterminedCurrent " + num(I));
    }
    void ShowDiagnosisCurrent(float v) override {
        if (recording()) note("ShowDiagnosisCurrent " + num(v));
    }
    void RefreshLevelBar(float v) override {
        if (recording()) note("RefreshLevelBar " + num(v));
    }
    void ChartIdle() override {
        if (recording()) note("ChartIdle");
    }
    void ChartContact(float v) override {
        if (recording()) note("ChartContact " + num(v));
    }
    void ChartPointTaken() override {
        if (recording()) note("ChartPointTaken");
    }
    void ManualChartSample(float v) override {
        if (recording()) note("ManualChartSample " + num(v));
    }
    void ManualChartEnd() override {
        if (recording()) note("ManualChartEnd");
    }
    void LowCurrentAlarm() override {
        if (recording()) note("LowCurrentAlarm");
    }
    void ShowPointLayout() override {
        if (recording()) note("ShowPointLayout");
    }
    void ShowMeasurementView() override {
        if (recording()) note("ShowMeasurementView");
    }
    void RestoreSelectionView() override {
        if (recording()) note("RestoreSelectionView");
    }
    void EnablePointCommands() override {
        if (recording()) note("EnablePointCommands");
    }
    void SetStatusText(const QString& text) override {
        if (recording()) note("SetStatusText" + text);
    }
    void SetLinkMarker(const QString& marker) override {
        if (recording()) note("SetLinkMarker " + marker);
    }
    void ShowModeMessage(const QString& text) override {
        if (recording()) note("ShowModeMessage");
        messages << text;
    }
    void SetAutomaticModeBox(bool on) override {
        if (recording()) note(QStringLiteral("SetAutomaticModeBox %1").arg(on));
    }
    void SetModeButtonPressed(bool on) override {
        if (recording()) note(QStringLiteral("SetModeButtonPressed %1").arg(on));
    }
    void InvertModeButtonAndMenuMark() override {
        if (recording()) note("InvertModeButtonAndMenuMark");
    }
    void SetSoundVisible(bool on) override {
        if (recording()) note(QStringLiteral("SetSoundVisible %1").arg(on));
    }
    void ShowCurrentChartPanel() override {
        if (recording()) note("ShowCurrentChartPanel");
    }

    // ---- point store ----
    PointTarget Target() const override { return PointTarget{row, SideOfColumn(column)}; }
    void StorePoint(const PointTarget& t, int score) override {
        ++stores;
        if (recording()) note(QStringLiteral("store %1 %2").arg(score).arg(side(t.side)));
    }
    void HoldPoint(const PointTarget& t, int score) override {
        if (recording()) note(QStringLiteral("hold %1 %2").arg(score).arg(side(t.side)));
    }
    void StoreUtest(float utest) override {
        lastUtest = utest;
        if (recording()) note("utest " + num(utest));
    }

    // ---- output ----
    void WriteChar(char c) override {
        written.append(c);
        if (onWrite) onWrite(c);
        if (recording()) note(QStringLiteral("write %1").arg(QLatin1Char(c)));
    }
    void PlayPointSound() override {
        if (recording()) note("sound");
    }

private:
    // Texts are only made when someone reads them (the benchmark runs with neither).
    bool recording() const { return keepLog || bool(onEntry); }
    void note(const QString& entry) {
        if (keepLog) log << entry;
        if (onEntry) onEntry(entry);
    }
};
