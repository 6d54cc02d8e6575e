/*
 * Runs waits and timers on the Qt event loop and keeps the process-wide pointer that selects the
 * time service. While that pointer is null, current() hands out the static RealTime. Timer
 * handlers and callLater callbacks both run through CommandBoundary::Run.
 */
#include "base/timeservice.h"
#include "base/commandboundary.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

void ClockTimer::setInterval(int ms) {
    m_interval = ms < 0 ? 0 : ms;
    // start() is the subclass's override and reads the interval just stored, so the assignment
    // must come first.
    if (isActive()) start();
}

void ClockTimer::start(int ms) {
    setInterval(ms);
    start();
}

namespace {

// A ClockTimer on a QTimer.
class RealTimer : public ClockTimer {
public:
    explicit RealTimer(QObject* parent) : ClockTimer(parent), m_timer(new QTimer(this)) {
        m_timer->setTimerType(Qt::PreciseTimer);
        connect(m_timer, &QTimer::timeout, this, [this] { fireTimeout(); });
    }
    void start() override {
        // The QTimer learns the mode only here: setSingleShot on a running timer takes effect at
        // the next start().
        m_timer->setSingleShot(isSingleShot());
        m_timer->start(interval());
    }
    void stop() override { m_timer->stop(); }
    bool isActive() const override { return m_timer->isActive(); }

private:
    QTimer* m_timer;
};

RealTime g_realTime;
TimeService* g_current = nullptr;

} // namespace

TimeService& TimeService::current() {
    return g_current ? *g_current : g_realTime;
}

void TimeService::install(TimeService* service) {
    g_current = service;
}

qint64 RealTime::nowMs() const {
    // Counted from the first call: only differences mean anything.
    static const QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

void RealTime::delay(int ms) {
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The timeout needs a running event loop, so even with 0 ms it cannot arrive before exec() and
    // lose the quit.
    timer.start(ms < 0 ? 0 : ms);
    loop.exec();
}

ClockTimer* RealTime::createTimer(QObject* parent) {
    return new RealTimer(parent);
}

void RealTime::callLater(int ms, QObject* context, std::function<void()> fn) {
    if (!context) context = QCoreApplication::instance();
    // The capture moves the old fn out before the assignment, so the wrapper does not call itself.
    fn = [fn = std::move(fn)] { CommandBoundary::Run(fn); };
    if (ms <= 0)
        QMetaObject::invokeMethod(context, std::move(fn), Qt::QueuedConnection);
    else
        QTimer::singleShot(ms, Qt::PreciseTimer, context, std::move(fn));
}

// The previous service is saved before install replaces it; nested scopes must therefore end in
// reverse order.
TimeServiceScope::TimeServiceScope(TimeService& service) : m_previous(g_current) {
    TimeService::install(&service);
}

TimeServiceScope::~TimeServiceScope() {
    TimeService::install(m_previous);
}

void ClockTimer::fireTimeout() {
    CommandBoundary::Run([this] { emit timeout(); });
}
