// The real window, driven by keys as a doctor presses them while New diagnosis waits for the
// device and while a saved diagnosis is browsed: no key may change or delete a saved
// diagnosis, and a start ended by Esc leaves nothing behind.
#include "cards/cardgrid.h"
#include "diagnosis/diagnosispage.h"
#include "diagnosis/fieldgrid.h"
#include "diagnosisfixture.h"
#include "measure/manualinput.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

namespace {

// Every stored value of diagnoses 1 and 2 and their rows, in one text.
QString savedRows(DiagnosisFixture& f) {
    QString out;
    for (const char* sql :
         {"SELECT * FROM Table_Date_Krv WHERE Nomer_Izm <= 2 ORDER BY Nomer_Izm",
          "SELECT * FROM Tabl_Izmer_Krv WHERE Ind_izmer <= 2 ORDER BY Ind_izmer, Ind_Toch"})
        for (const QVariantList& row : fixtures::queryRows(f.file(), QLatin1String(sql)))
            for (const QVariant& v : row)
                out += v.toString() + QLatin1Char('|');
    return out;
}

QStringList savedWithScores() {
    QStringList sql = DiagnosisFixture::diagnoses({1, 2});
    sql << QStringLiteral("UPDATE Tabl_Izmer_Krv SET Base_Left = 3, Base_Right = 4");
    return sql;
}

DeviceModel::Options korvexDevice() {
    DeviceModel::Options o;
    o.mode = '2';
    return o;
}

} // namespace

class TestSessionWindow : public QObject {
    Q_OBJECT
private slots:
    void escDuringTheStart_data();
    void escDuringTheStart();
    void manualInputWhileBrowsingStoresNothing();
    void saveLeavesNoRestartBehind();
    void wholeDiagnosisByKeys();
    void noTouchTakenWhileTheRouteIsChosen();
};

// F5, then Esc while the start waits (0.8 s: awaiting the device's answer; 1.4 s: the
// selection view), then whatever the doctor does next: the routes window's Ok if it is there,
// "Yes" to any question, a touch of a point. The saved diagnoses stay byte-equal, no new
// diagnosis is left behind, and the window is not locked.
void TestSessionWindow::escDuringTheStart_data() {
    QTest::addColumn<int>("escAtMs");
    QTest::newRow("Esc at 0.8 s") << 800;
    QTest::newRow("Esc at 1.4 s") << 1400;
    QTest::newRow("Esc at 1.6 s") << 1600;
}

void TestSessionWindow::escDuringTheStart() {
    QFETCH(int, escAtMs);
    DiagnosisFixture f(savedWithScores(), korvexDevice());
    f.enterPage();
    const QString before = savedRows(f);
    f.press(Qt::Key_F5);
    f.clock.advance(escAtMs);
    f.prompts.answers << QMessageBox::Yes << QMessageBox::Yes;
    f.press(Qt::Key_Escape);
    f.clock.advance(3000);
    if (TForm8* d = forms().Form8; d->isVisible()) d->Button1->click();
    f.link->Command(QStringLiteral("touch 12 90 0"));
    f.clock.advance(12000);
    QCOMPARE(savedRows(f), before);
    QCOMPARE(f.query(QStringLiteral("SELECT count(*) FROM Table_Date_Krv")).toInt(), 2);
    QCOMPARE(diagnosis(f.w)->Session->State(), SessionState::Browsing);
    QVERIFY(!runState(f.w).DiagnosisActive);
    QVERIFY(tabs(f.w)->tabBar()->isEnabled());
    for (QWidget* page : {sheet(f.w, 1), sheet(f.w, 3)})
        QVERIFY(tabs(f.w)->isTabVisible(tabs(f.w)->indexOf(page)));
    QVERIFY(action(f.w, "N1")->isEnabled());
    // New diagnosis can be started again at once, and it works.
    f.enterPage();
    QVERIFY(f.startNew());
    QCOMPARE(diagnosis(f.w)->Session->Number(), 3);
}

// Browsing diagnosis 1 with diagnosis 2 in the list: F4, a typed Utest and a typed point value
// store nothing, and Save stays disabled.
void TestSessionWindow::manualInputWhileBrowsingStoresNothing() {
    DiagnosisFixture f(savedWithScores(), korvexDevice());
    f.enterPage();
    const QString before = savedRows(f);
    f.press(Qt::Key_F4);
    QVERIFY(!button(f.w, "ToolButton11")->isChecked());
    diagnosis(f.w)->Manual->MaskEdit1->setText(QStringLiteral("1,23"));
    QTest::keyClick(diagnosis(f.w)->Manual->MaskEdit1, Qt::Key_Return);
    diagnosis(f.w)->DiagPage->Edit1->setText(QStringLiteral("9"));
    QTest::keyClick(diagnosis(f.w)->DiagPage->Edit1, Qt::Key_Return);
    f.press(Qt::Key_F2);
    f.clock.advance(1000);
    QCOMPARE(savedRows(f), before);
    QVERIFY(!button(f.w, "ToolButton23")->isEnabled());
    QVERIFY(!action(f.w, "N27")->isEnabled());
    QCOMPARE(diagnosis(f.w)->Session->State(), SessionState::Browsing);
}

