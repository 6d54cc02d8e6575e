// The doctor's keyboard and a 1366 x 768 screen: menus reached with Alt and F10, pages with
// Ctrl+Tab, every control of a page with Tab; the windows that open on a key start where the
// keys are needed; questions that throw data away answer No to Enter; what the window shows
// fits the screen (card columns, the legend, the chart labels, the question captions).
#include "../diagnosis/diagnosisfixture.h"
#include "cards/cardgrid.h"
#include "cards/dbcontrols.h"
#include "diagnosis/auriclemap.h"
#include "diagnosis/diagnosispage.h"
#include "diagnosis/fieldgrid.h"
#include "measure/liveindicators.h"
#include "reports/doctorname.h"
#include "routes/routedialog.h"
#include "shell/hotkeyshelp.h"
#include "shell/settingswindow.h"
#include "support/windowfixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QChartView>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QValueAxis>
#include <cmath>

namespace {
QChar mnemonic(const QString& text) {
    const int at = text.indexOf(QLatin1Char('&'));
    return at >= 0 && at + 1 < text.size() ? text.at(at + 1).toLower() : QChar();
}

// The names of the controls Tab visits from `start`, until it comes back or leaves `page`.
QStringList tabWalk(QWidget* start, QWidget* page, int steps) {
    QStringList seen;
    start->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < steps; ++i) {
        QWidget* f = QApplication::focusWidget();
        if (!f || !page->isAncestorOf(f)) break;
        seen << f->objectName();
        QTest::keyClick(f, Qt::Key_Tab);
    }
    return seen;
}
} // namespace

class TestKeyboard : public QObject {
    Q_OBJECT
private slots:
    void menusHaveOneMnemonicEach();
    void menusOpenFromTheKeyboard();
    void ctrlTabStepsThroughShownPages_data();
    void ctrlTabStepsThroughShownPages();
    void tabReachesListNotesAndTable();
    void tabReachesTheHistoryTextsAndRouteLists();
    void routeWindowStartsOnTheRouteChoice();
    void enterAcceptsDoctorsName();
    void destructiveQuestionAnswersNoToEnter();
    void questionCaptionHasRoom();
    void cardColumnsShowWholeTextsWhenThereIsRoom();
    void legendStaysOnAShortPage();
    void settingsAndHelpKeepTheirSize();
    void chartLabelsAreRoundNumbers();
};

void TestKeyboard::menusHaveOneMnemonicEach() {
    WindowFixture f;
    QMenuBar* bar = f.w->menuBar();
    auto check = [](const QList<QAction*>& actions, const QString& where) {
        QSet<QChar> used;
        for (QAction* a : actions) {
            if (a->isSeparator() || !a->isVisible()) continue;
            const QChar m = mnemonic(a->text());
            QVERIFY2(m.isLetter(), qPrintable(where + ": no key for " + a->text()));
            QVERIFY2(!used.contains(m), qPrintable(where + ": key used twice, " + a->text()));
            QCOMPARE(a->text().count(QLatin1Char('&')), 1);
            used.insert(m);
        }
    };
    check(bar->actions(), QStringLiteral("menu bar"));
    for (QAction* title : bar->actions())
        if (title->menu()) check(title->menu()->actions(), title->objectName());
    // The caption that tells what "Show promt" does next keeps its key.
    invoke(f.w, "N32Click");
    QCOMPARE(mnemonic(action(f.w, "N32")->text()), QChar(u'p'));
    invoke(f.w, "N32Click");
    QCOMPARE(mnemonic(action(f.w, "N32")->text()), QChar(u'p'));
}

