#include "measure/measurementengine.h"

#include "base/commandboundary.h"
#include "base/delay.h"
#include "base/korvexerror.h"
#include "base/timeservice.h"
#include "device/framedecoder.h"
#include "diagnosis/scorebar.h"

#include <cmath>

namespace {

// The bounds of the capture rules. Currents are single precision, and so are the bounds: a
// sample of exactly 0.4 µA is neither below nor above 0.4.
constexpr float kNoContactBelow = 0.4f;
constexpr float kLevelBarAbove = 0.29f;
constexpr float kOverloadFrom = 15.0f;
constexpr float kCaptureBelow = 16.0f;

constexpr int kRestartStepMs = 150; // after each of "i", "Z" and "B" of the restart
constexpr int kUtestCommandMs = 50; // between "R" and "I" when Utest is determined

ClockTimer* timerOrOwn(ClockTimer* given, QObject* owner, int interval) {
    if (given) return given;
    ClockTimer* t = TimeService::current().createTimer(owner);
    t->setInterval(interval);
    return t;
}

} // namespace

int PointScore(float v, ScoreRounding rounding) {
    if (v < 0.4f) return scorebar::ScoreZero;
    if (v < 0.7f) return scorebar::ScoreHalf;
    if (v < 1.0f) return 1;
    const float whole = std::floor(v);
    if (rounding == ScoreRounding::Truncate) return int(whole);
    // Rounded, with a fraction of exactly one half going down (7.5 stores 7, 7.51 stores 8).
    return int(whole) + (v - whole > 0.5f ? 1 : 0);
}

MeasurementEngine::MeasurementEngine(RunState& state, MeasureDisplay& display, PointStore& store,
                                     MeasureOutput& output, Timers timers, QObject* parent)
    : QObject(parent), m_run(state), m_display(display), m_store(store), m_output(output),
      m_timer6(timerOrOwn(timers.Timer6, this, kSettleMs)),
      m_timer8(timerOrOwn(timers.Timer8, this, kModeWatchMs)) {
    CommandBoundary::Connect(m_timer6, &ClockTimer::timeout, this, [this] { Timer6Timer(); });
    CommandBoundary::Connect(m_timer8, &ClockTimer::timeout, this, [this] { Timer8Timer(); });
}

bool MeasurementEngine::Settling() const {
    return m_timer6->isActive();
}

void MeasurementEngine::HandleFrame(const DecodedFrame& frame, FrameUse& use) {
    float v = frame.value;

    // What every frame of its kind does, diagnosis or not.
    switch (frame.header) {
    case FrameHeader::KorvexStandby:
        if (m_run.ResumePending) {
            restartDevice();
        } else if (m_st.SweepOpen && m_run.DiagnosisActive && !m_run.PointPhase) {
            // The device is back in standby although the sweep never ended here: its last
            // frame (Utest, or the end without one) was lost on a busy line. Sweep again
            // rather than wait for a frame that will not come.
            m_st.SweepOpen = false;
            restartDevice();
        }
        m_display.ResetReadings();
        break;
    case FrameHeader::PointCurrent:
    case FrameHeader::PointEnd:
        use.used = true; // the decoder switches its validation off
        m_display.ShowDiagnosisCurrent(v);
        break;
    default:
        break;
    }

    if (frame.header == FrameHeader::UtestSelection && m_run.DiagnosisActive) {
        // A reading of the test-voltage sweep.
        float I = frame.value;
        const float U = frame.voltage;
        m_st.SweepOpen = frame.marker == FrameMarker::Ordinary;
        m_st.LastUtest = U;
        m_st.UtestValue = U;
        if (I == 0 && U > 0) m_st.UtestValue = 0.1f;
        if (I == 0) I = 0.1f;
        v = I;
        m_display.PlotSelectionPoint(m_st.UtestValue, I);
        use.used = true;
        m_display.ShowSelectionReading(I, m_st.LastUtest);

        if (frame.marker == FrameMarker::UtestDetermined) {
            // Utest determined: stored, and the device is told to measure points.
            m_display.ShowDeterminedCurrent(I);
            m_store.StoreUtest(m_st.UtestValue);
            m_run.UtestWhole = int(m_st.UtestValue);
            // The points start afresh: nothing of the sweep counts as a touch.
            m_st.StableCount = 0;
            m_st.ContactOn = false;
            m_st.ManualPending = false;
            m_display.ShowPointLayout();
            m_display.EnablePointCommands();
            m_run.ResumePending = true;
            m_timer6->setInterval(kSettleMs);
            m_timer6->start();
            m_output.WriteChar('R');
            Delay(kUtestCommandMs);
            m_output.WriteChar('I');
            m_run.PointPhase = true;
        } else if (frame.marker == FrameMarker::UtestEnd) {
            // The determination ended; at 3.97 V it found no Utest.
            m_run.PointPhase = false;
            if (std::lround(double(m_st.LastUtest) * 100.0) == 397) m_display.LowCurrentAlarm();
            throw SilentStop{};
        }
    }

    // The level bar follows the live reading while points are measured automatically.
    if (m_run.PointPhase && m_automatic && m_run.DiagnosisActive && !Settling() &&
        v > kLevelBarAbove)
        m_display.RefreshLevelBar(v);

    // The link marker says a frame was heard.
    m_run.LinkMarker = QString::number(frame.header & 0x0F);
    m_display.SetLinkMarker(m_run.LinkMarker);

    // Capture acts only during a diagnosis: a diagnosis shown on the page but not running is
    // never written. The currents of the test-voltage sweep are the device's own, not a touch
    // of a point: they never start a contact.
    if (!m_run.DiagnosisActive) return;
    if (frame.header == FrameHeader::UtestSelection) return;
    if (m_automatic)
        automaticCapture(v);
    else
        manualCapture(frame, v);
}

