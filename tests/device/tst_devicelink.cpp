// The received-data delivery rules of the device link, one table run against both peers: the
// serial link on a pseudo-terminal pair (real time) and the in-process simulated device (on the
// virtual clock).
#include "base/delay.h"
#include "base/korvexerror.h"
#include "base/timeservice.h"
#include "base/virtualtime.h"
#include "device/seriallink.h"
#include "device/simulateddevicelink.h"
#include "ptypair.h"

#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>

namespace {

// One end of the table: a link and the device behind it.
class Peer {
public:
    virtual ~Peer() = default;
    virtual DeviceLink& link() = 0;
    // The device writes these bytes in one piece.
    virtual void deviceSends(const QByteArray& bytes) = 0;
    // What the program wrote to the device so far.
    virtual QByteArray deviceGot() = 0;
    // The cable is pulled.
    virtual void unplug() = 0;
    // Lets events and time go on until pred holds (false if it does not within ms).
    virtual bool waitFor(const std::function<bool()>& pred, int ms = 5000) = 0;
    // Lets events and time go on for a while, to show that nothing else comes.
    virtual void idle(int ms) = 0;
};

class SerialPeer : public Peer {
public:
    SerialPeer() {
        m_link.SetDevicePath(m_pty.portPath());
        m_link.Open();
    }
    DeviceLink& link() override { return m_link; }
    void deviceSends(const QByteArray& bytes) override { m_pty.send(bytes); }
    QByteArray deviceGot() override { return m_pty.received(); }
    void unplug() override { m_pty.hangUp(); }
    bool waitFor(const std::function<bool()>& pred, int ms) override {
        return QTest::qWaitFor(pred, ms);
    }
    void idle(int ms) override { QTest::qWait(ms); }

private:
    PtyPair m_pty;
    SerialLink m_link;
};

class SimulatedPeer : public Peer {
public:
    SimulatedPeer() { m_link.Open(); }
    DeviceLink& link() override { return m_link; }
    void deviceSends(const QByteArray& bytes) override {
        m_link.Command(QStringLiteral("send ") + QString::fromLatin1(bytes.toHex(' ')));
    }
    QByteArray deviceGot() override { return m_link.Written(); }
    void unplug() override { m_link.Command(QStringLiteral("unplug")); }
    bool waitFor(const std::function<bool()>& pred, int ms) override {
        for (int waited = 0; !pred(); waited += 10) {
            if (waited >= ms) return false;
            m_time.advance(10);
        }
        return true;
    }
    void idle(int ms) override { m_time.advance(ms); }

private:
    VirtualTime m_time;
    TimeServiceScope m_scope{m_time}; // the link below runs on this clock
    SimulatedDeviceLink m_link;
};

enum class PeerKind { Serial, Simulated };

std::unique_ptr<Peer> makePeer(PeerKind kind) {
    if (kind == PeerKind::Serial) return std::make_unique<SerialPeer>();
    return std::make_unique<SimulatedPeer>();
}

// What the handler saw.
struct Record {
    QList<int> counts;
    QByteArray read;
    int depth = 0;
    int maxDepth = 0;
};

void oneNotificationPerArrival(Peer& peer) {
    Record rec;
    QObject::connect(&peer.link(), &DeviceLink::rxChar, [&](int count) {
        rec.counts << count;
        rec.read += peer.link().ReadText();
    });
    const QByteArray frames[3] = {QByteArray::fromHex("eb1200f5"), QByteArray::fromHex("e80500ff"),
                                  QByteArray("R2")};
    for (int i = 0; i < 3; ++i) {
        peer.deviceSends(frames[i]);
        QVERIFY(peer.waitFor([&] { return rec.counts.size() == i + 1; }));
    }
    peer.idle(50);
    QCOMPARE(rec.counts, (QList<int>{4, 4, 2}));
    QCOMPARE(rec.read, frames[0] + frames[1] + frames[2]);
}

// A handler that waits (Delay pumps messages) is not entered again; what arrived meanwhile is
// announced once, as one backlog, after it returns.
void noReentryDuringDelay(Peer& peer) {
    Record rec;
    QObject::connect(&peer.link(), &DeviceLink::rxChar, [&](int count) {
        ++rec.depth;
        rec.maxDepth = std::max(rec.maxDepth, rec.depth);
        rec.counts << count;
        rec.read += peer.link().ReadText();
        if (rec.counts.size() == 1) {
            TimeService& time = TimeService::current();
            time.callLater(10, nullptr, [&] { peer.deviceSends("ab"); });
            time.callLater(30, nullptr, [&] { peer.deviceSends("cde"); });
            time.callLater(50, nullptr, [&] { peer.deviceSends("fghijkl"); });
            Delay(300);
        }
        --rec.depth;
    });
    peer.deviceSends("R2");
    QVERIFY(peer.waitFor([&] { return rec.counts.size() == 2; }));
    peer.idle(50);
    QCOMPARE(rec.maxDepth, 1);
    QCOMPARE(rec.counts, (QList<int>{2, 12}));
    QCOMPARE(rec.read, QByteArray("R2abcdefghijkl"));
}

void bytesLeftQueuedAreAnnouncedAgain(Peer& peer) {
    Record rec;
    QObject::connect(&peer.link(), &DeviceLink::rxChar, [&](int count) {
        rec.counts << count;
        char c;
        if (peer.link().ReadChar(c)) rec.read += c; // one byte; the rest stays queued
    });
    peer.deviceSends("xyz");
    QVERIFY(peer.waitFor([&] { return rec.counts.size() == 3; }));
    peer.idle(50);
    QCOMPARE(rec.counts, (QList<int>{3, 2, 1}));
    QCOMPARE(rec.read, QByteArray("xyz"));
}

// A handler that closes the port ends the deliveries; what it left unread goes with the port,
// and after reopening new bytes are announced as usual.
void closeInsideHandlerDropsTheRest(Peer& peer) {
    Record rec;
    QObject::connect(&peer.link(), &DeviceLink::rxChar, [&](int count) {
        rec.counts << count;
        if (rec.counts.size() == 1) {
            char c;
            peer.link().ReadChar(c);
            peer.link().Close();
        } else {
            rec.read += peer.link().ReadText();
        }
    });
    peer.deviceSends("abc");
    QVERIFY(peer.waitFor([&] { return !rec.counts.isEmpty(); }));
    peer.idle(50);
    QCOMPARE(rec.counts, (QList<int>{3}));
    QVERIFY(!peer.link().Active());
    QCOMPARE(peer.link().BytesWaiting(), 0);
    peer.link().Open();
    peer.deviceSends("R0");
    QVERIFY(peer.waitFor([&] { return rec.counts.size() == 2; }));
    QCOMPARE(rec.counts, (QList<int>{3, 2}));
    QCOMPARE(rec.read, QByteArray("R0"));
}

void closeFiresClosedOnce(Peer& peer) {
    QSignalSpy closed(&peer.link(), &DeviceLink::closed);
    peer.link().WriteChar('R');
    QVERIFY(peer.waitFor([&] { return peer.deviceGot() == "R"; }));
    peer.link().Close();
    QVERIFY(!peer.link().Active());
    QCOMPARE(closed.count(), 1);
    peer.link().Close(); // already closed: no second notification
    QCOMPARE(closed.count(), 1);
    peer.link().WriteChar('B'); // closed: nothing goes out, no error
    peer.idle(30);
    QCOMPARE(peer.deviceGot(), QByteArray("R"));
}

void unplugFiresClosedOnce(Peer& peer) {
    QSignalSpy closed(&peer.link(), &DeviceLink::closed);
    QSignalSpy rx(&peer.link(), &DeviceLink::rxChar);
    peer.unplug();
    QVERIFY(peer.waitFor([&] { return closed.count() == 1; }));
    QVERIFY(!peer.link().Active());
    peer.idle(100);
    QCOMPARE(closed.count(), 1);
    QCOMPARE(rx.count(), 0);
}

// A link nobody listens to is read by polling (the port search): the bytes wait for it, and
// once a receiver is there the next arrival announces them all.
void unheardLinkIsPolled(Peer& peer) {
    peer.deviceSends("ab");
    QVERIFY(peer.waitFor([&] { return peer.link().BytesWaiting() == 2; }));
    peer.idle(50);
    QCOMPARE(peer.link().NotificationCount(), quint64(0));
    QCOMPARE(peer.link().BytesWaiting(), 2);

    Record rec;
    QObject::connect(&peer.link(), &DeviceLink::rxChar, [&](int count) {
        rec.counts << count;
        rec.read += peer.link().ReadText();
    });
    peer.deviceSends("c");
    QVERIFY(peer.waitFor([&] { return !rec.counts.isEmpty(); }));
    peer.idle(50);
    QCOMPARE(rec.counts, QList<int>{3});
    QCOMPARE(rec.read, QByteArray("abc"));
}

using Case = void (*)(Peer&);

} // namespace

