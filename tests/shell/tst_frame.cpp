// The main window's frame driven for real: menu tree, menu titles, page tool bars, hot keys
// seen before the focused control, the prompt/mode/input toggles, the status bar, the
// hot-keys help and the certificate command.
#include "db/dataset.h"
#include "db/statements.h"
#include "shell/helpwindow.h"
#include "shell/hotkeyshelp.h"
#include "support/windowfixture.h"
#include "support/windowparts.h"

#include <QDesktopServices>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <memory>

namespace {
// A control that records the keys that reach it.
class KeySpy : public QWidget {
public:
    // A plain QWidget takes no focus by default; strong focus makes the spy behave like a real
    // control, open to both Tab and mouse clicks.
    explicit KeySpy(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
    QList<int> keys;

protected:
    // The base handler is not called, so the event stays accepted and goes no further up to the
    // parent. A key that the window takes first does not arrive here, and that difference is what
    // the hot-key tests measure.
    void keyPressEvent(QKeyEvent* e) override { keys << e->key(); }
};

// Answers every modal window that a command opens (Cancel), recording which one it was.
class ModalCloser : public QObject {
public:
    // A modal window opened with exec() blocks its caller but runs its own event loop. The timer
    // ticks inside that loop, so the closer has to exist before the command is given; otherwise
    // the test would wait for a user.
    ModalCloser() {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // The cast gives null both when nothing is modal and when the modal widget is not a
            // QDialog; such ticks do nothing.
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                seen << d->objectName();
                // Rejecting ends the dialog's loop and hides it, so the next tick records a new
                // name only if another dialog has come up.
                d->reject();
            }
        });
        m_timer.start(10);
    }
    QStringList seen;

private:
    QTimer m_timer;
};

// Gives the object names in display order. A separator gets a leading "-", so "-N6" in an expected
// list checks both its place and that it really is a separator.
QStringList actionNames(const QList<QAction*>& actions) {
    QStringList out;
    for (QAction* a : actions)
        out << (a->isSeparator() ? QStringLiteral("-") + a->objectName() : a->objectName());
    return out;
}
} // namespace

class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // QDesktopServices finds the handler's method by its name through the meta-object, so this has
    // to stay a slot taking one QUrl, in a class with Q_OBJECT.
    void open(const QUrl& url) { urls << url; }
};

// QTest runs the private slots in the order declared and takes the rows of a test from the slot
// with the same name plus _data. Each test builds its own WindowFixture, so a page, setting or
// window changed in one does not carry over through the fixture.
class TestFrame : public QObject {
    Q_OBJECT
private slots:
    void menuTree();
    void menuCaptionsAndPictures_data();
    void menuCaptionsAndPictures();
    void menuTitleRunsItsCommand_data();
    void menuTitleRunsItsCommand();
    void diagnosisToolBar();
    void pageShowsItsToolBar_data();
    void pageShowsItsToolBar();
    void tabRowStaysPut();
    void hotKeysBeforeFocusedControl_data();
    void hotKeysBeforeFocusedControl();
    void cardPageHotKeys_data();
    void cardPageHotKeys();
    void f1ShowsHelpOnEveryPage();
    void f5RefusesEleventhDiagnosis();
    void promptModeAndInputToggles();
    void statusPanelFollowsWidth();
    void hotKeysHelp();
    void shiftF1OpensPageChapter_data();
    void shiftF1OpensPageChapter();
    void missingManualIsSaid();
    void certificateOpensHelpFromWorkDir_data();
    void certificateOpensHelpFromWorkDir();
};

void TestFrame::menuTree() {
    WindowFixture f;
    QMenuBar* bar = f.w->menuBar();
    // N29 is listed although it is hidden: actions() returns invisible actions too.
    QCOMPARE(actionNames(bar->actions()), (QStringList{"N1", "N15", "N25", "N2", "N9", "N29"}));
    // This lambda hides the free function menu() for the rest of the test, which is why the later
    // lines write ::menu for the helper.
    auto menu = [&](const char* name) { return f.w->findChild<QMenu*>(QLatin1String(name)); };
    QCOMPARE(actionNames(menu("N1")->actions()),
             (QStringList{"N11", "N4", "N5", "NRestore", "NServer", "-N6", "N38", "-N36", "N7"}));
    QCOMPARE(actionNames(menu("N15")->actions()),
             (QStringList{"N16", "N17", "N19", "N20", "N21", "N22", "N23"}));
    QCOMPARE(actionNames(menu("N25")->actions()),
             (QStringList{"N26", "N27", "N28", "N30", "N31", "N32", "N33", "N34"}));
    QCOMPARE(actionNames(menu("N2")->actions()), (QStringList{"N10", "N18", "J1"}));
    QCOMPARE(actionNames(menu("N9")->actions()), (QStringList{"N35"}));
    // N10 names both an item of the Service menu and the submenu it opens; the item must lead to
    // that very submenu object.
    QVERIFY(action(f.w, "N10")->menu() == ::menu(f.w, "N10"));
    QCOMPARE(actionNames(::menu(f.w, "N10")->actions()),
             (QStringList{"Com11", "Com21", "Com31", "Com41", "Com51", "Com61", "Com71", "Com81"}));
    QVERIFY(!action(f.w, "N29")->isVisible());
    QCOMPARE(action(f.w, "N29")->text(), QStringLiteral("Горячие клавиши"));
    QVERIFY(action(f.w, "N4")->isEnabled() && action(f.w, "N5")->isEnabled());
}

