// The live indicators and the measurement engine in the real main window: selection readings
// and gauges, the "Overload" flash, the point layout when Utest is determined, and a whole
// automatic diagnosis of the 87 points through the in-process simulated device on the virtual
// clock, saved into the file.
#include "../diagnosis/diagnosisfixture.h"

#include "base/commandboundary.h"
#include "device/framedecoder.h"
#include "diagnosis/auriclemap.h"
#include "diagnosis/diagnosispage.h"
#include "diagnosis/fieldgrid.h"
#include "measure/liveindicators.h"
#include "measure/measurementengine.h"
#include "routes/routedialog.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QLineSeries>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace {

// Answers the first modal window of type D that a command shows, from the real event loop.
template <class D> class AnswerModal : public QObject {
public:
    explicit AnswerModal(std::function<void(D*)> answer) : m_answer(std::move(answer)) {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
            if (!d || m_done) return;
            m_done = true;
            m_timer.stop();
            m_answer(d);
            if (d->isVisible()) d->reject();
        });
        m_timer.start(0);
    }

private:
    std::function<void(D*)> m_answer;
    QTimer m_timer;
    bool m_done = false;
};

DecodedFrame selectionFrame(float I, float U, std::uint8_t marker = 0) {
    DecodedFrame f;
    f.header = 0xEA;
    f.kind = FrameKind::UtestSelection;
    f.length = 8;
    f.value = I;
    f.voltage = U;
    f.marker = marker;
    return f;
}

DecodedFrame currentFrame(float v) {
    DecodedFrame f;
    f.header = 0xEB;
    f.kind = FrameKind::PointCurrent;
    f.length = 4;
    f.value = v;
    return f;
}

void deliver(QMainWindow* w, const DecodedFrame& frame) {
    FrameUse use;
    CommandBoundary::Run([&] { diagnosis(w)->Engine->HandleFrame(frame, use); });
}

int gauge(QMainWindow* w, const char* name) {
    return w->findChild<QObject*>(QLatin1String(name))->property("value").toInt();
}

QString text(QMainWindow* w, const char* name) {
    return w->findChild<QLabel*>(QLatin1String(name))->text();
}

bool shown(QMainWindow* w, const char* name) {
    return w->findChild<QWidget*>(QLatin1String(name))->isVisible();
}

// New diagnosis by its button, the routes window cancelled (all 87 points in their order).
void startDiagnosis(DiagnosisFixture& f) {
    QVERIFY(f.startNew([](TForm8* d) { d->Button2->click(); }));
}

// What the level bar shows: "N segments" (segment s covers the columns 6s - 4 to 6s), the
// stub of a broken contact ("stub"), or "nothing"; anything else on the picture is named.
QString levelBarShows(const QImage& bar) {
    const QColor white(Qt::white), grey(168, 168, 168);
    auto at = [&](int x) { return bar.pixelColor(x, 7); };
    int segments = 0;
    while (segments < 15 && at(6 * (segments + 1) - 2) != white &&
           at(6 * (segments + 1) - 2) != grey)
        ++segments;
    const bool stub = at(5) == grey;
    // Everything right of what was found must be white.
    const int end = segments ? 6 * segments + 1 : stub ? 8 : 0;
    for (int y = 0; y < bar.height(); ++y)
        for (int x = end; x < bar.width(); ++x)
            if (bar.pixelColor(x, y) != white)
                return QStringLiteral("stray pixel at %1,%2").arg(x).arg(y);
    if (stub) return QStringLiteral("stub");
    return segments ? QStringLiteral("%1 segments").arg(segments) : QStringLiteral("nothing");
}

} // namespace

class TestLiveWindow : public QObject {
    Q_OBJECT
private slots:
    void selectionReadings_data();
    void selectionReadings();
    void chartsDrawWhatCameBeforeThePageWasShown();
    void overloadFlash_data();
    void overloadFlash();
    void lowCurrentAlarm();
    void wholeAutomaticDiagnosis();
    void levelBarShowsTheLatestReading_data();
    void levelBarShowsTheLatestReading();
};