void TestKeyboard::menusOpenFromTheKeyboard() {
    WindowFixture f;
    f.w->resize(1000, 700);
    f.w->show();
    QVERIFY(QTest::qWaitForWindowActive(f.w));
    QMenuBar* bar = f.w->menuBar();
    QWidget* grid = f.w->findChild<QWidget*>(QStringLiteral("DBGrid4"));
    grid->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), grid);

    // F10 opens the first menu.
    QTest::keyClick(grid, Qt::Key_F10);
    QTRY_VERIFY(f.w->findChild<QMenu*>(QStringLiteral("N1"))->isVisible());
    QCOMPARE(bar->activeAction(), action(f.w, "N1"));
    f.w->findChild<QMenu*>(QStringLiteral("N1"))->hide();
    QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);

    // Alt with a letter opens that menu (its title's command runs as with a click).
    tabs(f.w)->setCurrentWidget(sheet(f.w, 5));
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : f.w;
    QTest::keyClick(focus, Qt::Key_C, Qt::AltModifier);
    QTRY_VERIFY(f.w->findChild<QMenu*>(QStringLiteral("N15"))->isVisible());
    QCOMPARE(tabs(f.w)->currentWidget(), sheet(f.w, 1));
    f.w->findChild<QMenu*>(QStringLiteral("N15"))->hide();
    QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);

    // Alt alone puts the menu bar in keyboard mode on the first title.
    grid->setFocus();
    QTest::keyPress(grid, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(grid, Qt::Key_Alt, Qt::NoModifier);
    QTRY_COMPARE(bar->activeAction(), action(f.w, "N1"));
    QTest::keyClick(bar, Qt::Key_Escape);

    // While "File" and "Card index" cannot be used (a diagnosis runs), F10 opens the first
    // menu that can.
    action(f.w, "N1")->setEnabled(false);
    action(f.w, "N15")->setEnabled(false);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F10);
    QTRY_VERIFY(f.w->findChild<QMenu*>(QStringLiteral("N25"))->isVisible());
    QCOMPARE(bar->activeAction(), action(f.w, "N25"));
    f.w->findChild<QMenu*>(QStringLiteral("N25"))->hide();
}

void TestKeyboard::ctrlTabStepsThroughShownPages_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("back");
    QTest::addColumn<QList<int>>("hidden");
    QTest::addColumn<int>("expected");
    QTest::newRow("cards to diagnosis") << 0 << false << QList<int>{} << 1;
    QTest::newRow("routes wraps to cards") << 4 << false << QList<int>{} << 0;
    QTest::newRow("back from cards wraps to routes") << 0 << true << QList<int>{} << 4;
    QTest::newRow("back from statistics") << 2 << true << QList<int>{} << 1;
    QTest::newRow("hidden statistics skipped") << 1 << false << QList<int>{2} << 3;
    QTest::newRow("diagnosis alone stays") << 1 << false << QList<int>{0, 2, 3, 4} << 1;
}

void TestKeyboard::ctrlTabStepsThroughShownPages() {
    QFETCH(int, start);
    QFETCH(bool, back);
    QFETCH(QList<int>, hidden);
    QFETCH(int, expected);
    DiagnosisFixture f(DiagnosisFixture::diagnoses({1}));
    tabs(f.w)->setCurrentIndex(start);
    for (int page : hidden)
        tabs(f.w)->setTabVisible(page, false);
    // From inside a grid, which would take a plain Tab for its cells.
    f.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.w));
    diagnosis(f.w)->DiagPage->DBGrid2->setFocus();
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : f.w;
    if (back)
        QTest::keyClick(focus, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    else
        QTest::keyClick(focus, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(tabs(f.w)->currentIndex(), expected);
}

void TestKeyboard::tabReachesListNotesAndTable() {
    DiagnosisFixture f(DiagnosisFixture::diagnoses({1, 2}));
    f.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.w));
    f.enterPage();
    DiagnosisPage* page = diagnosis(f.w)->DiagPage;
    QTRY_VERIFY(page->DBGrid2->isVisible());
    QVERIFY(page->DBGrid2->model()->rowCount() > 0);
    page->DBGrid2->SetSelectedIndex(DiagnosisPage::LeftColumn);
    // Tab from the list goes to the notes, then into the table, along the row's value cells,
    // and out again; Shift+Tab comes back the same way.
    const QStringList walk = tabWalk(page->DBGrid1, sheet(f.w, 2), 12);
    const int notes = walk.indexOf(QStringLiteral("DBMemo3"));
    const int table = walk.indexOf(QStringLiteral("DBGrid2"));
    QVERIFY2(notes > 0 && table > notes, qPrintable(walk.join(QLatin1Char(' '))));
    QVERIFY2(walk.lastIndexOf(QStringLiteral("DBGrid2")) < walk.size() - 1 ||
                 walk.count(QStringLiteral("DBGrid1")) > 1,
             qPrintable(walk.join(QLatin1Char(' '))));
    QVERIFY(page->DBMemo3->toPlainText().indexOf(QLatin1Char('\t')) < 0);

    page->DBGrid2->setFocus(Qt::TabFocusReason);
    page->DBGrid2->SetSelectedIndex(DiagnosisPage::LeftColumn);
    QTest::keyClick(page->DBGrid2, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), page->DBGrid2);
    QCOMPARE(page->DBGrid2->SelectedIndex(), int(DiagnosisPage::RightColumn));
    const int row = page->DBGrid2->currentIndex().row();
    QTest::keyClick(page->DBGrid2, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != page->DBGrid2);
    QCOMPARE(page->DBGrid2->currentIndex().row(), row);
}