// The row name is also the object name of the action under test, so a new row needs no further
// code, but a row name can't be free text.
void TestFrame::menuCaptionsAndPictures_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("picture");
    const struct {
        const char* name;
        const char* caption;
        bool picture;
    } rows[] = {
        {"N1", "File", false},
        {"N11", "New base", true},
        {"N4", "Open", true},
        {"N5", "Save as", true},
        {"NRestore", "Restore from backup...", false},
        {"N38", "Settings of the report", false},
        {"N7", "Exit", false},
        {"N15", "Card index", false},
        {"N16", "New card", true},
        {"N17", "Edit", true},
        {"N19", "Delete", true},
        {"N20", "alpthabetical", true},
        {"N21", "Numerical", true},
        {"N22", "By date", true},
        {"N23", "Search", true},
        {"N25", "KORVEX diagnosis", false},
        {"N26", "New diagnosis", true},
        {"N27", "Save", true},
        {"N28", "Delete", true},
        {"N30", "Cancel", true},
        {"N31", "Automatic mode", true},
        {"N32", "Show promt", true},
        {"N33", "Manual input", true},
        {"N34", "Report", true},
        {"N2", "Service", false},
        {"N10", "Port selection", false},
        {"N18", "Compress database", false},
        {"J1", "Settings", false},
        {"N9", "Certificate", false},
        {"N35", "Velmora PC certificate", false},
    };
    for (const auto& r : rows)
        QTest::newRow(r.name) << QString::fromUtf8(r.caption) << r.picture;
}

void TestFrame::menuCaptionsAndPictures() {
    WindowFixture fixture;
    WindowFixture* f = &fixture;
    QFETCH(QString, caption);
    QFETCH(bool, picture);
    // The type in findChild matters: a title such as N1 exists both as a QMenu and as a QAction
    // under the same name.
    QAction* a = f->w->findChild<QAction*>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(a);
    // The program's caption; the menu key (&) is the keyboard's addition.
    QCOMPARE(QString(a->text()).remove(QLatin1Char('&')), caption);
    QCOMPARE(!a->icon().isNull(), picture);
    // An icon made from a file name is not null even when the picture can't be loaded. Asking for
    // a 16 by 16 pixmap proves there is something to draw.
    if (picture) QVERIFY(!a->icon().pixmap(16, 16).isNull());
}

// Pages are tab indexes: 0 card index, 1 diagnosis, 2 statistics, 4 routes. Each start page
// differs from the page the title leads to, except for Service, where staying on 4 is the expected
// result.
void TestFrame::menuTitleRunsItsCommand_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("startPage");
    QTest::addColumn<int>("expectedPage");
    QTest::newRow("File from Routes") << "N1" << 4 << 0;
    QTest::newRow("Card index from Statistics") << "N15" << 2 << 0;
    QTest::newRow("KORVEX diagnosis from Card index") << "N25" << 0 << 1;
    QTest::newRow("Service changes nothing") << "N2" << 4 << 4;
}

void TestFrame::menuTitleRunsItsCommand() {
    QFETCH(QString, title);
    QFETCH(int, startPage);
    QFETCH(int, expectedPage);
    WindowFixture f;
    f.w->resize(1000, 700); // room for every menu title
    f.w->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.w));
    tabs(f.w)->setCurrentIndex(startPage);
    QMenuBar* bar = f.w->menuBar();
    QAction* titleAction = f.w->findChild<QAction*>(title);
    // A real click on the centre of the title is needed because the page change belongs to
    // clicking the title, not to an item of its menu. The geometry is meaningful once the window
    // is shown and laid out.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(titleAction).center());
    auto* menu = f.w->findChild<QMenu*>(title);
    QTRY_VERIFY(menu->isVisible()); // the menu still opens
    QCOMPARE(tabs(f.w)->currentIndex(), expectedPage);
    // The popup is closed by hand so that it is not still open when the fixture takes the window
    // down.
    menu->hide();
}

