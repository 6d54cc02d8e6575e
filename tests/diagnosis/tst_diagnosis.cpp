// The diagnosis page driven for real: the window on the virtual clock with an in-process
// simulated device, over a copy of the built template.
#include "diagnosis/diagnosispage.h"
#include "diagnosis/diagnosisrecords.h"
#include "diagnosis/fieldgrid.h"
#include "diagnosisfixture.h"
#include "routes/routedialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace {

// Answers the first modal window of type D that a command shows, from the real event loop
// (the window waits in its own loop). Nothing happens when none comes.
template <class D> class AnswerModal : public QObject {
public:
    // Has to be constructed before the command that opens the window: that command returns once
    // the window closes, so the answer must come from this timer, which fires inside the window's
    // own loop. A plain QObject without the Q_OBJECT macro is enough, because the connection goes
    // to a lambda.
    explicit AnswerModal(std::function<void(D*)> answer) : m_answer(std::move(answer)) {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // The cast gives null when no modal window is up or when it is of another type, and
            // the timer then tries again on the next pass of the loop.
            auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
            if (!d || m_done) return;
            // Marked as done before the answer runs: the answer may itself spin an event loop, and
            // a further tick must not answer the same window twice.
            m_done = true;
            m_timer.stop();
            m_answer(d);
            // A window left open by the answer would keep the command under test waiting, so it is
            // closed here. The answer must not delete the window, since it is still read
            // afterwards.
            if (d->isVisible()) d->reject();
        });
        m_timer.start(0);
    }
    // Lets the test check that a window of type D really came; without that check, a command that
    // opened nothing could pass unnoticed.
    bool done() const { return m_done; }

private:
    std::function<void(D*)> m_answer;
    QTimer m_timer;
    bool m_done = false;
};

// A route choice made in the routes window and confirmed with Ok.
struct RouteAnswer {
    // Used directly as the index into RadioItems, so it must stay in 0..3.
    int kind = 2;     // 0 express, 1 by systems, 2 full, 3 individual
    // Numbered from 1, while CheckBoxes is indexed from 0: {1, 3} ticks CheckBoxes[0] and
    // CheckBoxes[2].
    QList<int> boxes; // check boxes 1..12 to tick
    int route = -1;   // route-name item to choose; -1 none
    QString typed;    // text typed into the route-name box instead
    // Being callable with the window, a RouteAnswer can be handed over as the answer itself or
    // called inside a larger one. It ends with Ok and does not check whether the window accepted
    // the choice.
    void operator()(TForm8* d) const {
        d->RadioItems[kind]->click();
        // Boxes not in the list are cleared as well, so the outcome does not depend on what was
        // ticked when the window opened.
        for (int i = 0; i < 12; ++i)
            d->CheckBoxes[i]->setChecked(boxes.contains(i + 1));
        if (route >= 0) d->ComboBox1->setCurrentIndex(route);
        // Comes after the item choice, so a typed text replaces the text of a chosen item. A null
        // text, as in the rows of routes_data, types nothing.
        if (!typed.isNull()) d->ComboBox1->setEditText(typed);
        d->Button1->click();
    }
};

// New diagnosis by its button; the routes window it shows is cancelled.
void startDiagnosis(DiagnosisFixture& f) {
    // A failing QVERIFY returns from this helper alone: the test is recorded as failed, but the
    // caller carries on with its next line.
    QVERIFY(f.startNew([](TForm8* d) { d->Button2->click(); }));
}

// Keeps the table's row order, so a comparison with the result checks the sequence of the points
// as well as which points are there.
QList<int> pointOrder(const PointTableModel* points) {
    QList<int> out;
    for (int r = 0; r < points->count(); ++r)
        out << points->at(r).point;
    return out;
}

// Takes the first column of the result. The order is whatever the query gives, so a query whose
// order matters needs its own ORDER BY.
QList<int> numbersOf(const DiagnosisFixture& f, const QString& sql) {
    QList<int> out;
    for (const QVariantList& row : f.database->rows(sql))
        out << row.value(0).toInt();
    return out;
}

// Counts by diagnosis number without looking at the card, which is enough while the fixture holds
// a single card.
int rowsOf(const DiagnosisFixture& f, int number) {
    return f
        .query(
            QStringLiteral("SELECT count(*) FROM Tabl_Izmer_Krv WHERE Ind_izmer = %1").arg(number))
        .toInt();
}

// Compared as a whole, so wording, line breaks and leading spaces must match the program's message
// exactly.
const QString kNotTurnedOn =
    QStringLiteral("Device in not turned on or the Com-port is not chosen\n      Check Com-port "
                   "settings\n  Turn the device on and try again.");

} // namespace

