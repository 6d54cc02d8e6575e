// The measurement engine on its own: frames in, display calls, stores and commands out, on the
// virtual clock.
#include "enginerecorder.h"

#include "base/commandboundary.h"
#include "base/timeservice.h"
#include "base/virtualtime.h"
#include "device/devicemodel.h"
#include "device/framedecoder.h"
#include "measure/currenttrace.h"
#include "measure/measurementengine.h"

#include <QTest>
#include <cmath>

namespace {

DecodedFrame decoded(const DeviceModel::Bytes& bytes) {
    DecodedFrame f;
    const QByteArray raw(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    if (!FrameDecoder::decode(raw, f)) qFatal("not a frame");
    return f;
}
// A diagnosis current frame with two decimals (the hundredths in the high nibble of byte 3).
DecodedFrame current(std::uint8_t header, double v) {
    const long n = std::lround(v * 100);
    const long hundredths = n % 10;
    return decoded({header, std::uint8_t((n / 1000) << 4 | (n / 100 % 10)), 0x00,
                    std::uint8_t((hundredths ? hundredths : 0xF) << 4 | (n / 10 % 10))});
}
DecodedFrame pointCurrent(double v) {
    return current(FrameHeader::PointCurrent, v);
}
DecodedFrame pointEnd(double v) {
    return current(FrameHeader::PointEnd, v);
}
DecodedFrame selection(int current, double voltage, std::uint8_t marker = 0xF) {
    return decoded(deviceframes::utestFrame(current, voltage, marker));
}
DecodedFrame standby(int value = 0) {
    return decoded(deviceframes::integerFrame(FrameHeader::KorvexStandby, value));
}

// The engine in a diagnosis, on a virtual clock, with everything it does written down.
struct Rig {
    VirtualTime clock;
    TimeServiceScope scope{clock};
    RunState run;
    EngineRecorder rec;
    MeasurementEngine engine{run, rec, rec, rec};

    explicit Rig(bool active = true, bool pointPhase = true) {
        run.DiagnosisActive = active;
        run.PointPhase = pointPhase;
        run.StableThreshold = 80;
        run.PauseMs = 2400;
        engine.onPause = [this](int ms) { rec.log << QString("pause %1").arg(ms); };
    }
    // Hands one frame to the engine as the decoder does; false when the notification was
    // ended early (a silent stop).
    bool feed(const DecodedFrame& f, FrameUse* use = nullptr) {
        FrameUse local;
        FrameUse& u = use ? *use : local;
        return CommandBoundary::Run([&] { engine.HandleFrame(f, u); });
    }
    void feed(const DecodedFrame& f, int times) {
        for (int i = 0; i < times; ++i)
            feed(f);
    }
    QStringList stores() const { return rec.only({"store", "hold"}); }
};

} // namespace

class TestEngine : public QObject {
    Q_OBJECT
private slots:
    void pointScore_data();
    void pointScore();
    void automaticTakesAfterStableRun_data();
    void automaticTakesAfterStableRun();
    void referenceIsNeverResetBetweenPoints();
    void contactBounds_data();
    void contactBounds();
    void interruptedContactHoldsFifty();
    void settlingTakesNoPoint();
    void utestSelection_data();
    void utestSelection();
    void selectionOutsideDiagnosisOnlyMarksLink();
    void standbyRestartsOnce();
    void manualCapture_data();
    void manualCapture();
    void modeWatch_data();
    void modeWatch();
    void switches();
    void currentReadout();
    void traceWrapsAtSample150();
    void manualTraceClampsAndRestarts();
};

void TestEngine::pointScore_data() {
    QTest::addColumn<float>("v");
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<int>("score");
    QTest::newRow("0 auto") << 0.0f << true << 50;
    QTest::newRow("0.2") << 0.2f << false << 50;
    QTest::newRow("just below 0.4") << 0.39f << true << 50;
    QTest::newRow("0.4") << 0.4f << false << 51;
    QTest::newRow("0.5") << 0.5f << false << 51;
    QTest::newRow("0.69") << 0.69f << true << 51;
    QTest::newRow("0.7") << 0.7f << true << 1;
    QTest::newRow("0.8") << 0.8f << false << 1;
    QTest::newRow("1.0") << 1.0f << true << 1;
    QTest::newRow("7.9 manual truncates") << 7.9f << false << 7;
    QTest::newRow("7.9 auto rounds") << 7.9f << true << 8;
    QTest::newRow("7.5 auto half goes down") << 7.5f << true << 7;
    QTest::newRow("7.51 auto") << 7.51f << true << 8;
    QTest::newRow("7.6 auto") << 7.6f << true << 8;
    QTest::newRow("7.49 auto") << 7.49f << true << 7;
    QTest::newRow("14.5 auto") << 14.5f << true << 14;
    QTest::newRow("15.99 manual") << 15.99f << false << 15;
}

void TestEngine::pointScore() {
    QFETCH(float, v);
    QFETCH(bool, automatic);
    QFETCH(int, score);
    QCOMPARE(PointScore(v, automatic ? ScoreRounding::RoundHalfDown : ScoreRounding::Truncate),
             score);
}

// From a fresh engine (reference 0, age 0) a steady current takes the point on the 81st frame:
// the first 11 do not count (d = -7), the 11th renews the reference, 70 more reach the count.
void TestEngine::automaticTakesAfterStableRun_data() {
    QTest::addColumn<double>("current");
    QTest::addColumn<QString>("stored");
    QTest::newRow("7.3") << 7.3 << "store 7 L";
    QTest::newRow("7.6") << 7.6 << "store 8 L";
    QTest::newRow("7.5") << 7.5 << "store 7 L";
}

void TestEngine::automaticTakesAfterStableRun() {
    QFETCH(double, current);
    QFETCH(QString, stored);
    Rig rig;
    rig.feed(pointCurrent(current), 80);
    QVERIFY(rig.stores().isEmpty());
    QCOMPARE(rig.run.StableThreshold, 70); // forced from the first contact sample
    QCOMPARE(rig.engine.state().ReferenceValue, int(current));
    const qint64 before = rig.clock.nowMs();
    rig.feed(pointCurrent(current));
    QCOMPARE(rig.stores(), QStringList{stored});
    // The point is taken, then the pause of PauseMs follows on the clock.
    QCOMPARE(rig.rec.log.mid(rig.rec.log.indexOf(stored)),
             (QStringList{stored, "ChartPointTaken", "pause 2400"}));
    QCOMPARE(rig.clock.nowMs() - before, 2400);
    QCOMPARE(rig.engine.state().StableCount, 0);
    QVERIFY(!rig.engine.state().ContactOn);
}

// The reference and its age carry over into the next point: a second point at the same
// current is taken after 70 frames, not 81.
void TestEngine::referenceIsNeverResetBetweenPoints() {
    Rig rig;
    rig.feed(pointCurrent(7.3), 81);
    QCOMPARE(rig.stores().size(), 1);
    rig.feed(pointCurrent(0.0)); // no contact: nothing held, the point was taken
    QCOMPARE(rig.stores().size(), 1);
    rig.feed(pointCurrent(7.3), 69);
    QCOMPARE(rig.stores().size(), 1);
    rig.feed(pointCurrent(7.3));
    QCOMPARE(rig.stores(), (QStringList{"store 7 L", "store 7 L"}));
}

// Samples at the bounds of contact and capture, fed after a contact of 5 samples at 5 µA.
void TestEngine::contactBounds_data() {
    QTest::addColumn<double>("current");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<bool>("stopped");   // the notification ended early
    QTest::addColumn<bool>("contactOn"); // afterwards
    QTest::addColumn<int>("stable");     // StableCount afterwards
    // Exactly 0.4: neither ends the contact (no 50) nor counts as contact.
    QTest::newRow("0.4") << 0.4 << QStringList{} << false << true << 5;
    QTest::newRow("0.39 ends the contact")
        << 0.39 << QStringList{"hold 50 L"} << false << false << 0;
    QTest::newRow("0.41 is contact") << 0.41 << QStringList{} << false << true << 0;
    // The overload stores and waits before the count is touched.
    QTest::newRow("15.2 overload")
        << 15.2 << QStringList{"store 15 L", "pause 1500"} << true << false << 5;
    QTest::newRow("15.9 overload")
        << 15.9 << QStringList{"store 15 L", "pause 1500"} << true << false << 5;
    QTest::newRow("16.0 is never captured") << 16.0 << QStringList{} << false << true << 5;
    QTest::newRow("14.9 below overload") << 14.9 << QStringList{} << false << true << 0;
}

void TestEngine::contactBounds() {
    QFETCH(double, current);
    QFETCH(QStringList, stored);
    QFETCH(bool, stopped);
    QFETCH(bool, contactOn);
    QFETCH(int, stable);
    Rig rig;
    rig.engine.state().ReferenceValue = 5; // a renewed reference: every 5 µA sample counts
    rig.feed(pointCurrent(5.0), 5);
    QCOMPARE(rig.engine.state().StableCount, 5);
    rig.rec.log.clear();
    const qint64 before = rig.clock.nowMs();

    FrameUse use;
    const bool ran = rig.feed(pointCurrent(current), &use);
    QVERIFY(use.used);
    QCOMPARE(!ran, stopped);
    QCOMPARE(rig.rec.only({"store", "hold", "pause"}), stored);
    QCOMPARE(rig.engine.state().ContactOn, contactOn);
    QCOMPARE(rig.engine.state().StableCount, stable);
    QCOMPARE(rig.rec.count("ChartContact"), current > 0.4 && current < 16.0 ? 1 : 0);
    QCOMPARE(rig.clock.nowMs() - before, stopped ? 1500 : 0);
}

// A contact of 10 samples at 5 µA, then 0.1 µA: 50 into the selected side, the row stays,
// and the level bar shows it.
void TestEngine::interruptedContactHoldsFifty() {
    Rig rig;
    rig.rec.column = 5;
    rig.feed(pointCurrent(5.0), 10);
    rig.rec.log.clear();
    rig.feed(pointCurrent(0.1));
    QCOMPARE(rig.rec.only({"store", "hold", "RefreshLevelBar 50", "ChartIdle"}),
             (QStringList{"ChartIdle", "hold 50 R", "RefreshLevelBar 50"}));
    // A second no-contact sample holds nothing more.
    rig.feed(pointCurrent(0.1));
    QCOMPARE(rig.rec.count("hold"), 1);
}

// After Utest is determined the device settles for 6 s: contact samples take no point and
// draw no level bar; once Timer6 fires the measurement view comes and capture starts.
void TestEngine::settlingTakesNoPoint() {
    Rig rig(true, false);
    rig.run.PauseMs = 100;
    rig.feed(selection(6, 2.1, 0xB));
    QVERIFY(rig.engine.Settling());
    rig.rec.log.clear();
    rig.feed(pointCurrent(7.3), 100);
    QVERIFY(rig.stores().isEmpty());
    QCOMPARE(rig.rec.count("RefreshLevelBar"), 0);
    QCOMPARE(rig.rec.count("ChartContact"), 0);
    rig.clock.advance(MeasurementEngine::kSettleMs);
    QVERIFY(!rig.engine.Settling());
    QCOMPARE(rig.rec.count("ShowMeasurementView"), 1);
    rig.feed(pointCurrent(7.3), 81);
    QCOMPARE(rig.stores(), QStringList{"store 7 L"});
    QVERIFY(rig.rec.count("RefreshLevelBar 7.3") > 0);
}

void TestEngine::utestSelection_data() {
    QTest::addColumn<int>("current");
    QTest::addColumn<double>("voltage");
    QTest::addColumn<int>("marker");
    QTest::addColumn<QStringList>("expected"); // the calls that matter, in order
    QTest::addColumn<bool>("pointPhase");
    QTest::addColumn<bool>("stopped");

    QTest::newRow("ordinary reading")
        << 7 << 1.25 << 0xF
        << QStringList{"PlotSelectionPoint 1.25 7", "ShowSelectionReading 7 1.25",
                       "SetLinkMarker 10"}
        << false << false;
    QTest::newRow("determined") << 6 << 2.1 << 0xB
                                << QStringList{"PlotSelectionPoint 2.1 6",
                                               "ShowSelectionReading 6 2.1",
                                               "ShowDeterminedCurrent 6",
                                               "utest 2.1",
                                               "ShowPointLayout",
                                               "EnablePointCommands",
                                               "write R",
                                               "write I",
                                               "SetLinkMarker 10"}
                                << true << false;
    // Current 0: Utest is stored as 0.1 (the voltage was above 0), the current reads 0.1.
    QTest::newRow("determined with current 0") << 0 << 2.5 << 0xB
                                               << QStringList{"PlotSelectionPoint 0.1 0.1",
                                                              "ShowSelectionReading 0.1 2.5",
                                                              "ShowDeterminedCurrent 0.1",
                                                              "utest 0.1",
                                                              "ShowPointLayout",
                                                              "EnablePointCommands",
                                                              "write R",
                                                              "write I",
                                                              "SetLinkMarker 10"}
                                               << true << false;
    QTest::newRow("end at 3.97: alarm")
        << 12 << 3.97 << 0xC
        << QStringList{"PlotSelectionPoint 3.97 12", "ShowSelectionReading 12 3.97",
                       "LowCurrentAlarm"}
        << false << true;
    QTest::newRow("end at 3.96: no alarm")
        << 12 << 3.96 << 0xC
        << QStringList{"PlotSelectionPoint 3.96 12", "ShowSelectionReading 12 3.96"} << false
        << true;
}

void TestEngine::utestSelection() {
    QFETCH(int, current);
    QFETCH(double, voltage);
    QFETCH(int, marker);
    QFETCH(QStringList, expected);
    QFETCH(bool, pointPhase);
    QFETCH(bool, stopped);
    Rig rig(true, marker == 0xC); // an ending determination clears a point phase
    rig.run.UtestWhole = 0;
    FrameUse use;
    const qint64 before = rig.clock.nowMs();
    QCOMPARE(rig.feed(selection(current, voltage, std::uint8_t(marker)), &use), !stopped);
    QVERIFY(use.used);
    QCOMPARE(rig.rec.only({"PlotSelection", "ShowSelection", "ShowDetermined", "utest",
                           "ShowPointLayout", "EnablePointCommands", "write", "LowCurrentAlarm",
                           "SetLinkMarker", "store", "hold"}),
             expected);
    QCOMPARE(rig.run.PointPhase, pointPhase);
    if (marker == 0xB) {
        QCOMPARE(rig.run.UtestWhole, int(voltage == 2.5 ? 0 : voltage)); // truncated 0.1 / 2.1
        QVERIFY(rig.run.ResumePending);
        QVERIFY(rig.engine.Settling());
        QCOMPARE(rig.clock.nowMs() - before, 50); // "R", 50 ms, "I"
    } else {
        QVERIFY(!rig.run.ResumePending);
        QVERIFY(!rig.engine.Settling());
    }
    QCOMPARE(rig.run.LinkMarker, stopped ? QString("1") : QString("10"));
}

// Outside a diagnosis a Utest selection frame changes nothing but the link marker.
void TestEngine::selectionOutsideDiagnosisOnlyMarksLink() {
    for (const int marker : {0xF, 0xB, 0xC}) {
        Rig rig(false, false);
        FrameUse use;
        QVERIFY(rig.feed(selection(3, 3.97, std::uint8_t(marker)), &use));
        QVERIFY(!use.used);
        QCOMPARE(rig.rec.log, QStringList{"SetLinkMarker 10"});
        QCOMPARE(rig.run.LinkMarker, QString("10"));
        QVERIFY(!rig.run.PointPhase);
    }
}

// A standby frame while a restart is pending sends "i", "Z", "B", "R" with 150 ms after each
// of the first three, once; every standby frame resets the readings.
void TestEngine::standbyRestartsOnce() {
    Rig rig(true, true);
    rig.run.ResumePending = true;
    const qint64 before = rig.clock.nowMs();
    rig.feed(standby());
    QCOMPARE(rig.rec.written, QByteArray("iZBR"));
    QCOMPARE(rig.clock.nowMs() - before, 450);
    QVERIFY(!rig.run.ResumePending);
    QCOMPARE(rig.rec.only({"SetStatusText", "RestoreSelectionView", "ResetReadings"}),
             (QStringList{"SetStatusText   Device in KORVEX mode", "RestoreSelectionView",
                          "ResetReadings"}));
    rig.feed(standby());
    QCOMPARE(rig.rec.written, QByteArray("iZBR"));
    QCOMPARE(rig.rec.count("ResetReadings"), 2);
    QCOMPARE(rig.run.LinkMarker, QString("8"));
}

void TestEngine::manualCapture_data() {
    QTest::addColumn<QList<double>>("currents"); // point current frames
    QTest::addColumn<double>("end");             // then a point end frame
    QTest::addColumn<bool>("active");
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("stored");
    QTest::newRow("7.9 stores 7") << QList<double>{7.9, 7.9, 7.9} << 7.9 << true << 4
                                  << QStringList{"store 7 L"};
    QTest::newRow("right side") << QList<double>{3.2} << 3.2 << true << 5
                                << QStringList{"store 3 R"};
    QTest::newRow("no side column: the row still advances")
        << QList<double>{3.2} << 3.2 << true << 0 << QStringList{"store 3 -"};
    QTest::newRow("0.5 stores 51")
        << QList<double>{0.5} << 0.5 << true << 4 << QStringList{"store 51 L"};
    QTest::newRow("end without currents") << QList<double>{} << 7.9 << true << 4 << QStringList{};
    QTest::newRow("no diagnosis: nothing stored")
        << QList<double>{7.9, 7.9} << 7.9 << false << 4 << QStringList{};
}

void TestEngine::manualCapture() {
    QFETCH(QList<double>, currents);
    QFETCH(double, end);
    QFETCH(bool, active);
    QFETCH(int, column);
    QFETCH(QStringList, stored);
    Rig rig(active, true);
    rig.engine.CheckBox1Click(false);
    rig.rec.column = column;
    for (const double v : currents)
        rig.feed(pointCurrent(v));
    rig.feed(pointEnd(end));
    QCOMPARE(rig.stores(), stored);
    QCOMPARE(rig.rec.count("ManualChartSample"), active ? int(currents.size()) : 0);
    QCOMPARE(rig.rec.count("ManualChartEnd"), active ? 1 : 0);
    // Every diagnosis current frame shows on the readouts, diagnosis or not.
    QCOMPARE(rig.rec.count("ShowDiagnosisCurrent"), int(currents.size()) + 1);
    // One end frame stores once.
    rig.feed(pointEnd(end));
    QCOMPARE(rig.stores(), stored);
}

void TestEngine::modeWatch_data() {
    QTest::addColumn<QChar>("mode");
    QTest::addColumn<QString>("message"); // "" = none
    QTest::newRow("terapy") << QChar('0')
                            << "Device is switched over into terapy mode \nPress Save or Cancel "
                               "diagnosis key";
    QTest::newRow("FOLL") << QChar('1')
                          << "Device is switched over into FOLL mode \nPress Save or Cancel "
                             "diagnosis key";
    QTest::newRow("4 shows nothing") << QChar('4') << "";
    // Back in KORVEX mode after another report was acknowledged: the text begins with the
    // Cyrillic letter A.
    QTest::newRow("KORVEX") << QChar('2')
                            << QString::fromUtf8("\xD0\x90"
                                                 "Device is switched over into KORVEX mode "
                                                 "\nPress Save or Cancel diagnosis key");
}

// The device leaves KORVEX mode during a diagnosis: within 4 s the message, once; the watch
// then stays off. Mode "4" shows nothing and the watch goes on.
void TestEngine::modeWatch() {
    QFETCH(QChar, mode);
    QFETCH(QString, message);
    Rig rig;
    rig.run.DeviceMode = rig.run.ShownMode = QChar('2');
    rig.engine.Timer8()->start();
    rig.clock.advance(4000);
    QVERIFY(rig.rec.messages.isEmpty());
    QVERIFY(rig.engine.Timer8()->isActive());

    if (mode == QChar('2')) rig.run.ShownMode = QChar('4'); // acknowledged another mode
    rig.run.DeviceMode = mode;
    rig.clock.advance(4000);
    rig.clock.advance(4 * 4000);
    if (message.isEmpty()) {
        QVERIFY(rig.rec.messages.isEmpty());
        QVERIFY(rig.engine.Timer8()->isActive());
        QCOMPARE(rig.run.ShownMode, QChar('2'));
    } else {
        QCOMPARE(rig.rec.messages, QStringList{message});
        QVERIFY(!rig.engine.Timer8()->isActive());
        QCOMPARE(rig.run.ShownMode, mode);
    }
}

void TestEngine::switches() {
    Rig rig;
    rig.engine.SetModesAtStart(false, true);
    QVERIFY(!rig.engine.AutomaticMode());
    QVERIFY(rig.engine.Sound());
    QCOMPARE(rig.rec.log, (QStringList{"SetModeButtonPressed 0", "SetAutomaticModeBox 0",
                                       "SetSoundVisible 0", "ShowCurrentChartPanel"}));
    rig.rec.log.clear();
    rig.engine.ToolButton8Click();
    QVERIFY(rig.engine.AutomaticMode());
    QCOMPARE(rig.rec.log,
             (QStringList{"SetAutomaticModeBox 1", "SetSoundVisible 1", "ShowCurrentChartPanel"}));
    rig.rec.log.clear();
    rig.engine.N31Click();
    QVERIFY(!rig.engine.AutomaticMode());
    QCOMPARE(rig.rec.log, (QStringList{"SetAutomaticModeBox 0", "SetSoundVisible 0",
                                       "ShowCurrentChartPanel", "InvertModeButtonAndMenuMark"}));

    // Sound plays with a taken point only while ticked.
    rig.engine.CheckBox1Click(true);
    rig.engine.state().ReferenceValue = 5;
    rig.rec.log.clear();
    rig.feed(pointCurrent(5.0), 70);
    QCOMPARE(rig.rec.only({"sound", "store"}), (QStringList{"sound", "store 5 L"}));
    rig.engine.CheckBox3Click(false);
    rig.rec.log.clear();
    rig.feed(pointCurrent(5.0), 70);
    QCOMPARE(rig.rec.only({"sound", "store"}), QStringList{"store 5 L"});
}

// The readout changes on the 20th diagnosis current frame and every 20th after; the gauge
// follows once Utest is determined; "Overload" flashes at 16.0 but not at 15.9.
void TestEngine::currentReadout() {
    CurrentReadout r;
    QList<int> shownAt;
    for (int i = 1; i <= 60; ++i) {
        const CurrentReadout::Shown s = r.DiagnosisCurrent(7.8f, i > 30 ? 2 : 0);
        if (s.readout) {
            shownAt << i;
            QCOMPARE(*s.readout, 7.8f);
        }
        QCOMPARE(s.gauge.has_value(), i > 30);
        if (s.gauge) QCOMPARE(*s.gauge, 78);
        QVERIFY(!s.overload);
    }
    QCOMPARE(shownAt, (QList<int>{20, 40, 60}));
    QVERIFY(r.DiagnosisCurrent(16.0f, 0).overload);
    QVERIFY(!r.DiagnosisCurrent(15.9f, 0).overload);
    const float decoded16 = pointCurrent(16.0).value;
    QVERIFY(r.DiagnosisCurrent(decoded16, 0).overload);
    QVERIFY(!r.DiagnosisCurrent(pointCurrent(15.9).value, 0).overload);
}

// One contact draws one sample per 20 ms from 0; the 150th sample fills the axis, clears the
// trace and the next one is drawn at 0 again. A new contact after a taken point starts afresh.
void TestEngine::traceWrapsAtSample150() {
    CurrentTrace t;
    CurrentTrace::Update first = t.Contact(5);
    QVERIFY(!first.clear);
    QVERIFY(first.add);
    QCOMPARE(first.x, 0.0);
    for (int i = 2; i <= 149; ++i) {
        const CurrentTrace::Update u = t.Contact(5);
        QCOMPARE(u.x, (i - 1) * 20.0);
        QVERIFY(!u.clearAfter);
    }
    const CurrentTrace::Update wrap = t.Contact(5);
    QCOMPARE(wrap.x, 2980.0);
    QVERIFY(wrap.clearAfter);
    const CurrentTrace::Update next = t.Contact(6);
    QCOMPARE(next.x, 0.0);
    QCOMPARE(next.y, 6.0);
    QVERIFY(!next.clear);

    t.PointTaken();
    const CurrentTrace::Update fresh = t.Contact(5);
    QVERIFY(fresh.clear);
    QCOMPARE(fresh.x, 0.0);
    // Idle clears once, then nothing until a contact came.
    QVERIFY(t.Idle().clear);
    QVERIFY(!t.Idle().clear);
}

void TestEngine::manualTraceClampsAndRestarts() {
    CurrentTrace t;
    CurrentTrace::Update u = t.ManualSample(18.0f);
    QVERIFY(u.clear);
    QCOMPARE(u.y, 15.0);
    QCOMPARE(t.ManualSample(3.5f).x, 20.0);
    t.ManualEnd();
    u = t.ManualSample(4.0f);
    QVERIFY(u.clear);
    QCOMPARE(u.x, 0.0);
    QCOMPARE(u.y, 4.0);
}

QTEST_GUILESS_MAIN(TestEngine)
#include "tst_engine.moc"
