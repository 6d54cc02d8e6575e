#include "diagnosis/diagnosissession.h"

#include "base/runstate.h"
#include "base/timeservice.h"
#include "device/devicelink.h"
#include "diagnosis/diagnosisrecords.h"
#include "measure/measurementengine.h"

namespace {
using S = SessionState;
using C = SessionCommand;

// The commands each state allows. A start that still waits for the device can only be ended
// (Cancel, Esc, closing the window); while the closing commands go out, nothing runs.
bool allowedWhileBrowsing(C c) {
    switch (c) {
    case C::Save:
    case C::Cancel:
    case C::ManualInput: // typed values belong to a running diagnosis only
    case C::AutomaticMode:
        return false;
    default:
        return true;
    }
}

bool allowedWhileMeasuring(C c, bool utestKnown, bool deviceLost) {
    switch (c) {
    case C::Save:
        return utestKnown;
    case C::Cancel:
    case C::ManualInput:
    case C::CloseWindow:
        return true;
    case C::AutomaticMode:
    case C::Routes:
        return !deviceLost;
    case C::PortChoice: // the doctor may point the program at the device again
        return deviceLost;
    default:
        return false;
    }
}

} // namespace

bool SessionAllows(SessionState state, SessionCommand command) {
    switch (state) {
    case S::Browsing:
        return allowedWhileBrowsing(command);
    case S::DeviceCheck:
    case S::DataCheck:
        return command == C::Cancel || command == C::CloseWindow;
    case S::UtestSelection:
        return allowedWhileMeasuring(command, false, false);
    case S::Measuring:
        return allowedWhileMeasuring(command, true, false);
    case S::DeviceLost:
        return allowedWhileMeasuring(command, true, true);
    case S::Closing:
        return false;
    }
    return false;
}

const char* SessionStateName(SessionState state) {
    switch (state) {
    case S::Browsing:
        return "browsing";
    case S::DeviceCheck:
        return "device check";
    case S::DataCheck:
        return "data check";
    case S::UtestSelection:
        return "Utest selection";
    case S::Measuring:
        return "measuring";
    case S::DeviceLost:
        return "device lost";
    case S::Closing:
        return "closing";
    }
    return "?";
}

QString DiagnosisSession::NotTurnedOnText() {
    return tr("Device in not turned on or the Com-port is not chosen\n      Check Com-port "
              "settings\n  Turn the device on and try again.");
}

QString DiagnosisSession::DeviceLostText() {
    return tr("The connection with the device is lost.\nThe points measured so far are kept.\n"
              "Check the cable: the diagnosis goes on as soon as the device is back.");
}

QString DiagnosisSession::DeviceBackText() {
    return tr("   The device is back: the diagnosis goes on");
}

DiagnosisSession::DiagnosisSession(RunState& run, DiagnosisRecords& records, SessionView& view,
                                   std::function<DeviceLink*()> link, QObject* parent)
    : QObject(parent), m_run(run), m_records(records), m_view(view), m_link(std::move(link)),
      m_store(records) {
    m_store.onMoved = [this](int row) { m_view.ShowTarget(row); };
    m_store.onStoreFailed = [this](int point, PointSide side, const QString& reason) {
        m_view.ShowStoreFailed(point, side, reason, !m_failureShown);
        m_failureShown = true;
    };
    m_store.onStoredAgain = [this] { m_view.ShowStoredAgain(); };
    m_store.onComplete = [this] { m_view.ShowRouteComplete(); };
    m_store.onUtest = [this] {
        if (m_state == S::UtestSelection) setState(S::Measuring);
    };
    TimeService& time = TimeService::current();
    m_step = time.createTimer(this);
    m_step->setSingleShot(true);
    connect(m_step, &ClockTimer::timeout, this, [this] {
        auto next = std::move(m_next);
        m_next = nullptr;
        if (next) next();
    });
    m_deadline = time.createTimer(this);
    m_deadline->setSingleShot(true);
    connect(m_deadline, &ClockTimer::timeout, this, [this] {
        if (m_state == S::DeviceCheck && !m_answered) failStart(false);
    });
    m_reopen = time.createTimer(this);
    m_reopen->setInterval(kReopenMs);
    connect(m_reopen, &ClockTimer::timeout, this, [this] { tryReopen(); });
}

DiagnosisSession::~DiagnosisSession() = default;