// Makes the struct usable as a test data column through addColumn and QFETCH. The macro has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(RouteAnswer)

class TestDiagnosis : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs the private slots as tests in this order; a slot ending in _data fills the
    // table for the test of the same name, which then runs once per row.
    void pageEntryWithoutDiagnoses();
    void newDiagnosisCreatesAllRows();
    void failedStarts_data();
    void failedStarts();
    void numberingKeepsGaps_data();
    void numberingKeepsGaps();
    void cancel_data();
    void cancel();
    void deleteDiagnosis();
    void escapeReleaseLeavesOnlyAfterItsPress_data();
    void escapeReleaseLeavesOnlyAfterItsPress();
    void arrowsNeverScrollTheNamesAway();
    void tenDiagnosesLimit();
    void closeTimeSaveKeepsLastValue();
    void listIsLockedDuringDiagnosis();
    void scoreBarPixels();
    void levelBar();
    void routes_data();
    void routes();
    void typedRouteNameKeepsPointSet();
};

// The default fixture has one card and no diagnosis, so both tables are empty: Delete must be off
// and New diagnosis on.
void TestDiagnosis::pageEntryWithoutDiagnoses() {
    DiagnosisFixture f;
    f.enterPage();
    QCOMPARE(files(f.w)->ADODataSet2->count(), 0);
    QCOMPARE(files(f.w)->ADODataSet4->count(), 0);
    QVERIFY(!diagnosis(f.w)->DiagPage->Image6->isVisible());
    QVERIFY(!button(f.w, "ToolButton12")->isEnabled());
    QVERIFY(!action(f.w, "N34")->isEnabled());
    QVERIFY(button(f.w, "ToolButton22")->isEnabled());
    QCOMPARE(tabs(f.w)->tabText(1), QStringLiteral("KORVEX diagnosis (full examination)"));
    QCOMPARE(f.w->windowTitle(), QStringLiteral("Velmora PC KORVEX      Ivanova Anna Petrovna"));
    // The level bar is white.
    const QImage bar = diagnosis(f.w)->DiagPage->levelBar();
    for (int x = 0; x < bar.width(); ++x)
        QCOMPARE(bar.pixelColor(x, 7), QColor(Qt::white));
}

void TestDiagnosis::newDiagnosisCreatesAllRows() {
    DiagnosisFixture f;
    f.enterPage();
    startDiagnosis(f);
    // The fixture drops the messages of program start, so whatever is listed here came from
    // entering the page or starting the diagnosis.
    QVERIFY2(f.messageTexts().isEmpty(), qPrintable(f.messageTexts().join('|')));
    QVERIFY(runState(f.w).DiagnosisActive);
    QCOMPARE(f.query(QStringLiteral("SELECT count(*) FROM Table_Date_Krv")).toInt(), 1);
    QCOMPARE(f.query(QStringLiteral("SELECT Nomer_Izm FROM Table_Date_Krv")).toInt(), 1);
    // Sorting by point and comparing with the full list 1..87 catches a missing point, a doubled
    // one and a foreign one, which a bare count of 87 would not.
    QCOMPARE(numbersOf(f, QStringLiteral("SELECT Ind_Toch FROM Tabl_Izmer_Krv WHERE Ind_kl = 1 "
                                         "AND Ind_izmer = 1 ORDER BY Ind_Toch")),
             [] {
                 QList<int> all;
                 for (int i = 1; i <= 87; ++i)
                     all << i;
                 return all;
             }());
    QCOMPARE(f.query(QStringLiteral("SELECT Data_Izmer FROM Table_Date_Krv")).toDouble(),
             toStoredDate(QDate::currentDate()));
    // The device got "B" after the purge; the point set shows the new diagnosis.
    QVERIFY(f.link->Written().contains('B'));
    QCOMPARE(files(f.w)->ADODataSet4->count(), 87);
    QCOMPARE(diagnosis(f.w)->DiagPage->DBGrid2->SelectedIndex(), DiagnosisPage::LeftColumn);
    // The other pages and menus are locked; Cancel and manual input are offered.
    QVERIFY(!tabs(f.w)->isTabVisible(0));
    QVERIFY(!tabs(f.w)->isTabVisible(4));
    QVERIFY(!action(f.w, "N1")->isEnabled());
    QVERIFY(!action(f.w, "N15")->isEnabled());
    QVERIFY(button(f.w, "ToolButton24")->isEnabled());
    QVERIFY(button(f.w, "ToolButton11")->isEnabled());
    QVERIFY(!button(f.w, "ToolButton22")->isEnabled());
    // Timer8 runs while the diagnosis does; the cancel test relies on this when it checks that the
    // timer has stopped.
    QVERIFY(diagnosis(f.w)->Timer8->isActive());
}

