#pragma once
// One diagnosis from New diagnosis to Save or Cancel, as explicit states driven by events: the
// device's bytes, the link closing, timers of the time service and the doctor's commands. No
// step waits in a nested event loop, so a key pressed while the start waits for the device can
// never run in the middle of it: every command asks the state table first, and the window
// enables its buttons, menus and keys from the same table.
//
// The session owns the measurement engine's point store (Store()): it gives the engine the
// explicit (row, side) the next value goes to, and writes every value and the Utest into the
// running diagnosis by its key (card, number), never into "whatever the list shows".
//
// What the window shows at each step is the view's business (SessionView); the session says
// when. Widget-free: tests run it on the in-process simulated device, a virtual clock and a
// real database file.
#include "device/bytesource.h"
#include "diagnosis/diagnosispointstore.h"

#include <QByteArrayView>
#include <QDate>
#include <QObject>
#include <QString>
#include <functional>

class ClockTimer;
class DeviceLink;
class DiagnosisRecords;
class MeasurementEngine;
struct RunState;

enum class SessionState {
    Browsing,       // no diagnosis runs: the saved diagnoses of the card are shown
    DeviceCheck,    // "B" sent (or about to be), the device's "R2" awaited
    DataCheck,      // the selection view shown; checking that the device still sends
    UtestSelection, // records created; the device selects the test voltage
    Measuring,      // Utest known: points are taken
    DeviceLost,     // the port closed during the diagnosis; reopened as soon as it can be
    Closing,        // Save or Cancel is sending its closing commands to the device
};

// Commands the window offers; each state allows some of them (SessionAllows).
enum class SessionCommand {
    NewDiagnosis,
    Save,
    Cancel,          // also Esc on the page: ends a start that is still waiting
    DeleteDiagnosis, // the Delete command and Del in the list
    ChooseDiagnosis, // another diagnosis of the list shown
    ListReset,       // Esc in the list outside a diagnosis
    ManualInput,     // F4, typed Utest and typed point values
    AutomaticMode,
    Routes,
    Report,
    ChangeCard,
    ChangePage,
    FileCommands,
    PortChoice,
    CloseWindow,
};

bool SessionAllows(SessionState state, SessionCommand command);
const char* SessionStateName(SessionState state);

// What the session asks the window to show. Each call comes once, at the moment named.
class SessionView {
public:
    virtual ~SessionView() = default;
    // The state changed (commands are enabled from the table).
    virtual void StateChanged(SessionState state) = 0;
    // The device answered: the selection view (gauges, selection chart) and the locks.
    virtual void ShowSelectionView() = 0;
    // A start that showed the selection view failed or was ended: the page as before it.
    virtual void UndoStart() = 0;
    // The records exist: the new diagnosis shown, the other pages locked; then the route.
    virtual void ShowStarted() = 0;
    virtual void ChooseRoute() = 0;
    // Save has told the device to stop: readouts to 0.
    virtual void ShowSaving() = 0;
    // Save is complete: the browsing page.
    virtual void ShowSaved() = 0;
    // Cancel was confirmed: maps, entry box and legend hidden (before the device is told).
    virtual void ShowCancelling() = 0;
    // Cancel has restarted the device and removed the diagnosis: the browsing page.
    virtual void ShowCancelled() = 0;
    // The port closed during the diagnosis, or is back.
    virtual void ShowDeviceLost(const QString& text) = 0;
    virtual void ShowDeviceBack(const QString& text) = 0;
    // A stored point moved the target to `row` of the point set.
    virtual void ShowTarget(int row) = 0;
    virtual void ShowAttention(const QString& text) = 0;
    // A point was not stored (the file cannot be written): said in a box the first time,
    // in the status bar while it goes on failing.
    virtual void ShowStoreFailed(int point, PointSide side, const QString& reason, bool first) = 0;
    // Points are stored again after failures.
    virtual void ShowStoredAgain() = 0;
    // Every point of the shown route has its score; touches now store nothing.
    virtual void ShowRouteComplete() = 0;
    // "Cancel diagnosis ?"; true on Yes.
    virtual bool AskCancel() = 0;
};

class DiagnosisSession : public QObject {
    Q_OBJECT
public:
    // Waits of the start and the closing commands, in ms.
    static constexpr int kPurgeWaitMs = 300;       // after the purge, before "B"
    static constexpr int kFirstLookMs = 1000;      // after "B": the first look for "R2"
    static constexpr int kAnswerDeadlineMs = 3000; // after "B": no "R2" by then is no device
    static constexpr int kDataCheckMs = 200;       // the selection view before the data check
    static constexpr int kCommandStepMs = 150;     // between the closing commands
    static constexpr int kReopenMs = 1000;         // a lost port is tried again this often

    // Texts of the attention box and the status panel, in the language of the translator
    // installed when they are asked for.
    static QString NotTurnedOnText();
    static QString DeviceLostText();
    static QString DeviceBackText();

