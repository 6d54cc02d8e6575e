// One device model, two front ends: the in-process simulated device (on the virtual clock) and
// devsim on a pseudo-terminal (through the serial link, in real time) send the same bytes for
// the same commands, and those bytes are the device's protocol.
#include "device/seriallink.h"
#include "device/simulateddevicelink.h"
#include "base/timeservice.h"
#include "base/virtualtime.h"

#include <QProcess>
#include <QTest>

namespace {

// Length of the frame that starts with this header byte (0: not a header).
int frameLength(quint8 header) {
    if (header == 'R') return 2;
    if (header == 0xEA) return 8;
    if ((header >= 0xE4 && header <= 0xE8) || header == 0xEB || header == 0xEC) return 4;
    return 0;
}

// Where the stream is complete for a scenario: the end of the first frame that `last` accepts,
// or -1 while there is none yet.
using LastFrame = std::function<bool(const QByteArray& frame)>;
qsizetype endOfFirst(const QByteArray& stream, const LastFrame& last) {
    qsizetype pos = 0;
    while (pos < stream.size()) {
        const int n = frameLength(quint8(stream[pos]));
        if (n == 0 || pos + n > stream.size()) return -1;
        if (last(stream.mid(pos, n))) return pos + n;
        pos += n;
    }
    return -1;
}

struct Scenario {
    QStringList devsimArgs;
    DeviceModel::Options options; // the same as the arguments
    QByteArray writes;            // command characters the program sends
    QString commands;             // script lines for the device
    LastFrame last;
};

// What the in-process device sends, up to and including the scenario's last frame; and the
// bytes of each received-data notification.
QByteArray runInProcess(const Scenario& s, QList<QByteArray>* notifications = nullptr) {
    VirtualTime vt;
    TimeServiceScope scope(vt);
    SimulatedDeviceLink link(s.options);
    link.Open();
    QByteArray stream;
    QObject::connect(&link, &DeviceLink::rxChar, [&](int) {
        const QByteArray got = link.ReadText();
        if (notifications) *notifications << got;
        stream += got;
    });
    for (char c : s.writes)
        link.WriteChar(c);
    if (!s.commands.isEmpty()) link.Command(s.commands);
    for (int ms = 0; ms < 60000 && endOfFirst(stream, s.last) < 0; ms += 10)
        vt.advance(10);
    const qsizetype end = endOfFirst(stream, s.last);
    return end < 0 ? stream : stream.left(end);
}

QByteArray runDevsim(const Scenario& s) {
    QProcess devsim;
    devsim.start(QStringLiteral(KORVEX_APP_DIR "/devsim"), s.devsimArgs);
    if (!devsim.waitForStarted() || !devsim.waitForReadyRead(5000)) return "devsim did not start";
    SerialLink link;
    link.SetDevicePath(QString::fromLocal8Bit(devsim.readLine()).trimmed());
    link.Open();
    QByteArray stream;
    QObject::connect(&link, &DeviceLink::rxChar, [&](int) { stream += link.ReadText(); });
    for (char c : s.writes)
        link.WriteChar(c);
    if (!s.commands.isEmpty()) devsim.write((s.commands + QLatin1Char('\n')).toLatin1());
    (void)QTest::qWaitFor([&] { return endOfFirst(stream, s.last) >= 0; }, 10000);
    devsim.write("quit\n");
    devsim.waitForFinished(5000);
    const qsizetype end = endOfFirst(stream, s.last);
    return end < 0 ? stream : stream.left(end);
}

bool header(const QByteArray& frame, quint8 h) {
    return quint8(frame[0]) == h;
}
bool marker(const QByteArray& frame, quint8 nibble) {
    return header(frame, 0xEA) && (quint8(frame[3]) >> 4) == nibble;
}

} // namespace

class TestDeviceModel : public QObject {
    Q_OBJECT
private slots:
    void sameBytesFromBothFrontEnds_data();
    void sameBytesFromBothFrontEnds();
    void modeReportAfterBStandsAlone();
    void scriptWaitHoldsTheCommandsBack();
};