void TestDiagnosis::failedStarts_data() {
    QTest::addColumn<bool>("oldReport");
    QTest::newRow("device switched off") << false;
    QTest::newRow("old R2 from before, device silent now") << true;
}

void TestDiagnosis::failedStarts() {
    QFETCH(bool, oldReport);
    DiagnosisFixture f;
    f.enterPage();
    f.link->Command(QStringLiteral("silent"));
    f.clock.advance(10);
    // Plants a leftover report before the click. Were it taken for the answer to the new request,
    // the start would go through and no message would appear.
    if (oldReport) runState(f.w).FrameBytes = QByteArrayView("R2");
    // Read before the click, so the measured time covers the whole start: 300 ms plus 3000 ms
    // gives 3300, and the check below accepts up to 2 ms more.
    const qint64 start = f.clock.nowMs();
    button(f.w, "ToolButton22")->click();
    QVERIFY(RunClockUntil(
        f.clock, [&] { return !f.prompts.messages.isEmpty(); }, 5000, 1));
    const qint64 took = f.clock.nowMs() - start;
    QCOMPARE(f.messageTexts(), QStringList{kNotTurnedOn});
    // 300 ms after the purge, then 3 s for the answer to "B"; a mode report from before the
    // "B" is no answer.
    QVERIFY2(took >= 3300 && took <= 3302, qPrintable(QString::number(took)));
    // A failed start must leave neither the diagnosis row nor point rows behind, or the next start
    // would find half a diagnosis in the database.
    QCOMPARE(f.query(QStringLiteral("SELECT count(*) FROM Table_Date_Krv")).toInt(), 0);
    QCOMPARE(f.query(QStringLiteral("SELECT count(*) FROM Tabl_Izmer_Krv")).toInt(), 0);
    QVERIFY(!runState(f.w).DiagnosisActive);
    QVERIFY(button(f.w, "ToolButton22")->isEnabled());
    QVERIFY(action(f.w, "N1")->isEnabled());
    QVERIFY(action(f.w, "N15")->isEnabled());
    QVERIFY(diagnosis(f.w)->DiagPage->DBGrid1->isEnabled());
}

void TestDiagnosis::numberingKeepsGaps_data() {
    QTest::addColumn<int>("deleted");
    QTest::addColumn<int>("next");
    // The new number is the highest one left plus one, and gaps are not filled: without 2 there
    // remain 1 and 3, so the next is 4.
    QTest::newRow("delete 2 of 1,2,3") << 2 << 4;
    // With the highest one gone, 1 and 2 remain, so 3 is given out again.
    QTest::newRow("delete 3 of 1,2,3") << 3 << 3;
}

void TestDiagnosis::numberingKeepsGaps() {
    QFETCH(int, deleted);
    QFETCH(int, next);
    DiagnosisFixture f(DiagnosisFixture::diagnoses({1, 2, 3}));
    f.enterPage();
    // Delete works on the current diagnosis of the list, so the list is moved first; a false
    // result would mean that the number is not there.
    QVERIFY(files(f.w)->ADODataSet2->setCurrentNumber(deleted));
    // The answer is queued before the click because the question is asked and answered while the
    // click is being handled.
    f.prompts.answers << QMessageBox::Yes;
    button(f.w, "ToolButton12")->click();
    // Matters most for the row that deletes 3: the same number comes back, and the 87 rows counted
    // later must be new ones and not the old ones left in place.
    QCOMPARE(rowsOf(f, deleted), 0);
    startDiagnosis(f);
    QCOMPARE(numbersOf(f, QStringLiteral("SELECT Nomer_Izm FROM Table_Date_Krv ORDER BY 1")).last(),
             next);
    QCOMPARE(rowsOf(f, next), 87);
    QCOMPARE(files(f.w)->ADODataSet2->currentNumber(), next);
}

void TestDiagnosis::cancel_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

