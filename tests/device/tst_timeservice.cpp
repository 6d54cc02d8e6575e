// The time service: the virtual clock's order of timers and callbacks, nesting, single-shot and
// repeating timers, and Delay on whichever service is installed.
#include "base/delay.h"
#include "base/timeservice.h"
#include "base/virtualtime.h"

#include <QMetaObject>
#include <QTest>
#include <memory>
#include <stdexcept>

class TestTimeService : public QObject {
    Q_OBJECT
private slots:
    void timersRunInTimeOrder();
    void nestedDelaysRunWhatFallsDue();
    void singleShotAndRepeating_data();
    void singleShotAndRepeating();
    void handlerThatStopsItsTimer();
    void postedEventsRunBetweenTimers();
    void callbacksOfDestroyedObjectsDoNotRun();
    void throwingCallbackLeavesTheClockUsable();
    void longPausesOnTheVirtualClock();
    void realTimeIsTheDefault();
};

namespace {
ClockTimer* makeTimer(TimeService& time, QObject* owner, int interval, bool singleShot,
                      std::function<void()> onTimeout) {
    ClockTimer* t = time.createTimer(owner);
    t->setInterval(interval);
    t->setSingleShot(singleShot);
    QObject::connect(t, &ClockTimer::timeout, owner, std::move(onTimeout));
    return t;
}
} // namespace

void TestTimeService::timersRunInTimeOrder() {
    VirtualTime vt(1000);
    QObject owner;
    QStringList log;
    auto stamp = [&](const char* what) {
        log << QStringLiteral("%1@%2").arg(QLatin1String(what)).arg(vt.nowMs() - 1000);
    };
    // Started in the order a, b, c; the callback at 20 is scheduled after c.
    makeTimer(vt, &owner, 30, true, [&] { stamp("a"); })->start();
    makeTimer(vt, &owner, 10, true, [&] { stamp("b"); })->start();
    makeTimer(vt, &owner, 20, true, [&] { stamp("c"); })->start();
    vt.at(1020, [&] { stamp("at"); });
    vt.callLater(20, &owner, [&] { stamp("later"); });
    vt.advance(25);
    QCOMPARE(vt.nowMs(), 1025);
    QCOMPARE(log, (QStringList{"b@10", "c@20", "at@20", "later@20"}));
    vt.advance(100);
    QCOMPARE(log.last(), QStringLiteral("a@30"));
    QCOMPARE(vt.nowMs(), 1125);
    QCOMPARE(vt.pending(), 0);
}

void TestTimeService::nestedDelaysRunWhatFallsDue() {
    VirtualTime vt;
    TimeServiceScope scope(vt);
    QObject owner;
    QStringList log;
    auto stamp = [&](const QString& what) {
        log << QStringLiteral("%1@%2").arg(what).arg(vt.nowMs());
    };
    makeTimer(vt, &owner, 10, true, [&] {
        stamp(QStringLiteral("t1 begins"));
        Delay(50); // a handler that waits, as the device code does
        stamp(QStringLiteral("t1 ends"));
    })->start();
    makeTimer(vt, &owner, 20, true, [&] { stamp(QStringLiteral("t2")); })->start();
    makeTimer(vt, &owner, 100, true, [&] { stamp(QStringLiteral("t3")); })->start();

    vt.advance(30);
    // The outer wait was over at 30, but it returns only when the handler's wait has.
    QCOMPARE(log, (QStringList{"t1 begins@10", "t2@20", "t1 ends@60"}));
    QCOMPARE(vt.nowMs(), 60);
    vt.advance(40);
    QCOMPARE(log.last(), QStringLiteral("t3@100"));
}

void TestTimeService::singleShotAndRepeating_data() {
    QTest::addColumn<bool>("singleShot");
    QTest::addColumn<int>("advance");
    QTest::addColumn<int>("restartAt"); // -1: never
    QTest::addColumn<QList<qint64>>("fired");
    QTest::addColumn<bool>("activeAfter");
    QTest::newRow("single shot") << true << 350 << -1 << QList<qint64>{100} << false;
    QTest::newRow("repeating") << false << 350 << -1 << QList<qint64>{100, 200, 300} << true;
    QTest::newRow("repeating, last at the end")
        << false << 300 << -1 << QList<qint64>{100, 200, 300} << true;
    QTest::newRow("restart postpones")
        << false << 350 << 150 << QList<qint64>{100, 250, 350} << true;
    QTest::newRow("single shot restarted before it fired")
        << true << 350 << 50 << QList<qint64>{150} << false;
}

void TestTimeService::singleShotAndRepeating() {
    QFETCH(bool, singleShot);
    QFETCH(int, advance);
    QFETCH(int, restartAt);
    QFETCH(QList<qint64>, fired);
    QFETCH(bool, activeAfter);
    VirtualTime vt;
    QObject owner;
    QList<qint64> times;
    ClockTimer* t = makeTimer(vt, &owner, 100, singleShot, [&] { times << vt.nowMs(); });
    QVERIFY(!t->isActive());
    t->start();
    QVERIFY(t->isActive());
    if (restartAt >= 0) vt.at(restartAt, [&] { t->start(); });
    vt.advance(advance);
    QCOMPARE(times, fired);
    QCOMPARE(t->isActive(), activeAfter);
}

