#include "base/virtualtime.h"
#include "base/commandboundary.h"

#include <QCoreApplication>

// A ClockTimer that waits in the virtual clock's queue.
class VirtualTimer : public ClockTimer {
public:
    VirtualTimer(VirtualTime* time, QObject* parent)
        : ClockTimer(parent), m_time(time), m_alive(time->m_alive) {}
    ~VirtualTimer() override { stop(); }

    void start() override {
        stop();
        if (m_alive.expired()) return;
        m_active = true;
        m_key = m_time->schedule(m_time->nowMs() + interval(), this, [this] { fire(); });
    }
    void stop() override {
        if (m_active && !m_alive.expired()) m_time->cancel(m_key);
        m_active = false;
    }
    bool isActive() const override { return m_active; }

private:
    void fire() {
        // As QTimer: a repeating timer is due again one interval on before its handler runs,
        // so a handler that stops it really stops it.
        if (isSingleShot())
            m_active = false;
        else
            m_key = m_time->schedule(m_time->nowMs() + interval(), this, [this] { fire(); });
        fireTimeout();
    }

    VirtualTime* m_time;
    std::weak_ptr<char> m_alive; // the clock may go before its timers
    VirtualTime::Key m_key{};
    bool m_active = false;
};

VirtualTime::~VirtualTime() = default;

VirtualTime::Key VirtualTime::schedule(qint64 due, QObject* context, std::function<void()> fn) {
    return schedule({due, m_sequence++}, context, std::move(fn));
}

VirtualTime::Key VirtualTime::schedule(const Key& key, QObject* context, std::function<void()> fn) {
    m_queue.emplace(key, Entry{std::move(fn), QPointer<QObject>(context), context != nullptr});
    return key;
}

void VirtualTime::processEvents(bool all) {
    if (!QCoreApplication::instance()) return;
    // Posted events (queued calls among them) after every entry; the full event loop pass,
    // which also polls real file descriptors and timers, costs far more, so only now and then.
    if (all || ++m_sincePoll >= kPollEvery) {
        m_sincePoll = 0;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    } else {
        QCoreApplication::sendPostedEvents();
    }
}

void VirtualTime::runNext() {
    auto first = m_queue.begin();
    Entry entry = std::move(first->second);
    if (first->first.first > m_now) m_now = first->first.first;
    m_queue.erase(first);
    if (!entry.hasContext || entry.context) entry.fn();
    processEvents(false);
}

void VirtualTime::delay(int ms) {
    // The wait's own end is an entry like any other, so what a nested wait runs and what is
    // due at the same moment keep the order they were scheduled in, as with real timers.
    waitUntil(schedule(m_now + (ms < 0 ? 0 : ms), nullptr, {}));
}

void VirtualTime::advance(qint64 ms) {
    // A test that moves the clock to a moment sees everything due at that moment run, also
    // what a callback at that moment schedules for it.
    waitUntil(schedule({m_now + (ms < 0 ? 0 : ms), m_lastSequence--}, nullptr, {}));
}

void VirtualTime::waitUntil(const Key& end) {
    bool over = false;
    m_queue[end].fn = [&over] { over = true; };
    // A callback that throws ends the wait; its end must not fire later into a gone frame.
    struct EndGuard {
        VirtualTime* time;
        const Key& end;
        const bool& over;
        ~EndGuard() {
            if (!over) time->cancel(end);
        }
    } guard{this, end, over};
    processEvents(true);
    while (!over)
        runNext();
}

ClockTimer* VirtualTime::createTimer(QObject* parent) {
    return new VirtualTimer(this, parent);
}

void VirtualTime::callLater(int ms, QObject* context, std::function<void()> fn) {
    schedule(m_now + (ms < 0 ? 0 : ms), context,
             [fn = std::move(fn)] { CommandBoundary::Run(fn); });
}

void VirtualTime::at(qint64 timeMs, std::function<void()> fn) {
    schedule(timeMs, nullptr, std::move(fn));
}