    // `link` gives the device link when it is needed (it may be made late). Everything given
    // must outlive the session. The timers are made on the time service current now.
    DiagnosisSession(RunState& run, DiagnosisRecords& records, SessionView& view,
                     std::function<DeviceLink*()> link, QObject* parent = nullptr);
    ~DiagnosisSession() override;

    // The engine whose restart, settling and mode watch the closing commands disarm.
    void SetEngine(MeasurementEngine* engine) { m_engine = engine; }
    // The date a new diagnosis gets (tests); today's date when none is set.
    void SetToday(std::function<QDate()> today) { m_today = std::move(today); }

    SessionState State() const { return m_state; }
    // The run-time state shared with the decoder and the engine.
    RunState& Run() const { return m_run; }
    // The state's table; a device lost before Utest was known has nothing to save yet (as
    // during the Utest selection itself).
    bool Allows(SessionCommand command) const {
        if (m_state == SessionState::DeviceLost && command == SessionCommand::Save)
            return m_store.UtestKnown();
        return SessionAllows(m_state, command);
    }
    // A diagnosis has records in the file (from their creation to Save or Cancel).
    bool HasDiagnosis() const { return m_store.Running(); }
    qint64 Card() const { return m_card; }
    int Number() const { return m_store.Number(); }
    bool UtestKnown() const { return m_store.UtestKnown(); }
    // The engine's point store: the running diagnosis's rows, by key.
    DiagnosisPointStore& Store() { return m_store; }

    // ---- the doctor's commands; false (nothing done) when the state refuses them ----
    bool New(qint64 card);
    bool Save();
    // During a start that still waits for the device: ends it (nothing is stored). During a
    // diagnosis: asks, then restarts the device and removes the diagnosis.
    bool Cancel();
    // The window closes during a diagnosis: stores what is pending (Yes) or removes the
    // diagnosis (No), without talking to the device.
    void StoreAtClose();
    void DiscardAtClose();

    // ---- manual input (typed values go to the running diagnosis) ----
    // A typed Utest; the diagnosis then measures points.
    bool StoreTypedUtest(double utest);
    // A typed score for the target; the target moves on.
    bool StoreTypedPoint(int score);

    // ---- events ----
    // Bytes as they arrived from the device, before decoding (the "R2" answer is looked for
    // in everything that came after "B", whatever frames came before it).
    void BytesReceived(QByteArrayView bytes);
    // The port closed (the cable pulled, the device gone, or closed by the program).
    void LinkClosed();
    // The doctor selected a cell of the measurement table (row of the point set).
    void SelectPoint(int row, PointSide side);

private:
    void setState(SessionState state);
    // Runs `next` after `ms` on the session's step timer (one step pending at a time).
    void after(int ms, std::function<void()> next);
    void stopSteps();
    DeviceLink* link() const;
    void write(char c);
    void sendB();
    void lookForAnswer();
    void answered();
    void dataCheck();
    void failStart(bool undoView);
    void endStart();      // a start that ends without a diagnosis
    void silenceTimers(); // Save: nothing may restart the device while it is told to stop
    void disarm();        // the diagnosis is over: nothing of it acts any more
    void finishCancel();
    void tryReopen();
    // "i", "Z", "B", "R", 150 ms apart, then `done`.
    void sendRestart(std::function<void()> done);

    RunState& m_run;
    DiagnosisRecords& m_records;
    SessionView& m_view;
    std::function<DeviceLink*()> m_link;
    std::function<QDate()> m_today;
    MeasurementEngine* m_engine = nullptr;
    ClockTimer* m_step = nullptr;     // the next step of the start or of the closing commands
    ClockTimer* m_deadline = nullptr; // no "R2" by then: no device
    ClockTimer* m_reopen = nullptr;
    std::function<void()> m_next;

    SessionState m_state = SessionState::Browsing;
    SessionState m_lostFrom = SessionState::Measuring;
    qint64 m_card = 0;
    DiagnosisPointStore m_store;
    // The "R2" watch: armed when "B" is sent.
    bool m_watching = false;
    bool m_answered = false;
    bool m_firstLookDone = false;
    bool m_failureShown = false; // the box about a point not stored, once per diagnosis
    char m_lastByte = 0;
};

// The device's input as the frame decoder reads it, each byte also shown to the session: the
// answer to "B" is looked for in everything that arrives, bytes the decoder discards included.
class SessionByteTap : public ByteSource {
public:
    SessionByteTap(ByteSource& source, DiagnosisSession* session)
        : m_source(source), m_session(session) {}
    int BytesWaiting() override { return m_source.BytesWaiting(); }
    bool ReadChar(char& c) override {
        if (!m_source.ReadChar(c)) return false;
        if (m_session) m_session->BytesReceived(QByteArrayView(&c, 1));
        return true;
    }

private:
    ByteSource& m_source;
    DiagnosisSession* m_session;
};
