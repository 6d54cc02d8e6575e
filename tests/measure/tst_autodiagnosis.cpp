// A whole automatic diagnosis of the 87 points on the virtual clock: the simulated device in
// the process, the program's frame decoder, the measurement engine and the point store over a
// file made from the built template. The device selects Utest, then the doctor touches one
// point after the other; the file must then hold the score of every touch.
#include "enginerecorder.h"
#include "measuredb.h"

#include "base/commandboundary.h"
#include "base/timeservice.h"
#include "base/virtualtime.h"
#include "device/framedecoder.h"
#include "device/simulateddevicelink.h"
#include "measure/measurementengine.h"

#include <QTest>

namespace {

// Commands go to the device; the point sound is only counted.
class LinkOutput : public MeasureOutput {
public:
    explicit LinkOutput(DeviceLink& link) : m_link(link) {}
    void WriteChar(char c) override { m_link.WriteChar(c); }
    void PlayPointSound() override { ++sounds; }
    int sounds = 0;

private:
    DeviceLink& m_link;
};

// The touch of point k (1..87) and the score it must leave: whole currents, halves (rounded
// down), fractions above a half (rounded up), below a half, and an overload at 15.4.
struct Touch {
    double current;
    int score;
};
Touch touchOf(int k) {
    if (k == 40) return {15.4, 15};
    static const double fractions[] = {0.0, 0.5, 0.6, 0.3};
    const int whole = 1 + k % 14;
    const double frac = fractions[k % 4];
    return {whole + frac, whole + (frac > 0.5 ? 1 : 0)};
}

} // namespace

class TestAutoDiagnosis : public QObject {
    Q_OBJECT
private slots:
    void wholeDiagnosis_data();
    void wholeDiagnosis();
    void deviceTouchingByItself();
};

void TestAutoDiagnosis::wholeDiagnosis_data() {
    QTest::addColumn<int>("column");
    QTest::newRow("left auricle") << 4;
    QTest::newRow("right auricle") << 5;
}

void TestAutoDiagnosis::wholeDiagnosis() {
    QFETCH(int, column);
    VirtualTime clock;
    TimeServiceScope scope(clock);
    MeasureDb db;
    const bool left = column == 4;
    db.store.Begin(1, 1, false); // Utest comes from the device's sweep
    db.store.Select(0, SideOfColumn(column));

    DeviceModel::Options options;
    options.utest = 2.35;
    SimulatedDeviceLink link(options);
    RunState run;
    // As New diagnosis leaves it, with the settings' "Porog" and "Pause".
    run.DiagnosisActive = true;
    run.DeviceMode = run.ShownMode = QChar('2');
    run.StableThreshold = 80;
    run.PauseMs = 2400;
    FrameDecoder decoder(run);
    EngineRecorder display;
    LinkOutput output(link);
    MeasurementEngine engine(run, display, db.store, output);
    engine.SetModesAtStart(true, true);
    decoder.setFrameHandler(
        [&engine](const DecodedFrame& f, FrameUse& use) { engine.HandleFrame(f, use); });
    CommandBoundary::Connect(&link, &DeviceLink::rxChar, &link,
                             [&](int count) { decoder.onReceived(link, count); });
    engine.Timer8()->start();
    link.Open();
    link.WriteChar('B');

    // The sweep: Utest is determined and stored, the device is told to measure points.
    clock.advance(3000);
    QVERIFY(run.PointPhase);
    QCOMPARE(db.storedValue("SELECT Utest FROM Table_Date_Krv WHERE Nomer_Izm = 1").toDouble(),
             2.35);
    QCOMPARE(run.UtestWhole, 2);
    QCOMPARE(link.Written(), QByteArray("BRI"));
    clock.advance(MeasurementEngine::kSettleMs);
    QVERIFY(!engine.Settling());

    for (int k = 1; k <= 87; ++k) {
        link.Command(QStringLiteral("touch %1 90 0").arg(touchOf(k).current));
        clock.advance(91 * 10 + run.PauseMs + 500);
        QCOMPARE(db.store.Target().row, std::min(k, 86));
    }

    for (int k = 1; k <= 87; ++k) {
        QCOMPARE(db.score(k, left), std::optional<int>(touchOf(k).score));
        QCOMPARE(db.score(k, !left), std::nullopt);
    }
    QCOMPARE(output.sounds, 86); // the overload takes its point without the sound
    QCOMPARE(display.count("hold"), 0);
    // No restart and no mode message: the device stayed in KORVEX mode, measuring points.
    QCOMPARE(link.Written(), QByteArray("BRI"));
    QVERIFY(display.messages.isEmpty());
    QVERIFY(engine.Timer8()->isActive());
}

// The simulated device of the demo touches a point every 3 s once it measures points: every
// point gets a score from 1 to 15 and the device is never restarted.
void TestAutoDiagnosis::deviceTouchingByItself() {
    VirtualTime clock;
    TimeServiceScope scope(clock);
    MeasureDb db;
    DeviceModel::Options options;
    options.autoTouchMs = 3000;
    SimulatedDeviceLink link(options);
    RunState run;
    run.DiagnosisActive = true;
    run.DeviceMode = run.ShownMode = QChar('2');
    run.PauseMs = 2400;
    FrameDecoder decoder(run);
    EngineRecorder display;
    LinkOutput output(link);
    MeasurementEngine engine(run, display, db.store, output);
    decoder.setFrameHandler(
        [&engine](const DecodedFrame& f, FrameUse& use) { engine.HandleFrame(f, use); });
    CommandBoundary::Connect(&link, &DeviceLink::rxChar, &link,
                             [&](int count) { decoder.onReceived(link, count); });
    link.Open();
    link.WriteChar('B');
    clock.advance(3000 + MeasurementEngine::kSettleMs);
    QVERIFY(run.PointPhase);
    clock.advance(87 * 7000);
    QCOMPARE(link.Written(), QByteArray("BRI"));
    QCOMPARE(db.store.Target().row, 86);
    for (int k = 1; k <= 87; ++k) {
        const std::optional<int> score = db.score(k, true);
        QVERIFY2(score && *score >= 1 && *score <= 15, qPrintable(QString::number(k)));
    }
}

QTEST_GUILESS_MAIN(TestAutoDiagnosis)
#include "tst_autodiagnosis.moc"
