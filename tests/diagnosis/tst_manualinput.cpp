// Manual input on the real window: the typed Utest, typed point values, the prompt toggle.
#include "diagnosis/auriclemap.h"
#include "diagnosis/diagnosispage.h"
#include "diagnosis/fieldgrid.h"
#include "diagnosisfixture.h"
#include "measure/manualinput.h"
#include "routes/routedialog.h"

#include <QAction>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// New diagnosis with its routes window cancelled (all points), then manual input on.
void startManual(DiagnosisFixture& f) {
    // QVERIFY leaves its function with a bare return when it fails, so a helper that uses it has
    // to return void.
    f.enterPage();
    QVERIFY(f.startNew());
    QVERIFY(runState(f.w).DiagnosisActive);
    button(f.w, "ToolButton11")->click();
    QVERIFY(button(f.w, "ToolButton11")->isChecked());
    // The tests compare the whole list of messages, so anything the start has recorded must go
    // first.
    f.prompts.messages.clear();
}

// The text is set in one go and only Return is sent as a key event: the handling of the finished
// entry is tested, not the single keystrokes.
void typeUtest(DiagnosisFixture& f, const QString& text) {
    QLineEdit* e = diagnosis(f.w)->Manual->MaskEdit1;
    e->setText(text);
    QTest::keyClick(e, Qt::Key_Return);
}

void typePoint(DiagnosisFixture& f, const QString& text) {
    QLineEdit* e = diagnosis(f.w)->DiagPage->Edit1;
    e->setText(text);
    QTest::keyClick(e, Qt::Key_Return);
}

} // namespace

// Each test builds its own DiagnosisFixture, so no typed value or menu state passes from one data
// row to the next.
class TestManualInput : public QObject {
    Q_OBJECT
private slots:
    void utestEntry_data();
    void utestEntry();
    void pointEntries_data();
    void pointEntries();
    void upDownMoveWithoutStoring();
    void promptMenuTwice();
};

void TestManualInput::utestEntry_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored"); // 0 = nothing stored
    // 3,99 is the largest value that gets stored and 4,00 already counts as too large. The text
    // has a decimal comma, the stored number is a plain double.
    QTest::newRow("3,99") << QStringLiteral("         3,99") << 3.99;
    QTest::newRow("2,50") << QStringLiteral("         2,50") << 2.5;
    QTest::newRow("4,00") << QStringLiteral("         4,00") << 0.0;
    QTest::newRow("0,00") << QStringLiteral("         0,00") << 0.0;
    // Blanks after the comma make the entry incomplete; it is refused with the same message as
    // 0,00 and the empty field.
    QTest::newRow("incomplete 2,") << QStringLiteral("         2,  ") << 0.0;
    QTest::newRow("empty") << QString() << 0.0;
}

void TestManualInput::utestEntry() {
    QFETCH(QString, typed);
    QFETCH(double, stored);
    DiagnosisFixture f;
    startManual(f);
    ManualInput* m = diagnosis(f.w)->Manual;
    QVERIFY(m->Panel4->isVisible());
    QVERIFY(!diagnosis(f.w)->DiagPage->DBGrid1->isEnabled());
    typeUtest(f, typed);
    // There is no WHERE clause: the check counts on the new diagnosis being the only one in the
    // table.
    const QVariant utest = f.query(QStringLiteral("SELECT Utest FROM Table_Date_Krv"));
    if (stored > 0) {
        QCOMPARE(utest.toDouble(), stored);
        QCOMPARE(f.messageTexts(), QStringList{QStringLiteral("Enter value in the table")});
        QVERIFY(!m->Panel4->isVisible());
        QVERIFY(diagnosis(f.w)->DiagPage->Panel6->isVisible());
        QVERIFY(button(f.w, "ToolButton23")->isEnabled());
    } else {
        // A refused entry must leave the column NULL; a stored 0 would fail here.
        QVERIFY(utest.isNull());
        QCOMPARE(f.messageTexts(),
                 QStringList{QStringLiteral("Utest value cannot exceed 3.99 or be equal 0")});
        QVERIFY(m->Panel4->isVisible());
        QVERIFY(!button(f.w, "ToolButton23")->isEnabled());
    }
    // The running diagnosis stays the list's current one.
    QVERIFY(!diagnosis(f.w)->DiagPage->DBGrid1->isEnabled());
}