void TestFrame::diagnosisToolBar() {
    WindowFixture f;
    QStringList layout;
    // The tool bar is read through its actions, since separators have no button of their own; each
    // other action is turned back into the button that shows it. The result fixes the order and
    // the grouping at once.
    for (QAction* a : toolBar(f.w, 3)->actions())
        layout << (a->isSeparator() ? QStringLiteral("|")
                                    : toolBar(f.w, 3)->widgetForAction(a)->objectName());
    QCOMPARE(layout, (QStringList{"ToolButton22", "ToolButton23", "ToolButton12", "ToolButton24",
                                  "|", "ToolButton8", "ToolButton10", "ToolButton11", "|",
                                  "ToolButton27", "|", "ToolButton15"}));
    // The check column says whether the button stays pressed: the three switches do, the commands
    // do not.
    const struct {
        QToolButton* button;
        const char* hint;
        bool check;
    } buttons[] = {
        {button(f.w, "ToolButton22"), "New diagnosis (F5)", false},
        {button(f.w, "ToolButton23"), "Save (F2)", false},
        {button(f.w, "ToolButton12"), "Delete (Del)", false},
        {button(f.w, "ToolButton24"), "Cancel (Esc)", false},
        {button(f.w, "ToolButton8"), "Mode", true},
        {button(f.w, "ToolButton10"), "Show promt", true},
        {button(f.w, "ToolButton11"), "Manual input mode", true},
        {button(f.w, "ToolButton27"), "Routes", false},
        {button(f.w, "ToolButton15"), "Report", false},
    };
    for (const auto& b : buttons) {
        QCOMPARE(b.button->toolTip(), QString::fromUtf8(b.hint));
        QCOMPARE(b.button->isCheckable(), b.check);
        // The width is tested in pixels, so a change of icon size, padding or style that alters it
        // fails here.
        QCOMPARE(b.button->width(), 33);
        QVERIFY(!b.button->icon().isNull());
    }
    QCOMPARE(toolBar(f.w, 4)->actions().size(), 1);
    // The single action of tool bar 4 must be shown by ToolButton4 itself, not just by some
    // button.
    QCOMPARE(toolBar(f.w, 4)->widgetForAction(toolBar(f.w, 4)->actions().first()),
             button(f.w, "ToolButton4"));
    QVERIFY(button(f.w, "ToolButton4")->toolTip().isEmpty());
    QVERIFY(!button(f.w, "ToolButton4")->icon().isNull());
}

void TestFrame::pageShowsItsToolBar_data() {
    QTest::addColumn<int>("page");
    // Tool bars are numbered from 1 but pages from 0, and the two don't run in step: page 2 has
    // bar 4, while page 4 has bar 5.
    QTest::addColumn<int>("bar"); // 1..5
    QTest::newRow("KORVEX diagnosis") << 1 << 3;
    QTest::newRow("Statistics") << 2 << 4;
    QTest::newRow("Routes") << 4 << 5;
}

void TestFrame::pageShowsItsToolBar() {
    QFETCH(int, page);
    QFETCH(int, bar);
    WindowFixture f;
    f.w->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.w));
    QToolBar* bars[5] = {toolBar(f.w, 1), toolBar(f.w, 2), toolBar(f.w, 3), toolBar(f.w, 4),
                         toolBar(f.w, 5)};
    QVERIFY(bars[1]->isVisible()); // the card page comes first
    tabs(f.w)->setCurrentIndex(page);
    // Checks that the wanted bar is visible and that the other four are hidden. For Statistics,
    // bar is 4, so only i = 3 may be visible.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(bars[i]->isVisible(), i + 1 == bar);
}

// Pages with an empty tool bar (history, routes) leave the tab row where the pages with
// buttons have it.
void TestFrame::tabRowStaysPut() {
    WindowFixture f;
    f.w->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.w));
    QList<int> tops;
    // Page 0 comes again at the end, so a shift that builds up while going through the pages is
    // caught as well.
    for (int page : {0, 1, 2, 3, 4, 0}) {
        tabs(f.w)->setCurrentIndex(page);
        // Showing or hiding a tool bar changes the layout through posted events; without handling
        // them the old position would be measured.
        QCoreApplication::processEvents();
        // The position is taken relative to the window, so where the desktop places the window has
        // no influence.
        tops << tabs(f.w)->mapTo(f.w, QPoint(0, 0)).y();
    }
    for (int top : tops)
        QCOMPARE(top, tops.first());
}