void TestTimeService::handlerThatStopsItsTimer() {
    VirtualTime vt;
    QObject owner;
    int fired = 0;
    ClockTimer* t = nullptr;
    t = makeTimer(vt, &owner, 100, false, [&] {
        if (++fired == 2) t->stop();
    });
    t->start();
    vt.advance(1000);
    QCOMPARE(fired, 2);
    QVERIFY(!t->isActive());
    QCOMPARE(vt.pending(), 0);
    // Changing the interval of a stopped timer does not start it; of a running one restarts it.
    t->setInterval(50);
    QVERIFY(!t->isActive());
    t->start(30);
    QCOMPARE(t->interval(), 30);
    vt.advance(20);
    t->setInterval(40); // due at 60 now, not 30
    vt.advance(30);
    QCOMPARE(fired, 2);
    vt.advance(10);
    QCOMPARE(fired, 3);
}

void TestTimeService::postedEventsRunBetweenTimers() {
    VirtualTime vt;
    QObject owner;
    QStringList log;
    makeTimer(vt, &owner, 10, true, [&] {
        log << QStringLiteral("first");
        QMetaObject::invokeMethod(
            &owner, [&] { log << QStringLiteral("posted"); }, Qt::QueuedConnection);
    })->start();
    makeTimer(vt, &owner, 10, true, [&] { log << QStringLiteral("second"); })->start();
    vt.advance(10);
    QCOMPARE(log, (QStringList{"first", "posted", "second"}));
}

void TestTimeService::callbacksOfDestroyedObjectsDoNotRun() {
    VirtualTime vt;
    int ran = 0;
    auto context = std::make_unique<QObject>();
    vt.callLater(10, context.get(), [&] { ++ran; });
    ClockTimer* t = makeTimer(vt, context.get(), 5, false, [&] { ++ran; });
    t->start();
    context.reset(); // the timer goes with its owner
    vt.advance(100);
    QCOMPARE(ran, 0);
    QCOMPARE(vt.pending(), 0);
}

void TestTimeService::throwingCallbackLeavesTheClockUsable() {
    VirtualTime vt;
    vt.at(10, [] { throw std::runtime_error("handler failed"); });
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, vt.advance(20));
    QCOMPARE(vt.nowMs(), 10);
    QCOMPARE(vt.pending(), 0); // the interrupted wait left nothing behind
    int ran = 0;
    vt.callLater(5, nullptr, [&] { ++ran; });
    vt.advance(20);
    QCOMPARE(vt.nowMs(), 30);
    QCOMPARE(ran, 1);
}

// 87 points with a 2.4 s pause after each, the device's standby frames every 100 ms and a
// 1 ms readout timer beside them: some 200 s of program time, run without waiting for it.
void TestTimeService::longPausesOnTheVirtualClock() {
    VirtualTime vt;
    TimeServiceScope scope(vt);
    QObject owner;
    int standby = 0, readout = 0, pauses = 0;
    qint64 readoutEnd = 0;
    makeTimer(TimeService::current(), &owner, 100, false, [&] { ++standby; })->start();
    ClockTimer* timer5 = nullptr;
    timer5 = makeTimer(TimeService::current(), &owner, 1, false, [&] {
        if (++readout < 1000) return;
        timer5->stop();
        readoutEnd = vt.nowMs();
    });
    timer5->start();
    for (int point = 0; point < 87; ++point) {
        Delay(2400);
        ++pauses;
    }
    QCOMPARE(vt.nowMs(), 87 * 2400);
    QCOMPARE(pauses, 87);
    QCOMPARE(readout, 1000);
    QCOMPARE(readoutEnd, 1000);
    // The last standby frame is due at the very moment the last pause ends; the pause was
    // scheduled first, so it comes after.
    QCOMPARE(standby, 87 * 24 - 1);
    vt.advance(0);
    QCOMPARE(standby, 87 * 24);
}

void TestTimeService::realTimeIsTheDefault() {
    QVERIFY(dynamic_cast<RealTime*>(&TimeService::current()));
    {
        VirtualTime vt;
        TimeServiceScope scope(vt);
        QCOMPARE(&TimeService::current(), static_cast<TimeService*>(&vt));
        Delay(5000); // on the virtual clock: moves it, waits for nothing
        QCOMPARE(vt.nowMs(), 5000);
    }
    QVERIFY(dynamic_cast<RealTime*>(&TimeService::current()));

    // Delay(5) returns only after its timer fired, so a timer due at once fires inside it.
    QObject owner;
    int fired = 0;
    ClockTimer* t = makeTimer(TimeService::current(), &owner, 0, true, [&] { ++fired; });
    t->start();
    Delay(5);
    QCOMPARE(fired, 1);
    // A repeating real timer keeps firing.
    t->setSingleShot(false);
    t->start(2);
    QTRY_VERIFY(fired >= 4);
    t->stop();
    QVERIFY(!t->isActive());
}

QTEST_MAIN(TestTimeService)
#include "tst_timeservice.moc"