// After Save the device idles in standby; it is not started again and the browsing page keeps
// its look: no Utest panel, no current chart, the legend as Save left it.
void TestSessionWindow::saveLeavesNoRestartBehind() {
    DiagnosisFixture f(DiagnosisFixture::oneCard(), korvexDevice());
    f.enterPage();
    QVERIFY(f.startNew());
    QVERIFY(RunClockUntil(
        f.clock, [&] { return diagnosis(f.w)->Session->State() == SessionState::Measuring; }));
    f.clock.advance(MeasurementEngine::kSettleMs + 100);
    auto* legend = f.w->findChild<QWidget*>(QStringLiteral("Panel1"));
    QVERIFY(legend);
    const bool legendShown = legend->isVisible();
    f.link->ClearWritten();
    QVERIFY(f.finish([&] { f.press(Qt::Key_F2); }));
    QCOMPARE(f.link->Written(), QByteArray("iRZ"));
    f.link->Command(QStringLiteral("standby"));
    f.clock.advance(10000);
    QCOMPARE(f.link->Written(), QByteArray("iRZ"));
    for (const char* name : {"Panel3", "Tok_Panel1", "Intan_Panel", "Panel2"}) {
        auto* p = f.w->findChild<QWidget*>(QLatin1String(name));
        QVERIFY2(p && !p->isVisible(), name);
    }
    QCOMPARE(legend->isVisible(), legendShown);
}

// A whole diagnosis with the keyboard alone: Enter on the card, F5, Enter in the routes
// window, the device's touches, F2.
void TestSessionWindow::wholeDiagnosisByKeys() {
    DiagnosisFixture f(DiagnosisFixture::oneCard(), korvexDevice());
    shell(f.w)->Activate(Page::Cards);
    QTest::keyClick(cards(f.w)->DBGrid4, Qt::Key_Return); // the card list has the keyboard
    QCOMPARE(tabs(f.w)->currentWidget(), sheet(f.w, 2));
    f.press(Qt::Key_F5);
    TForm8* routes = forms().Form8;
    QVERIFY(RunClockUntil(
        f.clock, [&] { return routes->isVisible(); }, 5000));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(!routes->isVisible());
    QVERIFY(RunClockUntil(f.clock, [&] {
        return diagnosis(f.w)->Session->State() == SessionState::Measuring &&
               runState(f.w).PointPhase;
    }));
    f.clock.advance(MeasurementEngine::kSettleMs + 100);
    const int points = files(f.w)->ADODataSet4->count();
    QVERIFY(points >= 2);
    const int first = files(f.w)->ADODataSet4->at(0).point;
    const int second = files(f.w)->ADODataSet4->at(1).point;
    for (int score : {6, 9}) {
        f.link->Command(QStringLiteral("touch %1 90 0").arg(score));
        f.clock.advance(91 * 10 + runState(f.w).PauseMs + 500);
    }
    // A third touch under way when F2 comes: its live reading is on the level bar.
    diagnosis(f.w)->DiagPage->DrawPanelCanvas(12.0f);
    QVERIFY(f.finish([&] { f.press(Qt::Key_F2); }));
    // Saved, the level bar shows what the selected cell holds: nothing was stored there.
    QImage blank(diagnosis(f.w)->DiagPage->levelBar().size(), QImage::Format_RGB32);
    blank.fill(Qt::white);
    QCOMPARE(files(f.w)->ADODataSet4->score(files(f.w)->ADODataSet4->currentRow(),
                                            PointTableModel::Left),
             0);
    QCOMPARE(diagnosis(f.w)->DiagPage->levelBar(), blank);
    const auto scoreOf = [&](int point) {
        return f
            .query(QStringLiteral("SELECT Base_Left FROM Tabl_Izmer_Krv WHERE Ind_izmer = 1 "
                                  "AND Ind_Toch = %1")
                       .arg(point))
            .toInt();
    };
    QCOMPARE(scoreOf(first), 6);
    QCOMPARE(scoreOf(second), 9);
    QCOMPARE(f.query(QStringLiteral("SELECT Utest FROM Table_Date_Krv")).toDouble(), 2.5);
    QVERIFY(!runState(f.w).DiagnosisActive);
}

// The routes window stays open while the device measures: a touch then is no point of the
// route yet (Ok replaces the point set), so nothing is stored until the route is chosen.
void TestSessionWindow::noTouchTakenWhileTheRouteIsChosen() {
    DiagnosisFixture f(DiagnosisFixture::oneCard(), korvexDevice());
    shell(f.w)->Activate(Page::Diagnosis);
    f.press(Qt::Key_F5);
    TForm8* routes = forms().Form8;
    QVERIFY(RunClockUntil(
        f.clock, [&] { return routes->isVisible() && runState(f.w).PointPhase; }, 20000));
    f.clock.advance(MeasurementEngine::kSettleMs + 100);
    const auto stored = [&] {
        return f.query(QStringLiteral("SELECT count(*) FROM Tabl_Izmer_Krv WHERE Base_Left > 0"))
            .toInt();
    };
    f.link->Command(QStringLiteral("touch 6 90 0"));
    f.clock.advance(91 * 10 + runState(f.w).PauseMs + 500);
    QCOMPARE(stored(), 0);
    QCOMPARE(diagnosis(f.w)->Session->Store().Target().row, 0);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // the full examination
    QVERIFY(!routes->isVisible());
    f.link->Command(QStringLiteral("touch 9 90 0"));
    f.clock.advance(91 * 10 + runState(f.w).PauseMs + 500);
    QCOMPARE(stored(), 1);
    QCOMPARE(f.query(QStringLiteral("SELECT Base_Left FROM Tabl_Izmer_Krv WHERE Ind_Toch = %1")
                         .arg(files(f.w)->ADODataSet4->at(0).point))
                 .toInt(),
             9);
}

QTEST_MAIN(TestSessionWindow)
#include "tst_sessionwindow.moc"