// reachesControl is false where the window keeps the key for itself and true where the focused
// control gets it. The same key can differ by page: F5 is taken on pages 0 and 1 but goes to the
// control on page 2.
void TestFrame::hotKeysBeforeFocusedControl_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("reachesControl");
    QTest::newRow("cards F3 search") << 0 << int(Qt::Key_F3) << false;
    QTest::newRow("cards F4 edit") << 0 << int(Qt::Key_F4) << false;
    QTest::newRow("cards F5 new") << 0 << int(Qt::Key_F5) << false;
    QTest::newRow("cards F6 alphabetical") << 0 << int(Qt::Key_F6) << false;
    QTest::newRow("cards F7 numerical") << 0 << int(Qt::Key_F7) << false;
    QTest::newRow("cards F8 by date") << 0 << int(Qt::Key_F8) << false;
    QTest::newRow("cards F9 whole list") << 0 << int(Qt::Key_F9) << false;
    QTest::newRow("cards Del to the grid") << 0 << int(Qt::Key_Delete) << true;
    QTest::newRow("cards Esc to the grid") << 0 << int(Qt::Key_Escape) << true;
    QTest::newRow("cards F2 to the grid") << 0 << int(Qt::Key_F2) << true;
    QTest::newRow("diagnosis F4 manual input") << 1 << int(Qt::Key_F4) << false;
    QTest::newRow("diagnosis F5 new diagnosis") << 1 << int(Qt::Key_F5) << false;
    // Esc is the shared case: the window acts on it and still lets it through, so the control must
    // see it.
    QTest::newRow("diagnosis Esc cancels, then the list") << 1 << int(Qt::Key_Escape) << true;
    QTest::newRow("diagnosis F2 idle to the list") << 1 << int(Qt::Key_F2) << true;
    QTest::newRow("diagnosis Del to the list") << 1 << int(Qt::Key_Delete) << true;
    QTest::newRow("diagnosis F6 to the list") << 1 << int(Qt::Key_F6) << true;
    QTest::newRow("statistics F5 to the control") << 2 << int(Qt::Key_F5) << true;
    QTest::newRow("routes F3 to the control") << 4 << int(Qt::Key_F3) << true;
}

void TestFrame::hotKeysBeforeFocusedControl() {
    QFETCH(int, page);
    QFETCH(int, key);
    QFETCH(bool, reachesControl);
    WindowFixture f;
    f.w->show();
    // Being exposed is not enough here: keyboard focus exists only in the active window.
    QVERIFY(QTest::qWaitForWindowActive(f.w));
    tabs(f.w)->setCurrentIndex(page);
    // The page owns the spy, so it goes with the window. It has to sit on the current page,
    // because a control on a hidden page can't hold the focus.
    auto* spy = new KeySpy(tabs(f.w)->currentWidget());
    spy->show();
    spy->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), spy);
    // Read before the key is sent, so the later comparison shows a change made by the key and not
    // the starting state.
    const bool manualBefore = button(f.w, "ToolButton11")->isChecked();
    ModalCloser closer; // F3, F4, F5 on the card page open their dialogs

    // The card keys open the card windows modally: close whichever one comes up.
    QString opened;
    // Queued before the key, because keyClick does not return while a modal card window is open.
    // The zero timer then fires inside that window's loop; if nothing opens, it fires in
    // processEvents() below, while the captured variables still exist.
    QTimer::singleShot(0, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened = d->objectName();
            d->reject();
        }
    });
    QTest::keyClick(spy, Qt::Key(key));
    QCoreApplication::processEvents();
    // A window is expected on the card page alone, and for three keys. F3 on page 0 gives Form4;
    // F3 on page 4, or F6 on page 0, gives an empty name.
    const QString expectedWindow = page != 0           ? QString()
                                   : key == Qt::Key_F3 ? QStringLiteral("Form4")
                                   : key == Qt::Key_F4 ? QStringLiteral("Form5")
                                   : key == Qt::Key_F5 ? QStringLiteral("Form2")
                                                       : QString();
    QCOMPARE(opened, expectedWindow);

    QCOMPARE(spy->keys.contains(key), reachesControl);
    // The count catches what contains() would miss: a key delivered twice, or another key along
    // with it.
    QCOMPARE(spy->keys.size(), reachesControl ? 1 : 0);
    // F4 on the diagnosis page is the window's key, but manual input belongs to a running
    // diagnosis: with none running it changes nothing.
    QCOMPARE(button(f.w, "ToolButton11")->isChecked(), manualBefore);
    // Caption and text are joined so that a failing row prints the unexpected messages themselves.
    QStringList shown;
    for (const auto& m : f.prompts.messages)
        shown << m.caption + QStringLiteral(": ") + m.text;
    if (page == 1 && key == Qt::Key_F5) {
        // New diagnosis runs and finds no device on the port: its error, once.
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().contains(QStringLiteral("Cannot open COM1")),
                 qPrintable(shown.first()));
    } else {
        QVERIFY2(shown.isEmpty(), qPrintable(shown.join(QLatin1Char('|'))));
    }
}