void TestDeviceModel::sameBytesFromBothFrontEnds_data() {
    QTest::addColumn<QStringList>("devsimArgs");
    QTest::addColumn<QByteArray>("writes");
    QTest::addColumn<QString>("commands");
    QTest::addColumn<int>("lastFrame"); // 0: the first frame; 0xEAB / 0xEAC: the sweep's marker
    QTest::addColumn<QByteArray>("expected"); // "" = only the same from both
    QTest::newRow("R answered with the mode report")
        << QStringList{"--mode", "3"} << QByteArray("R") << QString() << 0 << QByteArray("R3");
    QTest::newRow("B: R2, then the sweep up to the Utest marker")
        << QStringList{"--utest", "0.60"} << QByteArray("B") << QString() << 0xEAB
        << QByteArray::fromHex("5232"
                               "ea0000f000500000"
                               "ea0000f000550000"
                               "ea0100b000600000");
    QTest::newRow("sweep without Utest ends with marker C")
        << QStringList{} << QByteArray() << QStringLiteral("noutest 0.70\nsweep") << 0xEAC
        << QByteArray::fromHex("ea0000f000500000"
                               "ea0000f000550000"
                               "ea0100f000600000"
                               "ea0100f000650000"
                               "ea0100c000700000");
    QTest::newRow("touch: point currents and the point end")
        << QStringList{} << QByteArray() << QStringLiteral("touch 7.5 2") << 0xEC
        << QByteArray::fromHex("eb0700f5"
                               "eb0700f5"
                               "ec0700f5");
    QTest::newRow("touch with seeded noise")
        << QStringList{} << QByteArray() << QStringLiteral("touch 7.5 12 0.4") << 0xEC
        << QByteArray();
    QTest::newRow("mode, send and the answer to R")
        << QStringList{} << QByteArray("R") << QStringLiteral("mode 6\nsend EB 12 00 F5") << 0xEB
        << QByteArray::fromHex("5230"
                               "5236"
                               "eb1200f5");
}

void TestDeviceModel::sameBytesFromBothFrontEnds() {
    QFETCH(QStringList, devsimArgs);
    QFETCH(QByteArray, writes);
    QFETCH(QString, commands);
    QFETCH(int, lastFrame);
    QFETCH(QByteArray, expected);

    Scenario s;
    s.devsimArgs = devsimArgs;
    for (int i = 0; i + 1 < devsimArgs.size(); i += 2) {
        if (devsimArgs[i] == "--mode") s.options.mode = devsimArgs[i + 1].at(0).toLatin1();
        if (devsimArgs[i] == "--utest") s.options.utest = devsimArgs[i + 1].toDouble();
    }
    s.writes = writes;
    s.commands = commands;
    s.last = [lastFrame](const QByteArray& f) {
        if (lastFrame == 0) return true;
        if (lastFrame == 0xEAB) return marker(f, 0xB);
        if (lastFrame == 0xEAC) return marker(f, 0xC);
        return header(f, quint8(lastFrame));
    };

    const QByteArray inProcess = runInProcess(s);
    QVERIFY2(endOfFirst(inProcess, s.last) > 0, inProcess.toHex(' ').constData());
    if (!expected.isEmpty()) QCOMPARE(inProcess.toHex(' '), expected.toHex(' '));
    QCOMPARE(runDevsim(s).toHex(' '), inProcess.toHex(' '));
}

// After "B" the device switches over before it sweeps: "R2" reaches the program in a
// notification of its own, which New diagnosis waits for.
void TestDeviceModel::modeReportAfterBStandsAlone() {
    Scenario s;
    s.options.utest = 0.60;
    s.writes = "B";
    s.last = [](const QByteArray& f) { return marker(f, 0xB); };
    QList<QByteArray> notifications;
    runInProcess(s, &notifications);
    QVERIFY(notifications.size() >= 4);
    QCOMPARE(notifications[0], QByteArray("R2"));
    for (int i = 1; i < notifications.size(); ++i)
        QCOMPARE(notifications[i].size(), 8); // then one sweep frame per notification
}

void TestDeviceModel::scriptWaitHoldsTheCommandsBack() {
    VirtualTime vt;
    TimeServiceScope scope(vt);
    SimulatedDeviceLink link;
    link.Open();
    QList<qint64> arrivals;
    QObject::connect(&link, &DeviceLink::rxChar, [&](int) {
        arrivals << vt.nowMs();
        link.ReadText();
    });
    link.Command(QStringLiteral("report\nwait 1500\nreport # again\nwait 2000\nunplug"));
    vt.advance(1000);
    QCOMPARE(arrivals, (QList<qint64>{0}));
    vt.advance(1000);
    QCOMPARE(arrivals, (QList<qint64>{0, 1500}));
    QVERIFY(link.Active());
    vt.advance(1500);
    QVERIFY(!link.Active());
    QVERIFY(link.Unplugged());
}

QTEST_MAIN(TestDeviceModel)
#include "tst_devicemodel.moc"