void TestDiagnosis::cancel() {
    QFETCH(bool, yes);
    DiagnosisFixture f(DiagnosisFixture::diagnoses({1}));
    f.enterPage();
    startDiagnosis(f);
    // Diagnosis 1 exists already, so the started one is number 2; the checks below tell the two
    // apart by that number.
    QCOMPARE(rowsOf(f, 2), 87);
    f.prompts.answers << (yes ? QMessageBox::Yes : QMessageBox::No);
    button(f.w, "ToolButton24")->click();
    f.clock.advance(500); // the device's restart sequence
    QCOMPARE(f.prompts.messages.last().text, QStringLiteral("Cancel diagnosis ?"));
    QCOMPARE(f.prompts.messages.last().caption, QStringLiteral("cancellation of diagnosis"));
    QVERIFY(!diagnosis(f.w)->Timer8->isActive()); // stopped whatever the answer
    if (yes) {
        QCOMPARE(rowsOf(f, 2), 0);
        // The one row left is diagnosis 1: cancelling removes the running diagnosis and keeps the
        // older one.
        QCOMPARE(f.query(QStringLiteral("SELECT count(*) FROM Table_Date_Krv")).toInt(), 1);
        QVERIFY(!runState(f.w).DiagnosisActive);
        QCOMPARE(files(f.w)->ADODataSet2->currentNumber(), 1);
        QCOMPARE(files(f.w)->ADODataSet4->count(), 87); // the diagnosis the list moved to
        QVERIFY(tabs(f.w)->isTabVisible(0));
        QVERIFY(action(f.w, "N1")->isEnabled());
        QVERIFY(f.link->Written().endsWith("iZBRZ"));
    } else {
        // After No the rows stay and the diagnosis is still active, although its timer has been
        // stopped.
        QCOMPARE(rowsOf(f, 2), 87);
        QVERIFY(runState(f.w).DiagnosisActive);
    }
}

void TestDiagnosis::deleteDiagnosis() {
    DiagnosisFixture f(DiagnosisFixture::diagnoses({1}));
    f.enterPage();
    QVERIFY(button(f.w, "ToolButton12")->isEnabled());
    // No comes first, on the same diagnosis: the rows must survive the question itself and go only
    // after Yes.
    f.prompts.answers << QMessageBox::No;
    button(f.w, "ToolButton12")->click();
    QCOMPARE(rowsOf(f, 1), 87);
    f.prompts.answers << QMessageBox::Yes;
    button(f.w, "ToolButton12")->click();
    QCOMPARE(f.prompts.messages.last().caption, QStringLiteral("Deletion of diagnosis"));
    QCOMPARE(rowsOf(f, 1), 0);
    QCOMPARE(f.query(QStringLiteral("SELECT count(*) FROM Table_Date_Krv")).toInt(), 0);
    // With the last diagnosis gone the page must look as it does for a card without any: Delete
    // off and an empty point table.
    QVERIFY(!button(f.w, "ToolButton12")->isEnabled());
    QVERIFY(!button(f.w, "ToolButton10")->isEnabled());
    QCOMPARE(files(f.w)->ADODataSet4->count(), 0);
}

// Esc in the list goes back to the card index once released; the release of an Esc that was
// pressed elsewhere (closing a dialog over the page) leaves the page where it is.
void TestDiagnosis::escapeReleaseLeavesOnlyAfterItsPress_data() {
    QTest::addColumn<bool>("pressedHere");
    QTest::newRow("pressed in the list") << true;
    QTest::newRow("pressed in a dialog") << false;
}

void TestDiagnosis::escapeReleaseLeavesOnlyAfterItsPress() {
    QFETCH(bool, pressedHere);
    DiagnosisFixture f(DiagnosisFixture::diagnoses({1}));
    f.w->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.w));
    f.enterPage();
    TFieldGrid* list = diagnosis(f.w)->DiagPage->DBGrid1;
    list->setFocus();
    // In the other row the press is left out, so the list sees a release alone, as it does when a
    // dialog closed on the press of Esc.
    if (pressedHere) QTest::keyPress(list, Qt::Key_Escape);
    QTest::keyRelease(list, Qt::Key_Escape);
    // Tab 0 is the card index and tab 1 the diagnosis page.
    QCOMPARE(tabs(f.w)->currentIndex(), pressedHere ? 0 : 1);
}