// Each row fills either dialog or statement and leaves the other empty: a key opens a window or
// puts a new statement into the card list.
void TestFrame::cardPageHotKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("statement");
    QTest::newRow("F3 search") << int(Qt::Key_F3) << "Form4" << QString();
    QTest::newRow("F4 edit card") << int(Qt::Key_F4) << "Form5" << QString();
    QTest::newRow("F5 new card") << int(Qt::Key_F5) << "Form2" << QString();
    QTest::newRow("F6 alphabetical")
        << int(Qt::Key_F6) << QString() << statements::CardsAlphabetical();
    QTest::newRow("F7 numerical") << int(Qt::Key_F7) << QString() << statements::CardsByNumber();
    QTest::newRow("F8 by date") << int(Qt::Key_F8) << QString() << statements::CardsByDate();
    // The test sets no order itself, so this row depends on the window starting with "-date" as
    // its remembered order.
    QTest::newRow("F9 whole list, remembered order")
        << int(Qt::Key_F9) << QString() << statements::CardsInOrder("-date");
}

void TestFrame::cardPageHotKeys() {
    QFETCH(int, key);
    QFETCH(QString, dialog);
    QFETCH(QString, statement);
    WindowFixture f;
    f.w->show();
    QVERIFY(QTest::qWaitForWindowActive(f.w));
    // Start from another order, so that every sort key shows its effect.
    cardList(f.w)->setStatement("select * from Card_Index WHERE Number = 2");
    cardList(f.w)->open();
    ModalCloser closer;
    // With no focused widget the key goes to the window itself.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : f.w;

    QTest::keyClick(target, Qt::Key(key));

    // The whole list is compared, so a sort key that opens a dialog fails, and so does a card key
    // that opens two.
    QCOMPARE(closer.seen, dialog.isEmpty() ? QStringList() : QStringList{dialog});
    if (!statement.isEmpty()) {
        QCOMPARE(cardList(f.w)->statement(), statement);
        QCOMPARE(cardList(f.w)->cardCount(), 3);
    }
}

void TestFrame::f1ShowsHelpOnEveryPage() {
    WindowFixture f;
    f.w->show();
    QVERIFY(QTest::qWaitForWindowActive(f.w));
    for (int page : {0, 1, 2, 4}) {
        tabs(f.w)->setCurrentIndex(page);
        // The help closed in the previous pass may have left the window inactive, and the spy
        // could not then take the focus.
        f.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.w));
        auto* spy = new KeySpy(tabs(f.w)->currentWidget());
        spy->show();
        spy->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), spy);
        QWidget* shown = nullptr;
        // Queued before F1, because keyClick comes back only after the help is closed. Esc is sent
        // from inside the help's own loop; without it the test would hang.
        QTimer::singleShot(0, [&] {
            shown = QApplication::activeModalWidget();
            if (shown) QTest::keyClick(shown, Qt::Key_Escape); // Esc closes the help
        });
        QTest::keyClick(spy, Qt::Key_F1);
        // The pointers are compared: each page must bring up the one shared Form7, not a window
        // that merely looks like it.
        QCOMPARE(shown, static_cast<QWidget*>(forms().Form7));
        QVERIFY(!forms().Form7->isVisible());
        QVERIFY(spy->keys.isEmpty());
    }
}

void TestFrame::f5RefusesEleventhDiagnosis() {
    QStringList data = WindowFixture::threeCards();
    // Ten diagnoses for card 1, numbered 1 to 10, fill it exactly to the limit; the one F5 asks
    // for would be the eleventh.
    for (int n = 1; n <= 10; ++n)
        data << QStringLiteral("INSERT INTO Table_Date_Krv (Nomer_Izm, Ind_Kl, Data_Izmer) "
                               "VALUES (%1, 1, 45300)")
                    .arg(n);
    WindowFixture f(data);
    f.w->show();
    QVERIFY(QTest::qWaitForWindowActive(f.w));
    tabs(f.w)->setCurrentWidget(sheet(f.w, 2));
    // The argument matches the Ind_Kl value inserted above. The count is checked first, so that a
    // refusal can't be credited to the limit when the rows were not loaded.
    files(f.w)->ADODataSet2->read(1);
    QCOMPARE(files(f.w)->ADODataSet2->count(), 10);

    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : f.w, Qt::Key_F5);

    // The list must hold this one text, so a further message, such as one about the port, would
    // fail the test.
    QCOMPARE(f.messageTexts(), QStringList{"Number of diagnoses is greater than 10"});
    QCOMPARE(f.prompts.messages.first().kind, Prompts::Kind::Plain);
    // The refusal has to come before the run is marked as started.
    QVERIFY(!runState(f.w).DiagnosisActive);
}