void TestLiveWindow::selectionReadings_data() {
    QTest::addColumn<float>("I");
    QTest::addColumn<float>("U");
    QTest::addColumn<QString>("current");
    QTest::addColumn<double>("voltage");
    QTest::addColumn<int>("gauge1");
    QTest::addColumn<int>("gauge2");
    QTest::addColumn<int>("curvePoints"); // after two readings of (I, U)
    QTest::newRow("12 µA is not drawn") << 12.0f << 1.25f << "12" << 1.25 << 120 << 125 << 0;
    QTest::newRow("below 11 µA is drawn") << 5.3f << 2.5f << "5" << 2.5 << 53 << 250 << 2;
    QTest::newRow("4 V starts a new sweep") << 7.0f << 4.0f << "7" << 4.0 << 70 << 400 << 0;
}

void TestLiveWindow::selectionReadings() {
    QFETCH(float, I);
    QFETCH(float, U);
    QFETCH(QString, current);
    QFETCH(double, voltage);
    QFETCH(int, gauge1);
    QFETCH(int, gauge2);
    QFETCH(int, curvePoints);
    DiagnosisFixture f;
    f.enterPage();
    runState(f.w).DiagnosisActive = true;
    auto* series = f.w->findChild<TNamedSeries*>(QStringLiteral("Series1"));
    QVERIFY(series);
    deliver(f.w, selectionFrame(I, U));
    deliver(f.w, selectionFrame(I, U));
    QCOMPARE(text(f.w, "Label17"), current);
    QCOMPARE(text(f.w, "Label2"), QLocale().toString(voltage, 'f', 2));
    QCOMPARE(gauge(f.w, "CGauge1"), gauge1);
    QCOMPARE(gauge(f.w, "CGauge2"), gauge2);
    QCOMPARE(series->count(), curvePoints);
    // Timer5 shows the voltage in the Utest readout.
    f.clock.advance(5);
    QCOMPARE(text(f.w, "Label7"), QLocale().toString(voltage, 'f', 2));
}

void TestLiveWindow::chartsDrawWhatCameBeforeThePageWasShown() {
    // The charts are made on the page's first show, over the series the readings and the
    // reference lines went into meanwhile.
    DiagnosisFixture f;
    QVERIFY(!f.w->findChild<QChartView*>()); // not while the card index is all there is to see
    runState(f.w).DiagnosisActive = true;
    deliver(f.w, selectionFrame(5.0f, 1.5f));
    deliver(f.w, selectionFrame(6.0f, 2.0f));
    f.enterPage();
    const struct {
        const char* chart;
        QStringList series;
    } charts[] = {
        {"Chart1", {"Series1", "Series2", "Series3", "Series11", "Series12"}},
        {"Chart3", {"Series6", "Series7", "Series8", "Series9", "Series10"}},
    };
    for (const auto& c : charts) {
        auto* view = f.w->findChild<QChartView*>(QLatin1String(c.chart));
        QVERIFY2(view, c.chart);
        QVERIFY(view->isVisibleTo(view->parentWidget()));
        QList<QAbstractSeries*> drawn = view->chart()->series();
        QCOMPARE(drawn.size(), c.series.size());
        for (int i = 0; i < drawn.size(); ++i) {
            auto* named = f.w->findChild<TNamedSeries*>(c.series[i]);
            QVERIFY(named);
            QCOMPARE(drawn[i], named->series());
            QCOMPARE(drawn[i]->attachedAxes().size(), 2);
        }
    }
    const QList<QPointF> curve = f.w->findChild<TNamedSeries*>(QStringLiteral("Series1"))->points();
    QCOMPARE(curve, (QList<QPointF>{{1.5, 5.0}, {2.0, 6.0}}));
    const QList<QPointF> level = f.w->findChild<TNamedSeries*>(QStringLiteral("Series2"))->points();
    QVERIFY(!level.isEmpty());
    QCOMPARE(level.first().y(), 9.0);
    // Points that come later go into the same series, now on the chart.
    deliver(f.w, selectionFrame(7.0f, 2.5f));
    auto* line = qobject_cast<QLineSeries*>(
        f.w->findChild<QChartView*>(QStringLiteral("Chart1"))->chart()->series().first());
    QVERIFY(line);
    QCOMPARE(line->count(), 3);
}