// The measurement table fits its panel whatever the desktop's font: moving to the right side
// never scrolls the point names out of sight.
void TestDiagnosis::arrowsNeverScrollTheNamesAway() {
    const QFont before = QApplication::font();
    // The font is changed before the fixture is built, so the window is laid out with the wide
    // font from the start.
    QFont wide = before;
    wide.setPointSize(14);
    QApplication::setFont(wide);
    // Restores the font even when a failed check returns early. Declared before the fixture, the
    // guard is destroyed after it, so the font changes back once the window is gone.
    const auto restore = qScopeGuard([&] { QApplication::setFont(before); });
    DiagnosisFixture f(DiagnosisFixture::diagnoses({1}));
    f.w->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.w));
    f.enterPage();
    TFieldGrid* table = diagnosis(f.w)->DiagPage->DBGrid2;
    table->setFocus();
    table->SetSelectedIndex(DiagnosisPage::LeftColumn);
    // However many of the three presses are needed, the selection must end on the right column and
    // go no further.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(table, Qt::Key_Right);
    QCOMPARE(table->SelectedIndex(), int(DiagnosisPage::RightColumn));
    // Two views of the same rule: the scroll bar stands at its start, and the name column begins
    // at the left edge of the viewport.
    QCOMPARE(table->horizontalScrollBar()->value(), 0);
    QCOMPARE(table->columnViewportPosition(DiagnosisPage::NameColumn), 0);
}