Q_DECLARE_METATYPE(Case)
Q_DECLARE_METATYPE(PeerKind)

class TestDeviceLink : public QObject {
    Q_OBJECT
private slots:
    void deliveryRules_data();
    void deliveryRules();
    void simulatedLinkPorts();
};

void TestDeviceLink::deliveryRules_data() {
    QTest::addColumn<PeerKind>("peer");
    QTest::addColumn<Case>("rule");
    const struct {
        const char* name;
        Case rule;
    } rules[] = {
        {"one notification per arrival", oneNotificationPerArrival},
        {"no re-entry during Delay, backlog as one", noReentryDuringDelay},
        {"bytes left queued are announced again", bytesLeftQueuedAreAnnouncedAgain},
        {"closing inside the handler drops the rest", closeInsideHandlerDropsTheRest},
        {"Close fires closed once", closeFiresClosedOnce},
        {"unplugging fires closed once", unplugFiresClosedOnce},
        {"a link nobody listens to is polled", unheardLinkIsPolled},
    };
    for (const auto& r : rules) {
        QTest::addRow("serial link: %s", r.name) << PeerKind::Serial << r.rule;
        QTest::addRow("simulated device: %s", r.name) << PeerKind::Simulated << r.rule;
    }
}

void TestDeviceLink::deliveryRules() {
    QFETCH(PeerKind, peer);
    QFETCH(Case, rule);
    auto p = makePeer(peer);
    QVERIFY(p->link().Active());
    rule(*p);
}

// The simulated device sits on one port number (or on any); once unplugged it cannot be opened.
void TestDeviceLink::simulatedLinkPorts() {
    VirtualTime vt;
    TimeServiceScope scope(vt);
    SimulatedDeviceLink link;
    link.SetDevicePort(3);
    link.SetPortNum(1);
    QVERIFY_THROWS_EXCEPTION(KorvexError, link.Open());
    QVERIFY(!link.Active());
    link.SetPortNum(3);
    link.Open();
    QVERIFY(link.Active());
    link.Command(QStringLiteral("unplug"));
    vt.advance(0);
    QVERIFY(!link.Active());
    QVERIFY(link.Unplugged());
    try {
        link.Open();
        QFAIL("an unplugged device must not open");
    } catch (const KorvexError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("COM3")), qPrintable(e.message()));
    }
}

QTEST_MAIN(TestDeviceLink)
#include "tst_devicelink.moc"