void TestFrame::promptModeAndInputToggles() {
    WindowFixture f;
    // "Show promt": the caption tells what the next click will do, the button follows.
    QCOMPARE(action(f.w, "N32")->text().remove(QLatin1Char('&')), QStringLiteral("Show promt"));
    // The caption goes through three texts: "Show promt" at the start, "Show a promt" after the
    // first trigger with the button pressed, "Hide the promt " after the second with it released.
    // The starting text does not come back, and the last one ends in a space that is part of the
    // comparison.
    action(f.w, "N32")->trigger();
    QCOMPARE(action(f.w, "N32")->text().remove(QLatin1Char('&')), QStringLiteral("Show a promt"));
    QVERIFY(button(f.w, "ToolButton10")->isChecked());
    action(f.w, "N32")->trigger();
    QCOMPARE(action(f.w, "N32")->text().remove(QLatin1Char('&')),
             QStringLiteral("Hide the promt "));
    QVERIFY(!button(f.w, "ToolButton10")->isChecked());
    // Clicking the button itself leaves the caption alone.
    button(f.w, "ToolButton10")->click();
    QCOMPARE(action(f.w, "N32")->text().remove(QLatin1Char('&')),
             QStringLiteral("Hide the promt "));

    // "Automatic mode": the setting Auto=1 presses the button; the menu mark starts in step.
    QVERIFY(button(f.w, "ToolButton8")->isChecked());
    QVERIFY(action(f.w, "N31")->isChecked());
    // Two triggers take the pair off and on again. Button and menu mark are checked after each,
    // since they are separate states that must not drift apart.
    action(f.w, "N31")->trigger();
    QVERIFY(!button(f.w, "ToolButton8")->isChecked());
    QVERIFY(!action(f.w, "N31")->isChecked());
    action(f.w, "N31")->trigger();
    QVERIFY(button(f.w, "ToolButton8")->isChecked());
    QVERIFY(action(f.w, "N31")->isChecked());

    // "Manual input" inverts the tool button.
    QVERIFY(!button(f.w, "ToolButton11")->isChecked());
    action(f.w, "N33")->trigger();
    QVERIFY(button(f.w, "ToolButton11")->isChecked());
    action(f.w, "N33")->trigger();
    QVERIFY(!button(f.w, "ToolButton11")->isChecked());
}

void TestFrame::statusPanelFollowsWidth() {
    WindowFixture f;
    f.w->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.w));
    // The window grows and then shrinks below its first size, so a panel that can only widen is
    // caught.
    for (int width : {800, 1024, 640}) {
        f.w->resize(width, 600);
        QTRY_COMPARE(f.w->width(), width);
        // The first panel takes up the change in width: 800 gives 630, 1024 gives 854, 640 gives
        // 470. The other two keep their fixed widths.
        QCOMPARE(statusPanels(f.w)->panelWidth(0), width - 170);
    }
    QCOMPARE(statusPanels(f.w)->panelWidth(1), 110);
    QCOMPARE(statusPanels(f.w)->panelWidth(2), 70);
    // Drawn side by side, the last one running to the right edge.
    QCOMPARE(statusPanels(f.w)->panel(1)->x(), statusPanels(f.w)->panel(0)->geometry().right() + 3);
    // The last panel's drawn edge is checked against the bar itself, whose last pixel column is
    // width() - 1, and not against its nominal width of 70.
    QCOMPARE(statusPanels(f.w)->panel(2)->geometry().right(), statusPanels(f.w)->width() - 1);
}

void TestFrame::hotKeysHelp() {
    WindowFixture f;
    TForm7* help = forms().Form7;
    QCOMPARE(help->windowTitle(), QStringLiteral("Помощь"));
    QVERIFY(help->Memo1->isReadOnly());
    // Spaces at the start and end of a line count, as do the empty lines, because the comparison
    // is exact.
    const QStringList expected = {
        "Назначение «горячих» клавиш",
        "  ",
        " При работе с картотекой: ",
        "",
        "  F1 - помощь",
        "  F3 - поиск по фамилии",
        "  F4 - редактировать карточку",
        "  F5 - создать новую карточку",
        "",
        " Сортировка карточек",
        "  F6 - по алфавиту",
        "  F7 - по номеру",
        "  F8 - по дате",
        "",
        "  F9 - показать весь список",
        "  Del - удалить карточку",
        "",
        "",
        " При работе с диагностикой:",
        "",
        "  F1 - помощь",
        "  F2 - сохранить данные",
        "  F4 - ручной ввод данных",
        "  F5 - начать диагностику",
        "  Del - удалить данные ",
        "  Esc - отменить ввод данных",
        "",
    };
    QCOMPARE(expected.size(), 27);
    QStringList shown;
    // Each line of the memo is one text block, empty lines included. The block after the last is
    // invalid and ends the loop.
    for (QTextBlock b = help->Memo1->document()->begin(); b.isValid(); b = b.next())
        shown << b.text();
    QCOMPARE(shown, expected);

    // The hidden menu item shows it too; Esc in the memo closes it.
    QTimer::singleShot(0, [&] {
        // The timer is set before the trigger, as the help holds up trigger() until it is closed.
        // A QVERIFY that fails in here leaves the lambda, not the test function.
        QVERIFY(help->isVisible());
        QTest::keyClick(help->Memo1, Qt::Key_Escape);
    });
    action(f.w, "N29")->trigger();
    QVERIFY(!help->isVisible());
}