void TestLiveWindow::overloadFlash_data() {
    QTest::addColumn<float>("current");
    QTest::addColumn<bool>("flashes");
    QTest::newRow("16.0") << 16.0f << true;
    QTest::newRow("15.9") << 15.9f << false;
}

void TestLiveWindow::overloadFlash() {
    QFETCH(float, current);
    QFETCH(bool, flashes);
    DiagnosisFixture f;
    f.enterPage();
    bool seen = false;
    TimeService::current().callLater(100, f.w, [&] { seen = shown(f.w, "Label15"); });
    const qint64 before = f.clock.nowMs();
    deliver(f.w, currentFrame(current));
    QCOMPARE(seen, flashes);
    QCOMPARE(f.clock.nowMs() - before, flashes ? 500 : 0);
    QVERIFY(!shown(f.w, "Label15"));
    if (flashes) QCOMPARE(text(f.w, "Label15"), QStringLiteral("Overload"));
}

// A selection ending at 3.97 V: the alarm panel blinks twice, then stays 3 s; the readings are
// zeroed and the curve cleared.
void TestLiveWindow::lowCurrentAlarm() {
    DiagnosisFixture f;
    f.enterPage();
    runState(f.w).DiagnosisActive = true;
    deliver(f.w, selectionFrame(5.0f, 3.5f));
    QList<bool> seen;
    for (int at : {150, 450, 750, 1050, 1350, 4000, 4300})
        TimeService::current().callLater(at, f.w, [&] { seen << shown(f.w, "Panel16"); });
    deliver(f.w, selectionFrame(5.0f, 3.97f, 0xC));
    f.clock.advance(200);
    QCOMPARE(seen, (QList<bool>{true, false, true, false, true, true, false}));
    QCOMPARE(gauge(f.w, "CGauge1"), 0);
    QCOMPARE(gauge(f.w, "CGauge2"), 0);
    QCOMPARE(text(f.w, "Label2"), QStringLiteral("0"));
    QCOMPARE(f.w->findChild<TNamedSeries*>(QStringLiteral("Series1"))->count(), 0);
    QVERIFY(!runState(f.w).PointPhase);
}

