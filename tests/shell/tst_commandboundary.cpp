// The command boundary: what escapes a handler that Qt calls (a timer, a delayed call, the
// received-data and closed notifications of a device link) is shown once, a silent stop
// quietly ends that handler only, and the next event is handled as usual.
#include "base/commandboundary.h"
#include "base/korvexerror.h"
#include "base/virtualtime.h"
#include "device/devicelink.h"
#include "device/simulateddevicelink.h"

#include <QTest>

// A source of the program's own events, as a data set is.
class EventSource : public QObject {
    Q_OBJECT
public:
    // The signal goes out through CommandBoundary::Emit, so an exception raised by a handler
    // attached with CommandBoundary::Connect comes back to whoever called fire(). The last test
    // relies on this to see Run fail around it.
    void fire() {
        CommandBoundary::Emit([this] { emit happened(); });
    }
signals:
    void happened();
};

class TestCommandBoundary : public QObject {
    Q_OBJECT
private slots:
    void init() {
        shown.clear();
        // Each report is appended, so comparing the whole list also catches a message shown twice.
        // The sink captures this object and has to be taken out again in cleanup().
        CommandBoundary::SetErrorSink([this](const QString& m) { shown << m; });
    }
    void cleanup() { CommandBoundary::SetErrorSink({}); }

    void runReportsOnceAndSwallowsSilentStop_data();
    void runReportsOnceAndSwallowsSilentStop();
    void failingTimerHandlerKeepsTheTimerGoing();
    void silentStopInReceivedDataEndsThatNotificationOnly();
    void emittedEventErrorEndsTheEmittersCall_data();
    void emittedEventErrorEndsTheEmittersCall();

private:
    QStringList shown;
};

void TestCommandBoundary::runReportsOnceAndSwallowsSilentStop_data() {
    // Selects what the command throws: 0 nothing, 1 a KorvexError, 2 a standard library exception,
    // 3 a SilentStop.
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("finished");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("ends normally") << 0 << true << QStringList();
    QTest::newRow("program error") << 1 << false << QStringList{"Failed to set data for 'Path'"};
    QTest::newRow("library error") << 2 << false << QStringList{"disk I/O error"};
    QTest::newRow("silent stop") << 3 << false << QStringList();
}

void TestCommandBoundary::runReportsOnceAndSwallowsSilentStop() {
    QFETCH(int, kind);
    QFETCH(bool, finished);
    QFETCH(QStringList, messages);
    bool after = false;
    // Run's result and the flag set on the last line must agree. With kind 3 the throw comes
    // before `after = true`, so both are false and nothing is shown.
    const bool ran = CommandBoundary::Run([&] {
        if (kind == 1) throw KorvexError(QStringLiteral("Failed to set data for 'Path'"));
        if (kind == 2) throw std::runtime_error("disk I/O error");
        if (kind == 3) throw SilentStop();
        after = true;
    });
    QCOMPARE(ran, finished);
    QCOMPARE(after, finished);
    QCOMPARE(shown, messages);
}

void TestCommandBoundary::failingTimerHandlerKeepsTheTimerGoing() {
    // Declared before the scope that refers to it, so it is destroyed after that scope.
    VirtualTime clock;
    TimeServiceScope scope(clock);
    QObject owner;
    ClockTimer* timer = TimeService::current().createTimer(&owner);
    timer->setInterval(100);
    int ticks = 0;
    QObject::connect(timer, &ClockTimer::timeout, &owner, [&] {
        ++ticks;
        // Only the second tick fails, so the ticks after it show whether the timer survived the
        // exception.
        if (ticks == 2) throw KorvexError(QStringLiteral("attempt to write a readonly database"));
    });
    timer->start();
    // With an interval of 100, 450 covers ticks at 100, 200, 300 and 400. A timer stopped by the
    // failure at 200 would leave the count at 2.
    clock.advance(450);
    QCOMPARE(ticks, 4);
    QCOMPARE(shown, QStringList{"attempt to write a readonly database"});
    QVERIFY(timer->isActive());
}