namespace {
// The manual's help window of `w`, or null while none has been opened.
HelpWindow* helpWindow(QWidget* w) {
    return w->findChild<HelpWindow*>(QStringLiteral("HelpWindow"));
}

// The manual's own pages, from the source tree, for as long as it lives.
struct SourceManual {
    // The folder is set through a static function and would stay set for later tests, so the
    // destructor puts it back, even when a failed check returns early. Declared before the
    // fixture, it is destroyed after it and covers the window's whole life.
    SourceManual() {
        HelpWindow::SetManualFolder(QStringLiteral(KORVEX_SOURCE_DIR "/data/manual"));
    }
    ~SourceManual() { HelpWindow::SetManualFolder(QString()); }
};
} // namespace

void TestFrame::shiftF1OpensPageChapter_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("chapter");
    QTest::addColumn<QString>("title"); // the <title> of the chapter's file
    QTest::newRow("Card index") << int(Page::Cards) << "card-index.html"
                                << "The card index";
    QTest::newRow("KORVEX diagnosis") << int(Page::Diagnosis) << "diagnosis.html"
                                      << "A diagnosis";
    QTest::newRow("Statistics") << int(Page::Stats) << "statistics.html"
                                << "Statistics";
    // Past medical history has no file of its own: it is a section of the card index chapter, so
    // the chapter carries an anchor while the title is that of the whole file.
    QTest::newRow("Past medical history") << int(Page::History) << "card-index.html#history"
                                          << "The card index";
    QTest::newRow("Routes") << int(Page::Routes) << "routes.html"
                            << "Routes";
}

// Shift+F1 opens the manual at the page's chapter, whichever control has the focus; F1 alone
// still shows the hot-keys help and leaves the manual where it is.
void TestFrame::shiftF1OpensPageChapter() {
    QFETCH(int, page);
    QFETCH(QString, chapter);
    QFETCH(QString, title);
    SourceManual manual;
    WindowFixture f;
    f.w->show();
    QVERIFY(QTest::qWaitForWindowActive(f.w));
    shell(f.w)->Select(Page(page));
    QCOMPARE(int(shell(f.w)->Current()), page);
    auto* spy = new KeySpy(tabs(f.w)->currentWidget());
    spy->show();
    spy->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), spy);

    QWidget* modal = nullptr; // a modal window would stop the doctor's work: none opens
    // Here the timer is expected to find nothing. No modal loop runs, so it fires in
    // processEvents() below and leaves modal null; should a window open after all, Esc keeps the
    // test from hanging.
    QTimer::singleShot(0, [&] {
        modal = QApplication::activeModalWidget();
        if (modal) QTest::keyClick(modal, Qt::Key_Escape);
    });
    QTest::keyClick(spy, Qt::Key_F1, Qt::ShiftModifier);
    QCoreApplication::processEvents();
    QCOMPARE(modal, static_cast<QWidget*>(nullptr));
    HelpWindow* help = helpWindow(f.w);
    QVERIFY(help);
    QVERIFY(help->isVisible());
    QVERIFY(!help->isModal());
    // The chapter is compared with its anchor, so "card-index.html" alone would fail the history
    // row.
    QCOMPARE(help->CurrentChapter(), chapter);
    QCOMPARE(help->Browser->documentTitle(), title);
    QVERIFY(!spy->keys.contains(Qt::Key_F1)); // (the Shift key itself does reach it)
    if (chapter.contains(QLatin1Char('#'))) {
        // The anchor is further down the page: the browser has scrolled to it.
        QTRY_VERIFY(help->Browser->verticalScrollBar()->value() > 0);
    }

    // The main window keeps its keys while the manual is open beside it.
    f.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.w));
    spy->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), spy);
    // The spy has recorded the Shift press from the first half; without clearing it, the final
    // isEmpty() check would fail.
    spy->keys.clear();
    QWidget* shown = nullptr;
    QTimer::singleShot(0, [&] {
        shown = QApplication::activeModalWidget();
        if (shown) QTest::keyClick(shown, Qt::Key_Escape);
    });
    QTest::keyClick(spy, Qt::Key_F1);
    // Plain F1 brings up the other help, and the chapter checked next shows that the open manual
    // did not follow.
    QCOMPARE(shown, static_cast<QWidget*>(forms().Form7));
    QCOMPARE(help->CurrentChapter(), chapter);
    QVERIFY(spy->keys.isEmpty());

    // Contents, then Back and Forward through the two pages seen.
    QVERIFY(!help->ForwardButton->isEnabled());
    // The chapter is the only page seen so far, so Forward starts disabled. Contents adds
    // index.html as the second; Back then leads to the chapter and makes Forward available, which
    // leads to index.html again.
    help->ContentsButton->click();
    QCOMPARE(help->CurrentChapter(), QStringLiteral("index.html"));
    QVERIFY(help->BackButton->isEnabled());
    help->BackButton->click();
    QCOMPARE(help->CurrentChapter(), chapter);
    QVERIFY(help->ForwardButton->isEnabled());
    help->ForwardButton->click();
    QCOMPARE(help->CurrentChapter(), QStringLiteral("index.html"));
}