void TestDiagnosis::tenDiagnosesLimit() {
    DiagnosisFixture f(DiagnosisFixture::diagnoses({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    f.enterPage();
    QVERIFY(!button(f.w, "ToolButton22")->isEnabled());
    QVERIFY(!action(f.w, "N26")->isEnabled());
    // Esc in the list with no diagnosis running: still no New diagnosis.
    diagnosis(f.w)->DiagPage->DBGrid1->setFocus();
    // A full click, press and release, takes the page back to the card index, which is why the
    // page is entered again before F5.
    QTest::keyClick(diagnosis(f.w)->DiagPage->DBGrid1, Qt::Key_Escape);
    QVERIFY(!button(f.w, "ToolButton22")->isEnabled());
    f.enterPage();
    // F5 says why.
    QTest::keyClick(diagnosis(f.w)->DiagPage->DBGrid1, Qt::Key_F5);
    // Comparing the whole list also shows that Esc gave no message of its own.
    QCOMPARE(f.messageTexts(),
             QStringList{QStringLiteral("Number of diagnoses is greater than 10")});
    QCOMPARE(f.query(QStringLiteral("SELECT count(*) FROM Table_Date_Krv")).toInt(), 10);
    // Deleting one makes room again.
    f.prompts.answers << QMessageBox::Yes;
    button(f.w, "ToolButton12")->click();
    // Nine diagnoses are left, so the limit no longer holds New diagnosis back.
    QVERIFY(button(f.w, "ToolButton22")->isEnabled());
}

void TestDiagnosis::closeTimeSaveKeepsLastValue() {
    DiagnosisFixture f;
    f.enterPage();
    startDiagnosis(f);
    // The last point measured: its value is stored as the measurement stores it.
    PointTableModel* points = files(f.w)->ADODataSet4;
    // Row count() - 1 is row 86 of the full set, which is point 87, the one the query below reads
    // back.
    QVERIFY(points->storeScore(points->count() - 1, PointTableModel::Left,
                               files(f.w)->CurrentCardIndex(), diagnosis(f.w)->Session->Number(),
                               7));
    f.prompts.answers << QMessageBox::Yes;
    // Closing asks whether to save, and the queued Yes answers it. The window object outlives the
    // close, so its messages and database can still be checked.
    f.w->close();
    QVERIFY(f.messageTexts().contains(QStringLiteral("Save measured parameteres?")));
    QVERIFY(f.messageTexts().contains(QStringLiteral("Diagnosis saved successfully")));
    QCOMPARE(
        f.query(QStringLiteral("SELECT Base_Left FROM Tabl_Izmer_Krv WHERE Ind_Toch = 87")).toInt(),
        7);
    // Saving on close must keep the complete set of rows, including the points that were not
    // measured.
    QCOMPARE(rowsOf(f, 1), 87);
}

void TestDiagnosis::listIsLockedDuringDiagnosis() {
    DiagnosisFixture f(DiagnosisFixture::diagnoses({1}));
    f.enterPage();
    startDiagnosis(f);
    QCOMPARE(files(f.w)->ADODataSet2->currentNumber(), 2);
    QVERIFY(!diagnosis(f.w)->DiagPage->DBGrid1->isEnabled());
    // Delete of the running diagnosis is refused; the rows stay.
    diagnosis(f.w)->ToolButton12Click();
    bool handled = false;
    // Called directly, like the click handler above, because the button and the list are disabled:
    // the handlers themselves have to refuse. No answer is queued for a question.
    diagnosis(f.w)->DiagPage->DBGrid1KeyDown(Qt::Key_Delete, handled);
    QCOMPARE(rowsOf(f, 2), 87);
    QCOMPARE(rowsOf(f, 1), 87);
    // Save, once the device has determined Utest, stores and unlocks.
    QVERIFY(RunClockUntil(f.clock, [&] { return button(f.w, "ToolButton23")->isEnabled(); }));
    // Returns once the session is back in Browsing, so the closing commands have been sent before
    // the checks below read what the device got.
    QVERIFY(f.finish([&] { button(f.w, "ToolButton23")->click(); }));
    QVERIFY(!runState(f.w).DiagnosisActive);
    QVERIFY(diagnosis(f.w)->DiagPage->DBGrid1->isEnabled());
    QVERIFY(f.link->Written().endsWith("Z"));
    QCOMPARE(rowsOf(f, 2), 87);
}

void TestDiagnosis::scoreBarPixels() {
    QStringList sql = DiagnosisFixture::diagnoses({1});
    // Points 1..6: left scores 0, 1, 15, 50, 51, 16; point 1 also 15 on the right.
    const int scores[6] = {0, 1, 15, 50, 51, 16};
    for (int i = 0; i < 6; ++i)
        sql << QStringLiteral("UPDATE Tabl_Izmer_Krv SET Base_Left = %1 WHERE Ind_Toch = %2")
                   .arg(scores[i])
                   .arg(i + 1);
    sql << QStringLiteral("UPDATE Tabl_Izmer_Krv SET Base_Right = 15 WHERE Ind_Toch = 1");
    // The fixture runs the statements before it opens the window, so the scores have to be in the
    // list by now.
    DiagnosisFixture f(sql);
    f.enterPage();
    TFieldGrid* grid = diagnosis(f.w)->DiagPage->DBGrid2;
    // Select a cell away from the rows looked at (the selected cell has its own colour).
    files(f.w)->ADODataSet4->setCurrentRow(20);
    QApplication::processEvents();
    // The grab holds what the viewport shows, so rows 0 to 5 must still be in sight while row 20
    // is selected.
    const QImage img = grid->viewport()->grab().toImage();
    const QColor blue(0, 0, 168), light(101, 172, 255), green(51, 204, 51), amber(255, 204, 0),
        orange(255, 153, 51), red(255, 0, 0), grey(168, 168, 168);
    // The colour of each pixel column L+0..L+95 of a cell on line T+7.
    auto columns = [&](int row, int column) {
        const QRect r = grid->visualRect(grid->model()->index(row, column));
        QList<QColor> out;
        // The longest bar ends at offset 90, so 96 columns leave five of plain background, which
        // would reveal a bar drawn too long.
        for (int x = 0; x < 96; ++x)
            out << img.pixelColor(r.left() + x, r.top() + 7);
        return out;
    };
    // Both ends of a span belong to it: {{2, 3}, blue} colours columns 2 and 3. Columns outside
    // the spans get the background, and a later span wins over an earlier one.
    auto expected = [&](const QList<QPair<QPair<int, int>, QColor>>& spans, QColor bg) {
        QList<QColor> out;
        for (int x = 0; x < 96; ++x) {
            QColor c = bg;
            for (const auto& s : spans)
                if (x >= s.first.first && x <= s.first.second) c = s.second;
            out << c;
        }
        return out;
    };
    // Taken from the picture and not fixed, since it depends on the grid's look. The cell of score
    // 0 is used at offset 95, beyond the reach of a bar.
    const QColor bg = columns(0, 4).at(95);
    QCOMPARE(columns(0, 4), expected({}, bg)); // 0
    // Score 1 is a single segment in two shades: columns 2 and 3 dark blue, 4 to 6 light blue.
    QCOMPARE(columns(1, 4), expected({{{2, 3}, blue}, {{4, 6}, light}}, bg));
    QList<QPair<QPair<int, int>, QColor>> fifteen{{{2, 3}, blue}, {{4, 6}, light}};
    // Segment s covers columns 6s-4 to 6s: the second 8 to 12, the fifteenth 86 to 90, with one
    // column free between neighbours. Green goes up to segment 3, amber up to 7, orange up to 11
    // and red up to 15.
    for (int s = 2; s <= 15; ++s)
        fifteen.append({{6 * s - 4, 6 * s},
                        s <= 3    ? green
                        : s <= 7  ? amber
                        : s <= 11 ? orange
                                  : red});
    QCOMPARE(columns(2, 4), expected(fifteen, bg)); // ends at L+90
    QCOMPARE(columns(0, 5), expected(fifteen, bg)); // right side, next to an empty left cell
    // From here on the scores are not lengths: 50 gives a short grey stub and 51 a short blue one,
    // both starting at column 3 and not at 2.
    QCOMPARE(columns(3, 4), expected({{{3, 7}, grey}}, bg));
    QCOMPARE(columns(4, 4), expected({{{3, 4}, blue}}, bg));
    QCOMPARE(columns(5, 4), expected({}, bg)); // 16 draws nothing
    // Bars lie on the lines T+2..T+12.
    const QRect r = grid->visualRect(grid->model()->index(2, 4));
    // Checked at column 2, the first coloured one, just above and below the bar as well as on its
    // first and last line.
    QCOMPARE(img.pixelColor(r.left() + 2, r.top() + 1), bg);
    QCOMPARE(img.pixelColor(r.left() + 2, r.top() + 2), blue);
    QCOMPARE(img.pixelColor(r.left() + 2, r.top() + 12), blue);
    QCOMPARE(img.pixelColor(r.left() + 2, r.top() + 13), bg);
}

void TestDiagnosis::levelBar() {
    QStringList sql = DiagnosisFixture::diagnoses({1});
    sql << QStringLiteral("UPDATE Tabl_Izmer_Krv SET Base_Left = 3 WHERE Ind_Toch = 1");
    sql << QStringLiteral("UPDATE Tabl_Izmer_Krv SET Base_Right = 50 WHERE Ind_Toch = 2");
    DiagnosisFixture f(sql);
    f.enterPage();
    DiagnosisPage* page = diagnosis(f.w)->DiagPage;
    auto lastColoured = [&] {
        const QImage img = page->levelBar();
        int last = -1;
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, 7) != QColor(Qt::white)) last = x;
        return last;
    };
    // Showing the diagnosis draws the first point's left score: 3 segments.
    QCOMPARE(lastColoured(), 18);
    // A live reading of 4.6 draws 4 segments; one of 0.5 the dark blue stub.
    page->ClearLevelBar();
    // The fraction is dropped: rounding 4.6 to 5 segments would end at column 30 and not at 24.
    diagnosis(f.w)->DiagPage->DrawPanelCanvas(4.6f);
    QCOMPARE(lastColoured(), 24);
    // Cleared first, so that nothing of the four segments can be left to count when the short stub
    // is measured.
    page->ClearLevelBar();
    diagnosis(f.w)->DiagPage->DrawPanelCanvas(0.5f);
    QCOMPARE(lastColoured(), 4);
    // The next row on the right side: its score 50 (grey stub).
    page->DBGrid2->SetSelectedIndex(DiagnosisPage::RightColumn);
    // The right column is chosen before the row moves, so the bar has to show the right score of
    // point 2, which is 50, and not its left one.
    files(f.w)->ADODataSet4->setCurrentRow(files(f.w)->ADODataSet4->currentRow() + 1);
    QCOMPARE(page->levelBar().pixelColor(5, 7), QColor(168, 168, 168));
    QCOMPARE(lastColoured(), 7);
    // Left arrow from the name column comes back to the left value column.
    page->DBGrid2->SetSelectedIndex(DiagnosisPage::NameColumn);
    // Calls the release handler alone, with the selection already placed on the name column.
    page->DBGrid2KeyUp(Qt::Key_Left);
    QCOMPARE(page->DBGrid2->SelectedIndex(), DiagnosisPage::LeftColumn);
}

// The expected order is given as a query on the points table of the same database, so the rows
// hold the rule for each route and not a fixed list of points.
void TestDiagnosis::routes_data() {
    QTest::addColumn<RouteAnswer>("answer");
    QTest::addColumn<QString>("expectedOrder");
    QTest::addColumn<QString>("caption");
    QTest::newRow("express") << RouteAnswer{0, {}, -1, QString()}
                             << "SELECT Nomer_Toch FROM Table_Toch_Krv WHERE Express = 1 "
                                "ORDER BY Nomer_Toch"
                             << "KORVEX diagnosis (express)";
    // Several systems are ordered by system first and by point number within each.
    QTest::newRow("systems 1 and 3")
        << RouteAnswer{1, {1, 3}, -1, QString()}
        << "SELECT Nomer_Toch FROM Table_Toch_Krv WHERE Sys_Nomer IN (1, 3) "
           "ORDER BY Sys_Nomer, Nomer_Toch"
        << "KORVEX diagnosis (by system)";
    // Box 12 does not stand for system 12: it selects the points whose Sys_Nomer is 0.
    QTest::newRow("Other alone") << RouteAnswer{1, {12}, -1, QString()}
                                 << "SELECT Nomer_Toch FROM Table_Toch_Krv WHERE Sys_Nomer = 0 "
                                    "ORDER BY Nomer_Toch"
                                 << "KORVEX diagnosis (by system)";
    // With nothing ticked the set is not empty but complete, while the caption still names the
    // choice by system.
    QTest::newRow("no system ticked") << RouteAnswer{1, {}, -1, QString()}
                                      << "SELECT Nomer_Toch FROM Table_Toch_Krv ORDER BY Nomer_Toch"
                                      << "KORVEX diagnosis (by system)";
    // Box 5 is ticked to show that it has no effect on the full set. The caption has a capital F
    // here, unlike the one shown when a diagnosis is chosen in the list.
    QTest::newRow("full examination") << RouteAnswer{2, {5}, -1, QString()}
                                      << "SELECT Nomer_Toch FROM Table_Toch_Krv ORDER BY Nomer_Toch"
                                      << "KORVEX diagnosis (Full examination)";
    // Item 0 of the route names reads column Mar1, which holds the place of a point in the route;
    // points with 255 there are left out.
    QTest::newRow("individual route 1")
        << RouteAnswer{3, {}, 0, QString()}
        << "SELECT Nomer_Toch FROM Table_Toch_Krv WHERE Mar1 < 255 ORDER BY Mar1"
        << "KORVEX diagnosis (individual route)";
    // Item 1 reads Mar2. Where no point belongs to the route, an empty table is the right result,
    // not the full set.
    QTest::newRow("empty individual route")
        << RouteAnswer{3, {}, 1, QString()}
        << "SELECT Nomer_Toch FROM Table_Toch_Krv WHERE Mar2 < 255 ORDER BY Mar2"
        << "KORVEX diagnosis (individual route)";
}

void TestDiagnosis::routes() {
    QFETCH(RouteAnswer, answer);
    QFETCH(QString, expectedOrder);
    QFETCH(QString, caption);
    DiagnosisFixture f(DiagnosisFixture::diagnoses({1}));
    f.enterPage();
    // Set up before the click, which does not return until the routes window has closed. Capturing
    // by reference is fine, as the answer outlives that click.
    AnswerModal<TForm8> choose([&](TForm8* d) { answer(d); });
    button(f.w, "ToolButton27")->click();
    QVERIFY(choose.done());
    QVERIFY2(f.messageTexts().isEmpty(), qPrintable(f.messageTexts().join('|')));
    const QList<int> expected = numbersOf(f, expectedOrder);
    QCOMPARE(pointOrder(files(f.w)->ADODataSet4), expected);
    QCOMPARE(tabs(f.w)->tabText(1), caption);
    // Two empty lists would compare equal, so the express row also requires that the template has
    // such points.
    if (QTest::currentDataTag() == QByteArray("express")) QVERIFY(!expected.isEmpty());
    // Choosing the diagnosis in the list shows the full set again.
    diagnosis(f.w)->Vivod_Conva();
    QCOMPARE(files(f.w)->ADODataSet4->count(), 87);
    QCOMPARE(tabs(f.w)->tabText(1), QStringLiteral("KORVEX diagnosis (full examination)"));
}

void TestDiagnosis::typedRouteNameKeepsPointSet() {
    DiagnosisFixture f(DiagnosisFixture::diagnoses({1}));
    f.enterPage();
    AnswerModal<TForm8> choose([&](TForm8* d) {
        // Kind 3 with a typed name and no chosen item: the struct's call fills in the window and
        // presses Ok, which must be refused.
        RouteAnswer{3, {}, -1, QStringLiteral("my own route")}(d);
        // The window stays open with a message; the point set is untouched.
        QVERIFY(d->isVisible());
        // Cancel closes the window. Had the check above failed, it would have left this lambda
        // early, and AnswerModal would then close the window itself.
        d->Button2->click();
    });
    button(f.w, "ToolButton27")->click();
    QVERIFY(choose.done());
    QCOMPARE(f.messageTexts(),
             QStringList{QStringLiteral("Choose one of the routes from the list.")});
    // The refused choice must leave the table open with its full 87 points, not emptied or closed
    // halfway through a change of route.
    QCOMPARE(files(f.w)->ADODataSet4->count(), 87);
    QVERIFY(files(f.w)->ADODataSet4->isOpen());
}

// Supplies main with the application object that the widgets need. The include below brings in the
// meta-object code of the test class, required because the class is declared in a source file.
QTEST_MAIN(TestDiagnosis)
#include "tst_diagnosis.moc"