void TestCommandBoundary::silentStopInReceivedDataEndsThatNotificationOnly() {
    VirtualTime clock;
    TimeServiceScope scope(clock);
    SimulatedDeviceLink link;
    link.Open();
    QList<QByteArray> handled;
    QObject::connect(&link, &DeviceLink::rxChar, &link, [&](int) {
        const QByteArray bytes = link.ReadText();
        if (bytes.contains('R')) {
            // Recorded before the throw, so the interrupted notification still counts as one of
            // the two expected below.
            handled << bytes;
            throw SilentStop(); // the rest of this notification is skipped
        }
        handled << bytes;
    });
    link.Command(QStringLiteral("report"));
    clock.advance(200);
    link.Command(QStringLiteral("send EB 12 00 F5"));
    clock.advance(200);
    QCOMPARE(handled.size(), 2);
    QVERIFY(handled[0].startsWith("R"));
    // These four bytes contain no 'R' (0x52), so this notification takes the normal path and shows
    // that the link still delivers after the silent stop.
    QCOMPARE(handled[1], QByteArray::fromHex("EB1200F5"));
    QVERIFY(shown.isEmpty());
}

void TestCommandBoundary::emittedEventErrorEndsTheEmittersCall_data() {
    QTest::addColumn<int>("kind");
    // True when Run around the emitter reports that the command was cut short.
    QTest::addColumn<bool>("callerEnds");
    QTest::addColumn<int>("laterHandlers"); // handlers after the failing one that still ran
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("handler ends normally") << 0 << false << 1 << QStringList();
    QTest::newRow("handler fails: the error is the emitter's") << 1 << true << 1 << QStringList();
    QTest::newRow("silent stop: ends the emitter's command too") << 2 << true << 1 << QStringList();
    QTest::newRow("a timer inside the handler fails: shown, not the emitter's")
        << 3 << false << 1 << QStringList{"timer failed"};
}

void TestCommandBoundary::emittedEventErrorEndsTheEmittersCall() {
    QFETCH(int, kind);
    QFETCH(bool, callerEnds);
    QFETCH(int, laterHandlers);
    QFETCH(QStringList, messages);
    VirtualTime clock;
    TimeServiceScope scope(clock);
    EventSource source;
    int later = 0;
    // Qt calls slots in the order they were connected. The failing handler comes first and the
    // counter second, so a count of 1 proves that the remaining handlers still run after a
    // failure.
    CommandBoundary::Connect(&source, &EventSource::happened, &source, [&] {
        if (kind == 1) throw KorvexError(QStringLiteral("attempt to write a readonly database"));
        if (kind == 2) throw SilentStop();
        if (kind == 3) {
            // The local owner is the context of the connection, so the slot cannot be called once
            // this handler has returned.
            QObject owner;
            ClockTimer* timer = TimeService::current().createTimer(&owner);
            timer->setInterval(10);
            timer->setSingleShot(true);
            QObject::connect(timer, &ClockTimer::timeout, &owner,
                             [] { throw KorvexError(QStringLiteral("timer failed")); });
            timer->start();
            // The single shot at 10 falls inside this advance of 20, so it fires while the
            // handler, the emitter and Run are all still on the stack. Its error must stay with
            // the timer and leave Run's result true.
            clock.advance(20); // the wait inside the handler
        }
    });
    CommandBoundary::Connect(&source, &EventSource::happened, &source, [&] { ++later; });
    bool ended = false;
    // The emitter runs as a command does: what the event raised ends it there.
    const bool ran = CommandBoundary::Run([&] {
        source.fire();
        ended = false;
    });
    ended = !ran;
    QCOMPARE(ended, callerEnds);
    QCOMPARE(later, laterHandlers);
    // An error of the emitter's ends its command and is shown once, by the command's boundary.
    QStringList expected = messages;
    if (kind == 1) expected << QStringLiteral("attempt to write a readonly database");
    QCOMPARE(shown, expected);
}

QTEST_MAIN(TestCommandBoundary)
#include "tst_commandboundary.moc"