void TestKeyboard::tabReachesTheHistoryTextsAndRouteLists() {
    DiagnosisFixture f;
    f.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.w));
    tabs(f.w)->setCurrentWidget(sheet(f.w, 4));
    QWidget* first = f.w->findChild<QWidget*>(QStringLiteral("DBMemo1"));
    const QStringList history = tabWalk(first, sheet(f.w, 4), 6);
    for (const char* memo : {"DBMemo1", "DBMemo4", "DBMemo2"})
        QVERIFY2(history.contains(QLatin1String(memo)), qPrintable(history.join(QLatin1Char(' '))));

    tabs(f.w)->setCurrentWidget(sheet(f.w, 5));
    auto* list1 = f.w->findChild<QWidget*>(QStringLiteral("ListBox1"));
    QVERIFY(list1);
    const QStringList routes = tabWalk(list1, sheet(f.w, 5), 12);
    QVERIFY2(routes.contains(QStringLiteral("ListBox2")),
             qPrintable(routes.join(QLatin1Char(' '))));
}

void TestKeyboard::routeWindowStartsOnTheRouteChoice() {
    DiagnosisFixture f(DiagnosisFixture::diagnoses({1}));
    f.enterPage();
    TForm8* routes = forms().Form8;
    QVERIFY(routes);
    QWidget* focused = nullptr;
    bool picked = false;
    QTimer::singleShot(0, [&] {
        focused = routes->focusWidget();
        // Down picks "By systems" at once; Esc leaves.
        if (focused) QTest::keyClick(focused, Qt::Key_Down);
        picked = routes->RadioItems[1]->isChecked() && routes->CheckBoxes[0]->isEnabled();
        routes->reject();
    });
    routes->exec();
    QCOMPARE(focused, static_cast<QWidget*>(routes->RadioItems[0]));
}

void TestKeyboard::enterAcceptsDoctorsName() {
    TFIO dialog;
    QTimer::singleShot(0, [&] {
        QWidget* box = dialog.focusWidget();
        if (!box) return dialog.reject();
        QTest::keyClicks(box, QStringLiteral("Dr Who"));
        QTest::keyClick(box, Qt::Key_Return);
        if (dialog.isVisible()) dialog.reject(); // Enter did nothing
    });
    QVERIFY(dialog.Ask(TFIO::Mode::New, QString()));
    QCOMPARE(dialog.typedName(), QStringLiteral("Dr Who"));
}

void TestKeyboard::destructiveQuestionAnswersNoToEnter() {
    ScriptedPrompts prompts;
    Prompts::install(&prompts);
    // Nobody answers: what Enter would choose is taken.
    QVERIFY(!AskDestructive(QStringLiteral("Deletion of diagnosis"),
                            QStringLiteral("Delete diagnosis ?")));
    QCOMPARE(prompts.messages.last().defaultButton, QMessageBox::No);
    QCOMPARE(prompts.messages.last().kind, Prompts::Kind::Question);
    prompts.answers = {QMessageBox::Yes};
    QVERIFY(AskDestructive(QStringLiteral("Doctor removal"), QStringLiteral("Remuve dortor?")));
    // A plain question keeps Yes for Enter (saving at closing is the safe answer there).
    QVERIFY(AskYesNo(QStringLiteral("Saving of results"),
                     QStringLiteral("Save measured parameteres?")));
    QCOMPARE(prompts.messages.last().defaultButton, QMessageBox::Yes);
    Prompts::install(nullptr);
}

void TestKeyboard::questionCaptionHasRoom() {
    QMessageBox box;
    box.setWindowTitle(QStringLiteral("cancellation of diagnosis"));
    box.setText(QStringLiteral("Cancel diagnosis ?"));
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    Prompts::fitCaption(box);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QFont bold = box.font();
    bold.setBold(true);
    const int caption = QFontMetrics(bold).horizontalAdvance(box.windowTitle());
    // The title bar also holds an icon and three buttons.
    QVERIFY2(box.width() >= caption + 80,
             qPrintable(QStringLiteral("%1 < %2").arg(box.width()).arg(caption + 80)));
}

