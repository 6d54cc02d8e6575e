#pragma once
// The test clock: time stands still until delay() or advance() moves it. Moving it runs the
// timers and callbacks that fall due, one after the other in time order (equal times in the
// order they were scheduled), with the posted Qt events (queued calls) processed after each,
// and never sleeps. Real input (a pseudo-terminal, a process) is polled at the start of each
// move and after every 16th entry.
// A callback may itself wait (a timer handler that calls Delay): the inner wait runs what falls
// due during it, exactly as nested event loops do in the program.
#include "base/timeservice.h"

#include <QPointer>
#include <map>
#include <memory>
#include <utility>

class VirtualTime : public TimeService {
public:
    explicit VirtualTime(qint64 startMs = 0) : m_now(startMs) {}
    ~VirtualTime() override;
    VirtualTime(const VirtualTime&) = delete;
    VirtualTime& operator=(const VirtualTime&) = delete;

    qint64 nowMs() const override { return m_now; }
    // Moves the clock ms ahead, running what falls due on the way. At the last moment, only
    // what was scheduled before the wait began runs: the same order as with real timers.
    void delay(int ms) override;
    ClockTimer* createTimer(QObject* parent = nullptr) override;
    void callLater(int ms, QObject* context, std::function<void()> fn) override;

    // For tests: moves the clock ms ahead (0: stays), running everything due up to and
    // including the new moment.
    void advance(qint64 ms);
    // Runs fn when the clock reaches timeMs (at once on the next move when that has passed).
    void at(qint64 timeMs, std::function<void()> fn);
    // Number of timers and callbacks waiting to run.
    int pending() const { return int(m_queue.size()); }

private:
    friend class VirtualTimer;
    using Key = std::pair<qint64, quint64>; // due time, order of scheduling
    struct Entry {
        std::function<void()> fn;
        QPointer<QObject> context;
        bool hasContext = false;
    };

    Key schedule(qint64 due, QObject* context, std::function<void()> fn);
    Key schedule(const Key& key, QObject* context, std::function<void()> fn);
    // Runs entries until the one at end has run.
    void waitUntil(const Key& end);
    void cancel(const Key& key) { m_queue.erase(key); }
    // Runs the earliest entry, then the posted events.
    void runNext();
    void processEvents(bool all);

    qint64 m_now;
    static constexpr int kPollEvery = 16;
    int m_sincePoll = 0;
    quint64 m_sequence = 0;
    quint64 m_lastSequence = ~quint64(0); // ends of advance(): after everything at that moment
    std::map<Key, Entry> m_queue;
    std::shared_ptr<char> m_alive = std::make_shared<char>();
};
