#pragma once
// The rules of the live current display without its widgets: which diagnosis current the
// readout shows (every 20th frame), where the current gauge goes, when "Overload" flashes, and
// where each sample lands on the current chart (one sample per 20 ms of the 0..3000 ms axis,
// 150 samples before the trace wraps). The diagnosis page follows what these return.
#include <optional>

class CurrentReadout {
public:
    struct Shown {
        std::optional<float> readout; // Label17 changes to this (1 decimal)
        std::optional<int> gauge;     // CGauge1 goes to this (current × 10)
        bool overload = false;        // "Overload" flashes for half a second
    };
    // A diagnosis current frame of v µA; the gauge follows only once Utest is determined
    // (utestWhole not 0).
    Shown DiagnosisCurrent(float v, int utestWhole);
    int counter() const { return m_counter; }

    static constexpr int kEvery = 20;

private:
    int m_counter = 0; // ReadoutCounter
};

class CurrentTrace {
public:
    // What to do to the sample series (Series6), in this order: clear it, add the point (x, y),
    // clear it again (the trace wrapped).
    struct Update {
        bool clear = false;
        bool add = false;
        double x = 0;
        double y = 0;
        bool clearAfter = false;
    };

    // Automatic mode: no contact, a contact sample, a point taken.
    Update Idle();
    Update Contact(float v);
    void PointTaken() { m_idle = true; }
    // Manual mode: a point current sample (drawn at 15 from 15 µA on), a point end.
    Update ManualSample(float v);
    void ManualEnd() { m_manualStarted = false; }

    int chartIndex() const { return m_index; }
    int manualChartIndex() const { return m_manualIndex; }

    static constexpr int kStepMs = 20;
    static constexpr int kAxisMs = 3000;

private:
    int m_index = 0;       // ChartIndex
    int m_manualIndex = 0; // ManualChartIndex
    bool m_idle = false;   // IdleChart
    bool m_manualStarted = false;
    bool m_manualUsed = false;
};