void TestManualInput::pointEntries_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("left"); // Base_Left of point 1 afterwards
    QTest::addColumn<int>("row");  // current row afterwards
    QTest::addColumn<bool>("message");
    // Three outcomes are told apart. A stored entry changes the score and moves on to row 1; 16 is
    // dropped without a word; the last four rows bring a message. In both other cases the old 3
    // and row 0 stay.
    QTest::newRow("7") << "7" << 7 << 1 << false;
    QTest::newRow("0 is a reading of zero") << "0" << 50 << 1 << false;
    // Unlike "0", which is stored as 50, "00" overwrites the old 3 with 0 and still moves on.
    QTest::newRow("00 is no value") << "00" << 0 << 1 << false;
    QTest::newRow("15") << "15" << 15 << 1 << false;
    QTest::newRow("16 is dropped") << "16" << 3 << 0 << false;
    QTest::newRow("-3") << "-3" << 3 << 0 << true;
    QTest::newRow("2.5") << "2.5" << 3 << 0 << true;
    QTest::newRow("9999") << "9999" << 3 << 0 << true;
    QTest::newRow("letters") << "ab" << 3 << 0 << true;
}

void TestManualInput::pointEntries() {
    QFETCH(QString, typed);
    QFETCH(int, left);
    QFETCH(int, row);
    QFETCH(bool, message);
    DiagnosisFixture f;
    startManual(f);
    typeUtest(f, QStringLiteral("         2,50"));
    // The accepted Utest has just brought its own message, which must not count as one from the
    // point entry.
    f.prompts.messages.clear();
    // Point 1 holds 3 from before: only a stored entry changes it.
    PointTableModel* points = files(f.w)->ADODataSet4;
    // Model rows count from 0 and Ind_Toch from 1, so row 0 is point 1. The 3 differs from every
    // result of a stored entry (7, 50, 0, 15), so an untouched score is recognised.
    QVERIFY(points->storeScore(0, PointTableModel::Left, files(f.w)->CurrentCardIndex(),
                               diagnosis(f.w)->Session->Number(), 3));
    typePoint(f, typed);
    QCOMPARE(points->currentRow(), row);
    // Leaving the row afterwards stores nothing more.
    points->setCurrentRow(points->count() - 1);
    QCOMPARE(
        f.query(QStringLiteral("SELECT Base_Left FROM Tabl_Izmer_Krv WHERE Ind_Toch = 1")).toInt(),
        left);
    QCOMPARE(f.messageTexts(), message
                                   ? QStringList{QStringLiteral("Incorrect input of the number.")}
                                   : QStringList{});
    if (message) QCOMPARE(f.prompts.messages.first().caption, QStringLiteral("Attention"));
    // The field is emptied after every outcome, refused entries included.
    QVERIFY(diagnosis(f.w)->DiagPage->Edit1->text().isEmpty());
}

void TestManualInput::upDownMoveWithoutStoring() {
    DiagnosisFixture f;
    startManual(f);
    typeUtest(f, QStringLiteral("         2,50"));
    QLineEdit* e = diagnosis(f.w)->DiagPage->Edit1;
    e->setText(QStringLiteral("9"));
    // Down, Down, Up takes the current row from 0 over 1 and 2 back to 1, with the 9 still
    // unconfirmed in the field.
    QTest::keyClick(e, Qt::Key_Down);
    QTest::keyClick(e, Qt::Key_Down);
    QTest::keyClick(e, Qt::Key_Up);
    QCOMPARE(files(f.w)->ADODataSet4->currentRow(), 1);
    QCOMPARE(
        f.query(QStringLiteral("SELECT count(*) FROM Tabl_Izmer_Krv WHERE Base_Left <> 0")).toInt(),
        0);
    // The right side: the value goes to Base_Right.
    diagnosis(f.w)->DiagPage->DBGrid2->SetSelectedIndex(DiagnosisPage::RightColumn);
    // The current row is still 1 from the arrow keys, so this 9 belongs to point 2.
    typePoint(f, QStringLiteral("9"));
    QCOMPARE(
        f.query(QStringLiteral("SELECT Base_Right FROM Tabl_Izmer_Krv WHERE Ind_Toch = 2")).toInt(),
        9);
}

void TestManualInput::promptMenuTwice() {
    DiagnosisFixture f;
    f.enterPage();
    // Ampersands are removed because Qt uses them in action texts to mark the shortcut letter. The
    // rest must match exactly, down to the trailing space of the last caption.
    QCOMPARE(action(f.w, "N32")->text().remove(QLatin1Char('&')), QStringLiteral("Show promt"));
    action(f.w, "N32")->trigger();
    QCOMPARE(action(f.w, "N32")->text().remove(QLatin1Char('&')), QStringLiteral("Show a promt"));
    QVERIFY(diagnosis(f.w)->Map->Panel13->isVisible());
    QVERIFY(diagnosis(f.w)->Map->Panel15->isVisible());
    action(f.w, "N32")->trigger();
    QCOMPARE(action(f.w, "N32")->text().remove(QLatin1Char('&')),
             QStringLiteral("Hide the promt "));
    QVERIFY(!diagnosis(f.w)->Map->Panel13->isVisible());
    QVERIFY(!diagnosis(f.w)->Map->Panel14->isVisible());
    QVERIFY(diagnosis(f.w)->DiagPage->DBGrid1->isVisible());
}

// QTEST_MAIN creates the QApplication that real widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(TestManualInput)
#include "tst_manualinput.moc"