// A program folder without the manual (a broken install): the window says which file it looked
// for instead of staying blank.
void TestFrame::missingManualIsSaid() {
    QTemporaryDir empty;
    HelpWindow::SetManualFolder(empty.path());
    WindowFixture f;
    shell(f.w)->Select(Page::Stats);
    action(f.w, "N35")->trigger(); // no help.chm either
    // Put back before the checks, because a failing one returns at once and would leave the folder
    // set for the next test. The page has been loaded by then.
    HelpWindow::SetManualFolder(QString());
    HelpWindow* help = helpWindow(f.w);
    QVERIFY(help && help->isVisible());
    const QString shown = help->Browser->toPlainText();
    QVERIFY2(shown.contains(QStringLiteral("not found")), qPrintable(shown));
    // The full path is expected: the folder set above joined with the chapter of the selected
    // page, so Stats gives statistics.html.
    QVERIFY2(shown.contains(QDir(empty.path()).filePath(QStringLiteral("statistics.html"))),
             qPrintable(shown));
}

void TestFrame::certificateOpensHelpFromWorkDir_data() {
    QTest::addColumn<bool>("document"); // help.chm is in the working folder
    QTest::newRow("help.chm there") << true;
    QTest::newRow("help.chm missing") << false;
}

// The certificate document opens in the system's viewer from the working folder; without it,
// the manual opens at the current page's chapter. Neither says anything.
void TestFrame::certificateOpensHelpFromWorkDir() {
    QFETCH(bool, document);
    SourceManual manual;
    WindowFixture f;
    if (document) {
        // The file object lives only in this block, so the file is written out and closed before
        // the command looks for it.
        QFile chm(f.file(QStringLiteral("help.chm")));
        QVERIFY(chm.open(QIODevice::WriteOnly));
        chm.write("ITSF");
    }
    shell(f.w)->Select(Page::Routes);
    UrlRecorder rec;
    // The handler takes over file URLs, so no real viewer starts and the request can be examined.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &rec, "open");
    // The current folder is moved away on purpose: the command must find help.chm all the same
    // and, as checked below, bring the current folder back to the working one.
    QDir::setCurrent(QDir::tempPath());
    action(f.w, "N35")->trigger();
    // Removed before the first check: rec is a local object, and a failing check would return with
    // the handler still pointing at it.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    // Canonical paths resolve symbolic links, so two spellings of the same temporary folder
    // compare equal.
    QCOMPARE(QFileInfo(QDir::currentPath()).canonicalFilePath(),
             QFileInfo(f.dir.path()).canonicalFilePath());
    QVERIFY(f.messageTexts().isEmpty());
    HelpWindow* help = helpWindow(f.w);
    if (document) {
        QCOMPARE(rec.urls.size(), 1);
        QCOMPARE(QFileInfo(rec.urls.first().toLocalFile()).absoluteFilePath(),
                 QFileInfo(f.file(QStringLiteral("help.chm"))).absoluteFilePath());
        // The manual may be missing altogether or exist hidden; both mean that it was not shown
        // beside the document.
        QVERIFY(!help || !help->isVisible());
    } else {
        QVERIFY(rec.urls.isEmpty());
        QVERIFY(help);
        QVERIFY(help->isVisible());
        QCOMPARE(help->CurrentChapter(), QStringLiteral("routes.html"));
    }
}

// Supplies main() with an application object and runs TestFrame. The moc file is included after it
// because classes with Q_OBJECT are defined in this source file, not in a header.
QTEST_MAIN(TestFrame)
#include "tst_frame.moc"