void MeasurementEngine::restartDevice() {
    m_run.ResumePending = false;
    m_output.WriteChar('i');
    Delay(kRestartStepMs);
    m_output.WriteChar('Z');
    Delay(kRestartStepMs);
    m_output.WriteChar('B');
    Delay(kRestartStepMs);
    m_output.WriteChar('R');
    m_display.SetStatusText(tr("   Device in KORVEX mode"));
    m_display.RestoreSelectionView();
}

void MeasurementEngine::manualCapture(const DecodedFrame& frame, float v) {
    if (frame.header == FrameHeader::PointCurrent) {
        // M1.
        m_st.ManualPending = true;
        if (v > kLevelBarAbove) m_display.RefreshLevelBar(v);
        m_display.ManualChartSample(v);
    } else if (frame.header == FrameHeader::PointEnd) {
        // M2.
        m_display.ManualChartEnd();
        // 16 µA and more is off the scale: no score codes it, so nothing is stored.
        if (m_st.ManualPending && v < kCaptureBelow) {
            m_store.StorePoint(m_store.Target(), PointScore(v, ScoreRounding::Truncate));
        }
        m_st.ManualPending = false;
    }
}

void MeasurementEngine::automaticCapture(float v) {
    // A1. No contact.
    if (v < kNoContactBelow) {
        m_display.ChartIdle();
        m_st.StableCount = 0;
        if (m_st.ContactOn) {
            // An interrupted contact: 50 into the selected side, the row stays.
            m_store.HoldPoint(m_store.Target(), scorebar::ScoreZero);
            m_display.RefreshLevelBar(scorebar::ScoreZero);
        }
        m_st.ContactOn = false;
    }

    // A2. No point is taken while the device settles.
    if (Settling()) return;

    // A3. Contact (A4: exactly 0.4 and 16 or more go straight on to A5).
    if (v > kNoContactBelow && v < kCaptureBelow) {
        m_run.StableThreshold = kContactThreshold;
        m_display.ChartContact(v);
        m_st.ContactOn = true;
        m_st.ManualPending = true;

        if (m_run.PointPhase && v >= kOverloadFrom) {
            m_st.ContactOn = false;
            m_store.StorePoint(m_store.Target(), 15);
            pause(kOverloadWaitMs);
            throw SilentStop{};
        }

        const float d = std::trunc(float(m_st.ReferenceValue) - v);
        if (d >= -1.0f && d <= 1.0f)
            ++m_st.StableCount;
        else
            m_st.StableCount = 0;

        if (++m_st.ReferenceAge > 10) {
            m_st.ReferenceValue = int(std::trunc(v));
            m_st.ReferenceAge = 0;
        }
    }

    // A5. Taking the point.
    // At least one stable sample: a threshold of 0 must not take a point without a touch.
    if (m_st.StableCount > 0 && m_st.StableCount >= m_run.StableThreshold) {
        if (m_sound) m_output.PlayPointSound();
        m_store.StorePoint(m_store.Target(), PointScore(v, ScoreRounding::RoundHalfDown));
        m_display.ChartPointTaken();
        m_st.ContactOn = false;
        m_st.StableCount = 0;
        pause(m_run.PauseMs);
    }
}

void MeasurementEngine::pause(int ms) {
    if (onPause) onPause(ms);
    Delay(ms);
}

void MeasurementEngine::Timer6Timer() {
    m_display.ShowMeasurementView();
    m_timer6->stop();
}

void MeasurementEngine::Timer8Timer() {
    m_timer8->stop();
    if (m_run.ShownMode == m_run.DeviceMode) {
        m_timer8->start();
        return;
    }
    QString text;
    switch (m_run.DeviceMode.unicode()) {
    case '0':
        text = tr("Device is switched over into terapy mode \nPress Save or Cancel "
                  "diagnosis key");
        break;
    case '1':
        text = tr("Device is switched over into FOLL mode \nPress Save or Cancel "
                  "diagnosis key");
        break;
    case '2':
        // Begins with the Cyrillic letter А.
        text = tr("АDevice is switched over into KORVEX mode \nPress Save or "
                  "Cancel diagnosis key");
        break;
    default:
        // Any other mode: no message, the watch goes on.
        m_timer8->start();
        return;
    }
    m_display.ShowModeMessage(text);
    // Acknowledged once; the watch stays off until the next diagnosis starts it.
    m_run.ShownMode = m_run.DeviceMode;
}

void MeasurementEngine::SetModesAtStart(bool automatic, bool sound) {
    m_sound = sound;
    m_display.SetModeButtonPressed(automatic);
    m_automatic = automatic;
    m_display.SetAutomaticModeBox(automatic);
    CheckBox1Click(automatic);
}

void MeasurementEngine::CheckBox1Click(bool checked) {
    m_automatic = checked;
    m_display.SetSoundVisible(checked);
    m_display.ShowCurrentChartPanel();
}

void MeasurementEngine::ToolButton8Click() {
    m_automatic = !m_automatic;
    m_display.SetAutomaticModeBox(m_automatic);
    CheckBox1Click(m_automatic);
}

void MeasurementEngine::N31Click() {
    ToolButton8Click();
    m_display.InvertModeButtonAndMenuMark();
}