void TestKeyboard::cardColumnsShowWholeTextsWhenThereIsRoom() {
    WindowFixture f({QStringLiteral(
        "INSERT INTO Card_Index (Number, Famili, Name, Otches, God, Adres, Tel, Prof, Date, Pol) "
        "VALUES (1, 'Константинопольская', 'Александра', 'Владимировна', 1958, "
        "'г. Новосибирск, ул. Красный пр', '+7 913 555-1234', 'преподаватель', 46000, 0)")});
    f.w->resize(1366, 740);
    f.w->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.w));
    auto* grid = f.w->findChild<TCardGrid*>(QStringLiteral("DBGrid4"));
    QVERIFY(grid);
    QTRY_VERIFY(grid->model()->rowCount() == 1);
    const QFontMetrics fm(grid->font());
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        if (grid->isColumnHidden(c)) continue;
        const QString text = grid->model()->index(0, c).data().toString();
        if (text.isEmpty() || grid->model()->index(0, c).data().typeId() != QMetaType::QString)
            continue;
        QVERIFY2(
            grid->columnWidth(c) >= fm.horizontalAdvance(text) + 8,
            qPrintable(
                QStringLiteral("%1: %2 px for \"%3\"").arg(c).arg(grid->columnWidth(c)).arg(text)));
    }
    int used = 0;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (!grid->isColumnHidden(c)) used += grid->columnWidth(c);
    QVERIFY(used <= grid->viewport()->width());

    // A narrow window: no column is narrower than the product made it.
    f.w->resize(800, 600);
    QTRY_VERIFY(grid->viewport()->width() < used);
    QVERIFY(grid->columnWidth(grid->model()->columnCount() > 1 ? 1 : 0) >= 44);
}

void TestKeyboard::legendStaysOnAShortPage() {
    DiagnosisFixture f(DiagnosisFixture::diagnoses({1}));
    f.enterPage();
    // The page of a maximised window on a 1366 x 768 screen is 636 pixels high.
    f.w->resize(1366, 740);
    QTRY_VERIFY(sheet(f.w, 2)->height() < 740);
    f.w->resize(1366, 740 + 636 - sheet(f.w, 2)->height());
    QTRY_COMPARE(sheet(f.w, 2)->height(), 636);
    QFrame* legend = diagnosis(f.w)->Map->Panel1;
    QVERIFY(legend->geometry().bottom() < sheet(f.w, 2)->height());
    const auto labels = legend->findChildren<QLabel*>();
    QCOMPARE(labels.size(), 2);
    for (QLabel* l : labels)
        QVERIFY(legend->rect().contains(l->geometry()));
    // It does not cover the notes while the page has room for both.
    QVERIFY(legend->y() > diagnosis(f.w)->DiagPage->DBMemo3->geometry().bottom());
}

void TestKeyboard::settingsAndHelpKeepTheirSize() {
    // A window of fixed size gets no resize handle from the window manager (the strip that
    // showed under these two), and what it holds still fits.
    WindowFixture f;
    for (QDialog* d :
         {static_cast<QDialog*>(forms().Form6), static_cast<QDialog*>(forms().Form7)}) {
        QVERIFY(d);
        QCOMPARE(d->minimumSize(), d->maximumSize());
        QVERIFY2(d->width() >= d->minimumSizeHint().width() &&
                     d->height() >= d->minimumSizeHint().height(),
                 qPrintable(d->objectName()));
    }
    QCOMPARE(forms().Form7->size(), QSize(330, 480));
}

void TestKeyboard::chartLabelsAreRoundNumbers() {
    DiagnosisFixture f;
    f.enterPage(); // the page makes its charts when first shown
    for (const char* name : {"Chart1", "Chart3"}) {
        auto* view = f.w->findChild<QChartView*>(QLatin1String(name));
        QVERIFY(view);
        for (QAbstractAxis* a : view->chart()->axes()) {
            auto* axis = qobject_cast<QValueAxis*>(a);
            QVERIFY(axis);
            QCOMPARE(axis->tickType(), QValueAxis::TicksDynamic);
            const double step = axis->tickInterval();
            const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
            QVERIFY2(qFuzzyCompare(mantissa, 1.0) || qFuzzyCompare(mantissa, 2.0) ||
                         qFuzzyCompare(mantissa, 5.0),
                     qPrintable(QStringLiteral("%1: step %2").arg(QLatin1String(name)).arg(step)));
            const double parts = (axis->max() - axis->min()) / step;
            QVERIFY(std::abs(parts - std::round(parts)) < 1e-9 && parts <= 8);
            QCOMPARE(axis->tickAnchor(), axis->min());
        }
    }
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