// New diagnosis; the device selects Utest; the doctor touches every point; Save. The file then
// holds every score, and the page showed the point layout and the measurement view on the way.
void TestLiveWindow::wholeAutomaticDiagnosis() {
    DeviceModel::Options device;
    device.utest = 2.35;
    DiagnosisFixture f(DiagnosisFixture::oneCard(), device);
    f.enterPage();
    startDiagnosis(f);
    QVERIFY(runState(f.w).DiagnosisActive);
    QVERIFY(shown(f.w, "Intan_Panel"));
    QVERIFY(shown(f.w, "Panel2"));

    f.clock.advance(3000);
    QVERIFY(runState(f.w).PointPhase);
    QVERIFY(f.prompts.messages.isEmpty());
    // The point layout: the list hidden and disabled, the maps shown, Save enabled.
    QVERIFY(!diagnosis(f.w)->DiagPage->DBGrid1->isVisible());
    QVERIFY(!diagnosis(f.w)->DiagPage->DBGrid1->isEnabled());
    QVERIFY(diagnosis(f.w)->Map->Panel13->isVisible());
    QVERIFY(diagnosis(f.w)->Map->Panel1->isVisible());
    QVERIFY(button(f.w, "ToolButton23")->isEnabled());
    QVERIFY(action(f.w, "N27")->isEnabled());
    QVERIFY(!button(f.w, "ToolButton11")->isEnabled());
    QVERIFY(shown(f.w, "Panel2")); // the gauges stay until the settling time is over
    f.clock.advance(MeasurementEngine::kSettleMs);
    QVERIFY(!shown(f.w, "Panel2"));
    QVERIFY(shown(f.w, "Panel3"));
    QVERIFY(shown(f.w, "Tok_Panel1"));
    QVERIFY(checkBox(f.w, "CheckBox3")->isVisible());

    auto* trace = f.w->findChild<TNamedSeries*>(QStringLiteral("Series6"));
    QSet<QPoint> markers;
    for (int k = 1; k <= 87; ++k) {
        const int score = 1 + k % 14;
        f.link->Command(QStringLiteral("touch %1 90 0").arg(score));
        f.clock.advance(45 * 10);
        // Mid-contact: the trace grows, the gauge follows the current.
        QVERIFY(trace->count() > 0);
        QCOMPARE(gauge(f.w, "CGauge1"), score * 10);
        // The level bar follows the contact.
        QCOMPARE(levelBarShows(diagnosis(f.w)->DiagPage->levelBar()),
                 QStringLiteral("%1 segments").arg(score));
        f.clock.advance(46 * 10 + runState(f.w).PauseMs + 500);
        QCOMPARE(files(f.w)->ADODataSet4->currentRow(), std::min(k, 86));
        // The marker moved on to the next point.
        markers.insert(diagnosis(f.w)->Map->Shape1->isVisible()
                           ? diagnosis(f.w)->Map->Shape1->pos()
                           : diagnosis(f.w)->Map->Shape2->pos());
    }
    QVERIFY(markers.size() > 20);

    // The rows in the order they were measured.
    QList<int> order;
    for (int r = 0; r < files(f.w)->ADODataSet4->count(); ++r)
        order << files(f.w)->ADODataSet4->at(r).point;
    QCOMPARE(order.size(), 87);

    button(f.w, "ToolButton23")->click();
    f.clock.advance(2000);
    QVERIFY(!runState(f.w).DiagnosisActive);
    QCOMPARE(f.query(QStringLiteral("SELECT Utest FROM Table_Date_Krv")).toDouble(), 2.35);
    for (int r = 0; r < 87; ++r) {
        const QVariant stored =
            f.query(QStringLiteral("SELECT Base_Left FROM Tabl_Izmer_Krv WHERE Ind_izmer = 1 AND "
                                   "Ind_Toch = %1")
                        .arg(order[r]));
        QCOMPARE(stored.toInt(), 1 + (r + 1) % 14);
    }
    // The side never touched holds 0, "no value".
    QCOMPARE(f.query(QStringLiteral("SELECT count(*) FROM Tabl_Izmer_Krv WHERE "
                                    "ifnull(Base_Right, 0) <> 0"))
                 .toInt(),
             0);
}

void TestLiveWindow::levelBarShowsTheLatestReading_data() {
    QTest::addColumn<QString>("then"); // the device's next frames, after 9 uA for a while
    QTest::addColumn<QString>("shown");
    QTest::newRow("lower reading")
        << QStringLiteral("touch 4 100 0") << QStringLiteral("4 segments");
    QTest::newRow("higher reading")
        << QStringLiteral("touch 12 100 0") << QStringLiteral("12 segments");
    // The probe leaves the skin: the point gets the stub of a broken contact, alone.
    QTest::newRow("contact broken") << QStringLiteral("touch 0 100 0") << QStringLiteral("stub");
}

// The level bar shows the latest live reading only, never what an earlier one drew.
void TestLiveWindow::levelBarShowsTheLatestReading() {
    QFETCH(QString, then);
    QFETCH(QString, shown);
    DiagnosisFixture f(DiagnosisFixture::oneCard(), DeviceModel::Options{});
    f.enterPage();
    startDiagnosis(f);
    f.clock.advance(3000);
    QVERIFY(runState(f.w).PointPhase);
    f.clock.advance(MeasurementEngine::kSettleMs);
    f.link->Command(QStringLiteral("touch 9 100 0"));
    f.clock.advance(200); // fewer stable readings than take a point
    QCOMPARE(levelBarShows(diagnosis(f.w)->DiagPage->levelBar()), QStringLiteral("9 segments"));
    QCOMPARE(files(f.w)->ADODataSet4->currentRow(), 0);
    f.link->Command(then); // the stream goes on with other readings, no point end between
    f.clock.advance(200);
    QCOMPARE(levelBarShows(diagnosis(f.w)->DiagPage->levelBar()), shown);
    QCOMPARE(files(f.w)->ADODataSet4->currentRow(), 0);
}

QTEST_MAIN(TestLiveWindow)
#include "tst_livewindow.moc"
