#pragma once
// A display, point store and output for the measurement engine that write down every call,
// in order, as short texts ("ShowDiagnosisCurrent 7.3", "store 7 L", "write R").
#include "measure/measureports.h"

#include <QString>
#include <QStringList>

class EngineRecorder : public MeasureDisplay, public PointStore, public MeasureOutput {
public:
    QStringList log;
    int column = 4;
    QByteArray written;
    QStringList messages;

    static QString num(float v) { return QString::number(double(v), 'g', 6); }
    static QString side(PointSide s) {
        return s == PointSide::Left ? "L" : s == PointSide::Right ? "R" : "-";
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

    void ShowSelectionReading(float I, float U) override {
        log << "ShowSelectionReading " + num(I) + " " + num(U);
    }
    void ResetReadings() override { log << "ResetReadings"; }
    void PlotSelectionPoint(float U, float I) override {
        log << "PlotSelectionPoint " + num(U) + " " + num(I);
    }
    void ShowDeterminedCurrent(float I) override { log << "ShowDeterminedCurrent " + num(I); }
    void ShowDiagnosisCurrent(float v) override { log << "ShowDiagnosisCurrent " + num(v); }
    void RefreshLevelBar(float v) override { log << "RefreshLevelBar " + num(v); }
    void ChartIdle() override { log << "ChartIdle"; }
    void ChartContact(float v) override { log << "ChartContact " + num(v); }
    void ChartPointTaken() override { log << "ChartPointTaken"; }
    void ManualChartSample(float v) override { log << "ManualChartSample " + num(v); }
    void ManualChartEnd() override { log << "ManualChartEnd"; }
    void LowCurrentAlarm() override { log << "LowCurrentAlarm"; }
    void ShowPointLayout() override { log << "ShowPointLayout"; }
    void ShowMeasurementView() override { log << "ShowMeasurementView"; }
    void RestoreSelectionView() override { log << "RestoreSelectionView"; }
    void EnablePointCommands() override { log << "EnablePointCommands"; }
    void SetStatusText(const QString& text) override { log << "SetStatusText" + text; }
    void SetLinkMarker(const QString& marker) override { log << "SetLinkMarker " + marker; }
    void ShowModeMessage(const QString& text) override {
        log << "ShowModeMessage";
        messages << text;
    }
    void SetAutomaticModeBox(bool on) override { log << QString("SetAutomaticModeBox %1").arg(on); }
    void SetModeButtonPressed(bool on) override {
        log << QString("SetModeButtonPressed %1").arg(on);
    }
    void InvertModeButtonAndMenuMark() override { log << "InvertModeButtonAndMenuMark"; }
    void SetSoundVisible(bool on) override { log << QString("SetSoundVisible %1").arg(on); }
    void ShowCurrentChartPanel() override { log << "ShowCurrentChartPanel"; }

    PointSide SelectedSide() const override { return SideOfColumn(column); }
    void StorePoint(int score, PointSide s) override {
        log << QString("store %1 %2").arg(score).arg(side(s));
    }
    void HoldPoint(int score, PointSide s) override {
        log << QString("hold %1 %2").arg(score).arg(side(s));
    }
    void StoreUtest(float utest) override { log << "utest " + num(utest); }

    void WriteChar(char c) override {
        written.append(c);
        log << QString("write %1").arg(QLatin1Char(c));
    }
    void PlayPointSound() override { log << "sound"; }
};