void DiagnosisSession::setState(SessionState state) {
    if (m_state == state) return;
    m_state = state;
    m_view.StateChanged(state);
}

void DiagnosisSession::after(int ms, std::function<void()> next) {
    m_next = std::move(next);
    m_step->start(ms);
}

void DiagnosisSession::stopSteps() {
    m_step->stop();
    m_next = nullptr;
    m_deadline->stop();
    m_watching = false;
}

DeviceLink* DiagnosisSession::link() const {
    return m_link ? m_link() : nullptr;
}

void DiagnosisSession::write(char c) {
    if (DeviceLink* l = link()) l->WriteChar(c);
}

// ---------------------------------------------------------------- the start

bool DiagnosisSession::New(qint64 card) {
    if (!Allows(C::NewDiagnosis)) return false;
    m_card = card;
    m_store.End();
    m_failureShown = false;
    m_run.DeviceMode = QLatin1Char('2');
    m_run.ShownMode = QLatin1Char('2');
    m_run.DeviceHeard = false;
    m_run.PointPhase = false;
    setState(S::DeviceCheck);
    DeviceLink* l = link();
    try {
        if (!l) throw std::runtime_error("no device link");
        if (!l->Active()) {
            l->Close();
            l->Open(); // throws with the system's reason
            l->SetRTS(true);
            l->SetDTR(false);
        }
    } catch (...) {
        setState(S::Browsing);
        throw;
    }
    l->PurgeReadWrite();
    after(kPurgeWaitMs, [this] { sendB(); });
    return true;
}

void DiagnosisSession::sendB() {
    m_answered = false;
    m_firstLookDone = false;
    m_lastByte = 0;
    m_watching = true;
    write('B');
    // The device answers at once, but the answer is looked at only after the first second,
    // as the device needs it to settle; "R2" arriving later still counts until the deadline.
    after(kFirstLookMs, [this] {
        m_firstLookDone = true;
        lookForAnswer();
    });
    m_deadline->start(kAnswerDeadlineMs);
}

void DiagnosisSession::BytesReceived(QByteArrayView bytes) {
    if (!m_watching) return;
    for (char c : bytes) {
        if (m_lastByte == 'R' && c == '2') m_answered = true;
        m_lastByte = c;
    }
    if (m_answered && m_firstLookDone && m_state == S::DeviceCheck) {
        // Decided from the next turn of the event loop, not inside the decoder's notification.
        m_watching = false;
        after(0, [this] { lookForAnswer(); });
    }
}

void DiagnosisSession::lookForAnswer() {
    if (m_state != S::DeviceCheck) return;
    if (m_answered) answered();
    // Otherwise the bytes still to come or the deadline decide.
}

void DiagnosisSession::answered() {
    stopSteps();
    m_view.ShowSelectionView();
    m_run.DiagnosisActive = true;
    m_run.UtestWhole = 0;
    setState(S::DataCheck);
    after(kDataCheckMs, [this] { dataCheck(); });
}

void DiagnosisSession::dataCheck() {
    // Something must have arrived since the start, and the port must still be open.
    DeviceLink* l = link();
    if (!m_run.DeviceHeard || !l || !l->Active()) {
        failStart(true);
        return;
    }
    try {
        m_store.Begin(m_card, m_records.Create(m_card, m_today ? m_today() : QDate::currentDate()));
    } catch (...) {
        endStart();
        m_view.UndoStart();
        throw;
    }
    setState(S::UtestSelection);
    m_view.ShowStarted();
    if (m_engine) m_engine->Timer8()->start(MeasurementEngine::kModeWatchMs);
    m_view.ChooseRoute();
}

void DiagnosisSession::failStart(bool undoView) {
    endStart();
    m_view.ShowAttention(NotTurnedOnText());
    if (undoView) m_view.UndoStart();
}

void DiagnosisSession::endStart() {
    stopSteps();
    m_run.DiagnosisActive = false;
    m_store.End();
    setState(S::Browsing);
}

// ---------------------------------------------------------------- save and cancel

void DiagnosisSession::silenceTimers() {
    // No restart on the next standby frame, no settling view, no mode watch, no reopening.
    m_reopen->stop();
    m_run.ResumePending = false;
    if (m_engine) {
        m_engine->Timer6()->stop();
        m_engine->Timer8()->stop();
    }
}

void DiagnosisSession::disarm() {
    // Nothing of the diagnosis may act after it.
    silenceTimers();
    m_run.PointPhase = false;
    m_run.DiagnosisActive = false;
    if (m_engine) m_engine->state() = MeasurementState{};
}

