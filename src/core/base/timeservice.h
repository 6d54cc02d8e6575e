#pragma once
// Every wait and timer of the program goes through one time service: Delay, the pauses of the
// device code and the timers with fixed intervals. The program runs on RealTime (the event
// loop and QTimer); tests install a VirtualTime, whose clock only moves when it is told to, so
// minutes of device pauses run in an instant.
//
// Timers and device links take the service that is current when they are made: install the
// test's service before making the windows and links that should run on it, and keep it
// alive until they are gone.
#include <QObject>
#include <functional>

// A timer on the time service's clock: the part of QTimer the program uses. QTimer itself
// cannot run on a virtual clock, so code that wants its timer to follow the test's clock makes
// it through TimeService::createTimer.
class ClockTimer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    int interval() const { return m_interval; }
    // Like QTimer: changing the interval of a running timer starts it again with the new one.
    void setInterval(int ms);
    bool isSingleShot() const { return m_singleShot; }
    void setSingleShot(bool on) { m_singleShot = on; }

    // (Re)starts the timer: the first timeout comes interval ms from now.
    virtual void start() = 0;
    void start(int ms);
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

signals:
    void timeout();

protected:
    // Emits timeout() through the command boundary: an error in a timer's handler is shown
    // once and never reaches the clock that fired it.
    void fireTimeout();

private:
    int m_interval = 0;
    bool m_singleShot = false;
};

class TimeService {
public:
    virtual ~TimeService() = default;

    // Milliseconds on this service's clock (a monotonic count; only differences mean anything).
    virtual qint64 nowMs() const = 0;
    // Waits at least ms while still running timers, clicks and other events.
    virtual void delay(int ms) = 0;
    // A stopped, repeating timer with interval 0, owned by parent.
    virtual ClockTimer* createTimer(QObject* parent = nullptr) = 0;
    // Runs fn once from the event loop, ms from now (0: at the next turn), unless context has
    // been destroyed by then (nullptr: the application object).
    virtual void callLater(int ms, QObject* context, std::function<void()> fn) = 0;

    // The service of the process: RealTime unless a test installed another.
    static TimeService& current();
    // Installs another service (tests); nullptr restores the real one. Not owned.
    static void install(TimeService* service);
};

// The clock of the program: the event loop on real timers.
class RealTime : public TimeService {
public:
    qint64 nowMs() const override;
    // A nested event loop on a precise single-shot timer.
    void delay(int ms) override;
    ClockTimer* createTimer(QObject* parent = nullptr) override;
    void callLater(int ms, QObject* context, std::function<void()> fn) override;
};

// Installs a service for the lifetime of the scope and puts the previous one back, also when
// a test check returns early.
class TimeServiceScope {
public:
    explicit TimeServiceScope(TimeService& service);
    ~TimeServiceScope();
    TimeServiceScope(const TimeServiceScope&) = delete;
    TimeServiceScope& operator=(const TimeServiceScope&) = delete;

private:
    TimeService* m_previous;
};