bool DiagnosisSession::Save() {
    if (!Allows(C::Save)) return false;
    // The device is told to stop now: a standby frame must not start it again meanwhile.
    silenceTimers();
    m_view.ShowSaving();
    setState(S::Closing);
    write('i');
    after(kCommandStepMs, [this] {
        write('R');
        try {
            m_records.Store();
        } catch (...) {
            // Nothing is lost: the diagnosis stays open, Save can be pressed again.
            setState(S::Measuring);
            throw;
        }
        disarm();
        m_store.End();
        setState(S::Browsing);
        m_view.ShowSaved();
        write('Z');
    });
    return true;
}

bool DiagnosisSession::Cancel() {
    if (!Allows(C::Cancel)) return false;
    if (m_state == S::DeviceCheck || m_state == S::DataCheck) {
        // Nothing is stored yet: the start simply ends.
        const bool shown = m_state == S::DataCheck;
        endStart();
        if (shown) m_view.UndoStart();
        return true;
    }
    if (m_engine) m_engine->Timer8()->stop();
    if (!m_view.AskCancel()) return false;
    // The question may have waited while the state moved on (the device came back, say);
    // a diagnosis that ended meanwhile is not cancelled twice.
    if (!HasDiagnosis() || !SessionAllows(m_state, C::Cancel)) return false;
    m_view.ShowCancelling();
    disarm();
    setState(S::Closing);
    // The device's restart sequence, a step each 150 ms.
    sendRestart([this] { finishCancel(); });
    return true;
}

void DiagnosisSession::finishCancel() {
    const qint64 card = m_card;
    const int number = m_store.Number();
    m_store.End();
    setState(S::Browsing);
    m_records.Remove(card, number);
    m_view.ShowCancelled();
    write('Z');
}

void DiagnosisSession::StoreAtClose() {
    stopSteps();
    m_reopen->stop();
    m_records.Store();
}

void DiagnosisSession::DiscardAtClose() {
    stopSteps();
    m_reopen->stop();
    if (HasDiagnosis()) m_records.Remove(m_card, m_store.Number());
    disarm();
    m_store.End();
    m_state = S::Browsing;
}

// ---------------------------------------------------------------- the device lost

void DiagnosisSession::LinkClosed() {
    switch (m_state) {
    case S::DeviceCheck:
    case S::DataCheck:
        failStart(m_state == S::DataCheck);
        return;
    case S::UtestSelection:
    case S::Measuring:
        m_lostFrom = m_state;
        setState(S::DeviceLost);
        m_view.ShowDeviceLost(DeviceLostText());
        m_reopen->start();
        return;
    default:
        return;
    }
}

void DiagnosisSession::tryReopen() {
    if (m_state != S::DeviceLost) {
        m_reopen->stop();
        return;
    }
    DeviceLink* l = link();
    if (!l) return;
    if (!l->Active()) {
        try {
            l->Open();
            l->SetRTS(true);
            l->SetDTR(false);
        } catch (...) {
            return; // not back yet: tried again on the next tick
        }
    }
    m_reopen->stop();
    l->PurgeReadWrite();
    // Whatever the device did meanwhile (switched off and on, or left measuring points), it
    // is started again and selects Utest anew; the points then go on from the target row.
    m_run.PointPhase = false;
    m_run.ResumePending = false;
    if (m_engine) {
        m_engine->Timer6()->stop();
        m_engine->state() = MeasurementState{};
    }
    setState(m_lostFrom);
    m_view.ShowDeviceBack(DeviceBackText());
    sendRestart([] {});
}

void DiagnosisSession::sendRestart(std::function<void()> done) {
    write('i');
    after(kCommandStepMs, [this, done] {
        write('Z');
        after(kCommandStepMs, [this, done] {
            write('B');
            after(kCommandStepMs, [this, done] {
                write('R');
                done();
            });
        });
    });
}

// ---------------------------------------------------------------- stores

void DiagnosisSession::SelectPoint(int row, PointSide side) {
    m_store.Select(row, side);
}

bool DiagnosisSession::StoreTypedUtest(double utest) {
    return Allows(C::ManualInput) && m_store.StoreTypedUtest(utest);
}

bool DiagnosisSession::StoreTypedPoint(int score) {
    return Allows(C::ManualInput) && m_store.StoreTypedPoint(score);
}
