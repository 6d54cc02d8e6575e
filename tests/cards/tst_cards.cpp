// The card index, the card dialogs and the history page, driven through the real main window
// on a database of our own: data.vlm, or a server database as tst_cards_server.
#include "base/korvexerror.h"
#include "base/settingsstore.h"
#include "cards/cardgrid.h"
#include "cards/dbcontrols.h"
#include "cards/deletecard.h"
#include "cards/editcard.h"
#include "cards/newcard.h"
#include "cards/searchcard.h"
#include "db/connection.h"
#include "db/dataset.h"
#include "db/statements.h"
#include "device/portmap.h"
#include "shell/forms.h"
#include "shell/prompts.h"
#include "shell/splash.h"
#include "support/fixtures.h"
#include "support/modal.h"
#include "support/serverdb.h"
#include "support/windowfixture.h"
#include "support/windowparts.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>

namespace {

// Builds one INSERT without a key, which the database then assigns. Quotes in the surname are
// doubled, so O'Brien goes in as O''Brien. A surname must not hold a percent sign followed by a
// digit, because the later arg() calls would take it for a place marker; 10%Kovalenko is fine.
QString cardRow(int number, const QString& surname, const QDate& created, bool male = true,
                int year = 1970) {
    return QStringLiteral("INSERT INTO Card_Index (Number, Famili, Name, Otches, God, Date, Pol) "
                          "VALUES (%1, '%2', 'Ivan', 'Petrovich', %3, %4, %5)")
        .arg(number)
        .arg(QString(surname).replace(QLatin1Char('\''), QLatin1String("''")))
        .arg(year)
        .arg(toStoredDate(created))
        .arg(male ? 1 : 0);
}

// A diagnosis of card `card` with its 87 measurement rows.
QStringList diagnosisRows(int card, int number) {
    // The card is linked by its key, not by its Number. The tests pass 1 for the first card
    // inserted into the fresh database and 2 for the second. One call gives 88 statements: the
    // diagnosis itself and its 87 points.
    QStringList s{
        QStringLiteral("INSERT INTO Table_Date_Krv (Nomer_Izm, Ind_Kl, Data_Izmer, Utest) "
                       "VALUES (%1, %2, 45000, 1.5)")
            .arg(number)
            .arg(card)};
    for (int p = 1; p <= 87; ++p)
        s << QStringLiteral("INSERT INTO Tabl_Izmer_Krv (Ind_kl, Ind_izmer, Base_Left, Base_Right, "
                            "Ind_Toch) VALUES (%1, %2, 5, 7, %3)")
                 .arg(card)
                 .arg(number)
                 .arg(p);
    return s;
}

QList<int> numbersInListOrder(CardListModel* cards) {
    QList<int> n;
    for (const QVariant& v : listColumn(cards, CardListModel::Number))
        n << v.toInt();
    return n;
}

using fixtures::withModal;

QStringList surnamesInListOrder(CardListModel* cards) {
    QStringList s;
    for (const QVariant& v : listColumn(cards, CardListModel::Surname))
        s << v.toString();
    return s;
}

// The test binary started as another copy of the program:
//   tst_cards --add-cards <database> <count> <tag>
// It starts the program in a folder of its own on the shared database (a file's path, or a
// server's connection string), says "ready", waits for "go" on its input, then stores <count>
// new cards through the New card window. Exit code 0 when every card was stored without a
// message.
int addCardsAsAnotherProgram(const QString& database, int count, const QString& tag) {
    // The folder is removed when this function returns, which is after DestroyForms has taken down
    // the windows that work in it.
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    // Set before the first SettingsStore is made, so that the store below and the windows use this
    // folder's settings and two copies running at once do not share theirs.
    SettingsStore::setDefaultFile(folder.filePath(QStringLiteral("korvex.ini")));
    {
        // The block ends this store's life before the windows are created.
        SettingsStore store;
        store.WriteFirstStartDefaults();
        store.OpenKey(SettingsStore::MainKey, true);
        // A text that parses as a server address goes under "Server"; anything else is taken for a
        // file path and goes under "Path".
        const bool server = Connection::ServerOf(database).isValid();
        store.WriteString(server ? QStringLiteral("Server") : QStringLiteral("Path"), database);
    }
    // Every port number is pointed at a name that does not exist in the new folder, so start-up
    // opens no real device, whatever is attached to this machine.
    for (int n = 1; n <= 8; ++n)
        portmap::setDevicePath(n, folder.filePath(QStringLiteral("no-port-%1").arg(n)));
    // The splash is modal and holds up the main window's construction until its timer fires, so it
    // is cut to one millisecond.
    TForm9::displayMs = 1;
    // Installed before the windows are made, so that start-up messages are collected in the list;
    // a real message box would wait for a click that nobody gives in this process.
    ScriptedPrompts prompts;
    Prompts::install(&prompts);
    CreateForms();
    prompts.messages.clear(); // no serial port here: not the cards' business
    int failures = 0;
    // endl also flushes. Without the flush the word could stay in the buffer while this process
    // waits for input, and the parent would wait for it until its time runs out.
    std::cout << "ready" << std::endl;
    std::string line;
    // Holds the process here until the parent has seen both copies ready. The content of the line
    // is not looked at, and a closed input ends the wait as well.
    std::getline(std::cin, line);
    TForm2* f = forms().Form2;
    // Stops at the first failure. The surnames run from "<tag>-0" to "<tag>-<count - 1>", which
    // lets the parent count the cards of each copy.
    for (int i = 0; i < count && failures == 0; ++i) {
        f->Edit1->setText(QStringLiteral("%1-%2").arg(tag).arg(i));
        f->Edit4->setText(QStringLiteral("1970"));
        f->RadioButton1->setChecked(true);
        try {
            // The slot is called directly, without opening the window modally, so an exception
            // from storing the card arrives here and not inside an event loop.
            f->Button1Click();
        } catch (const KorvexError& e) {
            std::cerr << "card " << i << ": " << e.message().toStdString() << std::endl;
            ++failures;
        }
        // A message means that the window refused the card or had something to report, so it
        // counts as a failure just as an exception does.
        for (const auto& m : prompts.messages) {
            std::cerr << "card " << i << ": message " << m.text.toStdString() << std::endl;
            ++failures;
        }
        prompts.messages.clear();
    }
    // The windows go before the prompts are taken away, so a message shown while closing still
    // lands in the list. The prompts object itself has to outlive both steps.
    DestroyForms();
    Prompts::install(nullptr);
    return failures == 0 ? 0 : 1;
}

} // namespace

// Each case but twoProgramsNumberCardsApart calls start() for a fresh database and main window,
// works the window through its slots, buttons and keys, and checks both the widgets and the stored
// rows. A case does not clean up after itself: its window and fixture stay until the next start()
// or cleanupTestCase(), so a case that fails half way needs no special handling.
class CardsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> m_f; // the program folder and the database of the case

    // The forms are looked up anew at each call because restart() replaces them. A pointer taken
    // before a restart is dangling afterwards.
    QMainWindow* form() const { return forms().Form1; }
    DataSet* cards() const { return currentCard(forms().Form1); }
    CardListModel* list() const { return cardList(forms().Form1); }
    QList<Prompts::Message>& messages() const { return m_f->prompts.messages; }
    // The database the program works on: data.vlm, or the server's when run on the server.
    const TestDatabase& db() const { return *m_f->db; }
    // Asks the test database object instead of the card list or the current card, so the answer is
    // what has been stored and not an edit still pending in a data set.
    QVariant scalar(const QString& sql) const { return db().value(sql); }

    // A fresh program folder with `sql` run on its database, and the program started there
    // (its window not shown when `shown` is false). `beforeWindows` runs once the database is
    // in place.
    void start(const QStringList& sql = {}, bool shown = true,
               const std::function<void(WindowFixture&)>& beforeWindows = {}) {
        // The order matters: the windows go first, because they work in the old fixture's folder
        // and database, then the old fixture. With the assignment alone the new fixture would be
        // built while the old one still existed, and the old one's destructor would run after the
        // new set-up.
        stop();
        m_f.reset();
        m_f = std::make_unique<WindowFixture>(sql, [&](WindowFixture& f) {
            SettingsStore().WriteFirstStartDefaults(); // a program used before
            if (beforeWindows) beforeWindows(f);
        });
        if (shown) show();
    }
    // Makes the window active as well, since the focus and key checks need an active window.
    void show() {
        form()->show();
        QApplication::setActiveWindow(form());
        // Start-up's own messages (no serial port on this machine) are not the cards'.
        messages().clear();
    }
    // Does nothing when there are no windows, so it can be called at any time. close() comes
    // before DestroyForms() to end the program the way a user does: historySurvivesRestart relies
    // on a text typed on the history page being stored on this path.
    void stop() {
        if (!forms().Form1) return;
        form()->close();
        DestroyForms();
    }
    // Unlike start(), keeps m_f with its folder, settings and database, so a case can check what
    // one run of the program leaves for the next.
    void restart() {
        stop();
        m_f->dir.enter();
        m_f->w = CreateForms();
        show();
    }
    QString setting(const QString& name) const { return m_f->setting(name); }
    // Works for a hidden page too: hiding a tab does not remove the page, so it keeps its index in
    // the tab widget.
    bool tabVisible(QWidget* page) const {
        return tabs(form())->isTabVisible(tabs(form())->indexOf(page));
    }
    // The argument is simply put after "from", so it may bring a condition along: "Tabl_Izmer_Krv
    // where Ind_kl = 2" counts the rows of card 2 only.
    int count(const QString& table) const {
        return scalar(QStringLiteral("select count(*) from ") + table).toInt();
    }
    // Fills the new card window and presses Ok; returns whether the window stayed open.
    bool newCard(const QString& surname, const QString& year, bool male = true) {
        // The first function blocks inside the dialog, and the second one acts while it is open.
        // Whether the window stayed open has to be read in there, because the dialog is closed by
        // the time withModal returns.
        bool stayedOpen = false;
        withModal([this] { invoke(form(), "ToolButton6Click"); },
                  [&](QDialog* d) {
                      auto* f = static_cast<TForm2*>(d);
                      f->Edit1->setText(surname);
                      f->Edit2->setText(QStringLiteral("Anna"));
                      f->Edit4->setText(year);
                      (male ? f->RadioButton1 : f->RadioButton2)->setChecked(true);
                      f->Button1->click();
                      stayedOpen = d->isVisible();
                  });
        return stayedOpen;
    }

private slots:
    // Takes down what the last case left, in the same order as start(): windows first, then the
    // fixture they work in.
    void cleanupTestCase() {
        stop();
        m_f.reset();
    }

    void numbering_data() {
        QTest::addColumn<QList<int>>("existing");
        QTest::addColumn<int>("expected");
        QTest::newRow("first card") << QList<int>{} << 1;
        // The next number is the highest one plus one: 7 + 1 = 8, neither the free 3 nor the card
        // count plus one, 4.
        QTest::newRow("gaps are not filled") << QList<int>{1, 7, 2} << 8;
    }
    void numbering() {
        QFETCH(QList<int>, existing);
        QFETCH(int, expected);
        // The card number also serves as the day in January 2020, so the existing numbers in the
        // data rows must stay between 1 and 31.
        QStringList sql;
        for (int n : existing)
            sql << cardRow(n, QStringLiteral("Old%1").arg(n), QDate(2020, 1, n));
        start(sql);
        // Picks an order other than newest first, so that the checks after storing can tell the
        // order shown from the order remembered.
        invoke(form(), "ToolButton18Click"); // alphabetical, remembered

        QVERIFY(!newCard(QStringLiteral("Zorina"), QStringLiteral("1985"), false));
        QVERIFY(messages().isEmpty());
        const QString where = QStringLiteral(" from Card_Index where Famili = 'Zorina'");
        QCOMPARE(scalar(QStringLiteral("select Number") + where).toInt(), expected);
        QCOMPARE(scalar(QStringLiteral("select God") + where).toInt(), 1985);
        QCOMPARE(scalar(QStringLiteral("select Pol") + where).toInt(), 0);
        QCOMPARE(scalar(QStringLiteral("select Name") + where).toString(), QStringLiteral("Anna"));
        QCOMPARE(scalar(QStringLiteral("select Date") + where).toDouble(),
                 toStoredDate(QDate::currentDate()));
        // Newest first afterwards, the new card current; the remembered order is unchanged.
        QCOMPARE(list()->statement(), statements::CardsByDate());
        QCOMPARE(cards()->asString(QStringLiteral("Famili")), QStringLiteral("Zorina"));
        QCOMPARE(::cards(form())->Sort_Key, QStringLiteral("Famili"));
        // The new card is the current one, so the page that depends on a card must be on offer,
        // also in the row that started with an empty card index.
        QVERIFY(tabVisible(sheet(form(), 2)));
        // The window was emptied on closing.
        QVERIFY(forms().Form2->Edit1->text().isEmpty());
        QVERIFY(forms().Form2->Edit4->text().isEmpty());
    }

    // Two copies of the program on one database of a working size, each storing cards as
    // fast as it can: every card gets a number of its own, following on from the numbers
    // already there.
    void twoProgramsNumberCardsApart() {
        constexpr int kExisting = 1000;
        constexpr int kEach = 150;
        QTemporaryDir dir;
        const QString file = fixtures::makeDatabase(
            dir.filePath(QStringLiteral("shared.vlm")),
            {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                            "WHERE i < %1) INSERT INTO Card_Index (Number, Famili, Name, God, "
                            "Date, Pol, Anam) SELECT i, 'Old' || i, 'Ivan', 1970, 40000 + i, 1, "
                            "'Complains of headaches since childhood.' FROM n")
                 .arg(kExisting)});
        const TestDatabase shared(file);
        // The copies get the connection string on a server and the file path otherwise;
        // addCardsAsAnotherProgram tells the two apart by itself.
        const QString database = shared.server() ? shared.connectionString() : file;

        // Declared after the folder and the database, so they are destroyed first. If a check
        // below fails and returns early, the QProcess destructors kill copies still running before
        // the folder is removed.
        QProcess writers[2];
        for (int i = 0; i < 2; ++i) {
            // The copies run this same test binary. With the program name the four arguments make
            // the argc of 5 that main() looks for.
            writers[i].setProgram(QCoreApplication::applicationFilePath());
            writers[i].setArguments({QStringLiteral("--add-cards"), database,
                                     QString::number(kEach), QStringLiteral("Writer%1").arg(i)});
            writers[i].start();
            QVERIFY(writers[i].waitForStarted());
        }
        // Both are started and on the database before either stores a card.
        for (QProcess& w : writers) {
            // Output can arrive in pieces, so one waitForReadyRead is not enough to be sure of a
            // whole line. When a copy dies or stays silent for 60 seconds, its error output
            // becomes the failure text.
            while (!w.canReadLine())
                QVERIFY2(w.waitForReadyRead(60000), w.readAllStandardError().constData());
            QCOMPARE(w.readLine().trimmed(), QByteArray("ready"));
        }
        // Both are told to go before either is waited for (a QProcess writes only while it
        // is being waited on or the event loop runs).
        for (QProcess& w : writers) {
            w.write("go\n");
            QVERIFY(w.waitForBytesWritten(10000));
        }
        for (QProcess& w : writers) {
            // Up to five minutes for each copy, since both compete for one database while storing
            // their cards.
            QVERIFY(w.waitForFinished(300000));
            QVERIFY2(w.exitStatus() == QProcess::NormalExit && w.exitCode() == 0,
                     w.readAllStandardError().constData());
        }

        // 1000 + 2 * 150 = 1300. A count and a distinct count of 1300 together with a lowest
        // number of 1 and a highest of 1300 leave no room for a gap or a number given twice.
        const int total = kExisting + 2 * kEach;
        QCOMPARE(shared.value(QStringLiteral("select count(*) from Card_Index")).toInt(), total);
        QCOMPARE(
            shared.value(QStringLiteral("select count(distinct Number) from Card_Index")).toInt(),
            total);
        QCOMPARE(shared.value(QStringLiteral("select min(Number) from Card_Index")).toInt(), 1);
        QCOMPARE(shared.value(QStringLiteral("select max(Number) from Card_Index")).toInt(), total);
        // Each copy must find all 150 of its own cards, so a card lost by one cannot be made up
        // for by the other. In the pattern only %1 is replaced by arg(); the last percent sign
        // stays as the SQL wildcard.
        for (int i = 0; i < 2; ++i)
            QCOMPARE(shared
                         .value(QStringLiteral("select count(*) from Card_Index where Famili "
                                               "like 'Writer%1-%'")
                                    .arg(i))
                         .toInt(),
                     kEach);
    }

    // Surnames sort as a person reads them: case ignored, in the order of the locale's
    // alphabet, Ё with Е. Which script comes first is the locale's business; each script's
    // names stay together.
    void alphabeticalOrderFollowsTheAlphabet_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("Russian") << QLocale(QLocale::Russian, QLocale::Russia);
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("C locale") << QLocale::c();
    }
    void alphabeticalOrderFollowsTheAlphabet() {
        QFETCH(QLocale, locale);
        // A default-constructed QLocale is a copy of the current default, so it must be taken
        // before setDefault. The guard puts it back even when a failed check returns early;
        // otherwise the later cases would run in this row's locale.
        const QLocale previous;
        QLocale::setDefault(locale);
        auto restoreLocale = qScopeGuard([&] { QLocale::setDefault(previous); });
        // Chosen so that a plain comparison of character codes gives a wrong order: Petrov would
        // come before ivanov, Ёлкин before Андреев, and Жуков before борисов.
        const QStringList names{QStringLiteral("ivanov"),  QStringLiteral("Petrov"),
                                QStringLiteral("Ёлкин"),   QStringLiteral("Андреев"),
                                QStringLiteral("борисов"), QStringLiteral("Жуков")};
        const QStringList latin{QStringLiteral("ivanov"), QStringLiteral("Petrov")};
        const QStringList cyrillic{QStringLiteral("Андреев"), QStringLiteral("борисов"),
                                   QStringLiteral("Ёлкин"), QStringLiteral("Жуков")};
        QStringList sql;
        for (int i = 0; i < names.size(); ++i)
            sql << cardRow(i + 1, names[i], QDate(2020, 1, i + 1));
        start(sql);

        // Splits the list by the script of each name's first letter and compares the two parts
        // separately, since which part comes first differs between locales. Every surname must
        // have at least one letter.
        auto check = [&](const QStringList& order) {
            QCOMPARE(order.size(), names.size());
            QStringList gotLatin, gotCyrillic;
            for (const QString& n : order)
                (n[0].script() == QChar::Script_Latin ? gotLatin : gotCyrillic) << n;
            QCOMPARE(gotLatin, latin);
            QCOMPARE(gotCyrillic, cyrillic);
            // Two Latin names in neighbouring rows show that no Cyrillic name has got in between
            // them.
            const int firstLatin = int(order.indexOf(latin.first()));
            QCOMPARE(order.indexOf(latin.last()), firstLatin + 1); // not split by Cyrillic
        };
        button(form(), "ToolButton18")->click();
        check(surnamesInListOrder(list()));
        // A failed QCOMPARE inside the lambda returns from the lambda only, so the case has to ask
        // for the failure and stop itself.
        if (QTest::currentTestFailed()) return;
        // The remembered order opens the list at the next start in the same way.
        restart();
        QCOMPARE(::cards(form())->Sort_Key, QStringLiteral("Famili"));
        check(surnamesInListOrder(list()));
    }

    // Whatever had the focus when the window last closed, New card opens on the surname.
    void newCardOpensOnSurname() {
        start({cardRow(1, QStringLiteral("Petrov"), QDate(2020, 1, 1))});
        // Round 0 is a first opening, round 1 follows one that was left with the focus in the year
        // box, and round 2 follows one left with the focus on Button2.
        for (int round = 0; round < 3; ++round) {
            QWidget* focus = nullptr;
            QVERIFY(withModal(
                [this] { invoke(form(), "ToolButton6Click"); },
                [&](QDialog* d) {
                    // Taken before the callback moves the focus, so it is the widget the window
                    // itself chose on opening.
                    focus = d->focusWidget();
                    auto* f = static_cast<TForm2*>(d);
                    // The doctor moves on to another box and leaves.
                    (round == 1 ? static_cast<QWidget*>(f->Button2) : f->Edit4)->setFocus();
                }));
            QCOMPARE(focus, forms().Form2->Edit1);
        }
    }

    // The three texts of the history page take the room the window gives them.
    void historyTextsStretchWithTheWindow() {
        start({cardRow(1, QStringLiteral("Petrov"), QDate(2020, 1, 1))});
        QMainWindow* f = form();
        // Leaves a maximized state, in which resize() would not give the window the exact sizes
        // the comparison needs.
        f->setWindowState(Qt::WindowNoState);
        tabs(f)->setCurrentWidget(sheet(f, 4));
        QWidget* memos[3] = {history(f)->DBMemo1, history(f)->DBMemo4, history(f)->DBMemo2};
        // The layouts hand out the new room only when events are processed, so without
        // processEvents the old sizes would be measured.
        auto sizesAt = [&](const QSize& window) {
            f->resize(window);
            QCoreApplication::processEvents();
            QList<QSize> sizes;
            for (QWidget* m : memos)
                sizes << m->size();
            return sizes;
        };
        const QList<QSize> small = sizesAt(QSize(1100, 760));
        const QList<QSize> large = sizesAt(QSize(1700, 1150));
        // The window grows by 600 pixels in width and 390 in height. At least 500 of the width
        // must reach every text, because they stand one above the other; the height is shared by
        // three, so more than 80 for each is asked.
        for (int i = 0; i < 3; ++i) {
            QVERIFY2(
                large[i].width() >= small[i].width() + 500,
                qPrintable(QStringLiteral("%1 -> %2").arg(small[i].width()).arg(large[i].width())));
            QVERIFY2(large[i].height() > small[i].height() + 80,
                     qPrintable(
                         QStringLiteral("%1 -> %2").arg(small[i].height()).arg(large[i].height())));
        }
        // The recommendation stays the tallest, the first two alike.
        QVERIFY(qAbs(large[0].height() - large[1].height()) <= 2); // rounding of the shares
        QVERIFY(large[2].height() > large[1].height());
        // The patient panel keeps its width beside the texts, and the texts reach it.
        auto* panel = sheet(f, 4)->findChild<QWidget*>(QStringLiteral("PatientPanel"));
        QVERIFY(panel);
        QCOMPARE(panel->width(), 337);
        // The text and the panel need not have the same parent, so both edges are turned into
        // coordinates of the page before they are compared.
        const int memoRight =
            history(f)->DBMemo1->mapTo(sheet(f, 4), QPoint(history(f)->DBMemo1->width(), 0)).x();
        const int panelLeft = panel->mapTo(sheet(f, 4), QPoint(0, 0)).x();
        QVERIFY2(panelLeft - memoRight < 20, qPrintable(QString::number(panelLeft - memoRight)));
    }

    // yearAfter is what the year box holds after Ok was refused: a bad year is cleared, while a
    // missing surname leaves the year 1950 in place. Rows with an empty message are accepted and
    // end before yearAfter is compared.
    void newCardChecks_data() {
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("message"); // "" = accepted
        QTest::addColumn<QString>("yearAfter");
        QTest::newRow("1899") << "Ivanov"
                              << "1899"
                              << "Year value must be over 1900"
                              << "";
        // With its minus sign the text still reads as a number, so it gets the range message; 19a0
        // below is no number and gets the other one.
        QTest::newRow("negative") << "Ivanov"
                                  << "-999"
                                  << "Year value must be over 1900"
                                  << "";
        QTest::newRow("letter in year") << "Ivanov"
                                        << "19a0"
                                        << "Date entered incorrectly"
                                        << "";
        QTest::newRow("no year") << "Ivanov"
                                 << ""
                                 << "Date entered incorrectly"
                                 << "";
        QTest::newRow("no surname") << ""
                                    << "1950"
                                    << "Enter patient's surname"
                                    << "1950";
        // The limit itself is allowed: 1899 is refused and 1900 is stored.
        QTest::newRow("1900 accepted") << "Ivanov"
                                       << "1900"
                                       << ""
                                       << "";
        // Only an empty surname is refused. Three blanks are not trimmed to nothing first, so they
        // pass as a surname.
        QTest::newRow("blank surname accepted") << "   "
                                                << "1950"
                                                << ""
                                                << "";
    }
    void newCardChecks() {
        QFETCH(QString, surname);
        QFETCH(QString, year);
        QFETCH(QString, message);
        QFETCH(QString, yearAfter);
        // One card is there beforehand, so the count tells the outcomes apart: 2 when the new card
        // was stored, 1 when it was refused.
        start({cardRow(3, QStringLiteral("Petrov"), QDate(2021, 2, 2))});
        QString yearLeft;
        bool stayedOpen = false;
        withModal([this] { invoke(form(), "ToolButton6Click"); },
                  [&](QDialog* d) {
                      auto* f = static_cast<TForm2*>(d);
                      f->Edit1->setText(surname);
                      f->Edit4->setText(year);
                      f->Button1->click();
                      // Both values are read while the window is open, since closing it empties
                      // its boxes.
                      stayedOpen = d->isVisible();
                      yearLeft = f->Edit4->text();
                  });
        if (message.isEmpty()) {
            QVERIFY(!stayedOpen);
            QVERIFY(messages().isEmpty());
            QCOMPARE(count(QStringLiteral("Card_Index")), 2);
            return;
        }
        QVERIFY(stayedOpen);
        // Exactly one message: a refused year must not lead to a second complaint about another
        // box.
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages()[0].text, message);
        QCOMPARE(messages()[0].caption, QStringLiteral("Attention"));
        QCOMPARE(messages()[0].kind, Prompts::Kind::Error);
        QCOMPARE(yearLeft, yearAfter);
        QCOMPARE(count(QStringLiteral("Card_Index")), 1);
        // The list stays in card number order after a failed check.
        QCOMPARE(list()->statement(), statements::CardsByNumber());
    }

    // Two rows show how the Edit card window words things: a single blank as year gets the range
    // message, not the one for a text that is no number, and a letter in the year gives a message
    // of kind Plain where the New card window gives Error.
    void editCardChecks_data() {
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("message");
        // The kind travels through the table as an int, so the enum needs no metatype declaration.
        QTest::addColumn<int>("kind");
        QTest::newRow("1899") << "Sidorov"
                              << "1899"
                              << "Year value must be over 1900" << int(Prompts::Kind::Error);
        QTest::newRow("one blank") << "Sidorov"
                                   << " "
                                   << "Year value must be over 1900" << int(Prompts::Kind::Error);
        QTest::newRow("letter") << "Sidorov"
                                << "19x0"
                                << "Date entered incorrectly" << int(Prompts::Kind::Plain);
        QTest::newRow("no surname") << ""
                                    << "1950"
                                    << "Enter patient's surname" << int(Prompts::Kind::Error);
    }
    // A failed check keeps the window open; Cancel afterwards leaves the card as it was,
    // even when the card is stored later on.
    void editCardChecks() {
        QFETCH(QString, surname);
        QFETCH(QString, year);
        QFETCH(QString, message);
        QFETCH(int, kind);
        // Number 4, male, 1960: values that the data rows and the callback all change in the
        // window, so each leftover of the cancelled edit would show in the checks at the end.
        start({cardRow(4, QStringLiteral("Petrov"), QDate(2021, 2, 2), true, 1960)});
        bool stayedOpen = false;
        QString shownNumber;
        // The result of withModal tells whether a dialog appeared at all. It is checked first, so
        // a window that did not open is reported as that and not as a wrong number.
        const bool shown = withModal([this] { invoke(form(), "ToolButton16Click"); },
                                     [&](QDialog* d) {
                                         auto* f = static_cast<TForm5*>(d);
                                         shownNumber = f->Edit5->text();
                                         f->Edit1->setText(surname);
                                         f->Edit2->setText(QStringLiteral("Changed"));
                                         f->RadioButton2->setChecked(true);
                                         f->Edit4->setText(year);
                                         f->Button1->click();
                                         stayedOpen = d->isVisible();
                                         // Cancel comes after the visibility was read. It also
                                         // ends the modal loop, which the refused Ok leaves
                                         // running.
                                         f->Button2->click();
                                     });
        QVERIFY(shown);
        QCOMPARE(shownNumber, QStringLiteral("4"));
        QVERIFY(stayedOpen);
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages()[0].text, message);
        QCOMPARE(int(messages()[0].kind), kind);
        // A later store of the card list writes nothing that Cancel threw away.
        history(form())->TabSheet4Exit();
        // The window was left with "Changed", the female button and a year other than 1960, and
        // none of the three may have reached the table.
        QCOMPARE(scalar(QStringLiteral("select Name from Card_Index")).toString(),
                 QStringLiteral("Ivan"));
        QCOMPARE(scalar(QStringLiteral("select Pol from Card_Index")).toInt(), 1);
        QCOMPARE(scalar(QStringLiteral("select God from Card_Index")).toInt(), 1960);
    }

    // The counterpart of editCardChecks: the same window with valid input closes on Ok and stores
    // the changes.
    void editCardStores() {
        start({cardRow(4, QStringLiteral("Petrov"), QDate(2021, 2, 2), true, 1960)});
        withModal([this] { invoke(form(), "ToolButton16Click"); },
                  [&](QDialog* d) {
                      auto* f = static_cast<TForm5*>(d);
                      f->Edit1->setText(QStringLiteral("Petrova"));
                      f->Edit4->setText(QStringLiteral("1961"));
                      f->Edit8->setText(QStringLiteral("Teacher"));
                      f->RadioButton2->setChecked(true);
                      f->Button1->click();
                  });
        QVERIFY(!forms().Form5->isVisible());
        // Joins four columns into one text, so a single comparison covers them. The final 0 is
        // Pol, the value for the female button.
        QCOMPARE(scalar(QStringLiteral("select Famili || God || Prof || Pol from "
                                       "Card_Index"))
                     .toString(),
                 QStringLiteral("Petrova1961Teacher0"));
    }

    // Enter and Down go to the next control and Up to the one before: from Edit1 Enter leads to
    // Edit2, Down to Edit3 and Up back to Edit2. Enter on Button1 also just moves on, to Button2,
    // and Esc closes the window.
    void dialogKeys() {
        start();
        // The results are collected in the callback and compared after the dialog has closed,
        // because a failed QCOMPARE in the callback would only return from the callback.
        QWidget* focusAfterEnter = nullptr;
        QWidget* focusAfterDown = nullptr;
        QWidget* focusAfterUp = nullptr;
        QWidget* focusAfterEnterOnOk = nullptr;
        bool closedByEsc = false;
        withModal([this] { invoke(form(), "ToolButton6Click"); },
                  [&](QDialog* d) {
                      auto* f = static_cast<TForm2*>(d);
                      // The dialog has to be the active window before focus changes made by key
                      // strokes can be observed.
                      QApplication::setActiveWindow(d);
                      f->Edit1->setFocus();
                      QTest::keyClick(f->Edit1, Qt::Key_Return);
                      focusAfterEnter = d->focusWidget();
                      QTest::keyClick(d->focusWidget(), Qt::Key_Down);
                      focusAfterDown = d->focusWidget();
                      QTest::keyClick(d->focusWidget(), Qt::Key_Up);
                      focusAfterUp = d->focusWidget();
                      f->Button1->setFocus();
                      QTest::keyClick(f->Button1, Qt::Key_Return); // moves on, does not store
                      focusAfterEnterOnOk = d->focusWidget();
                      f->Edit4->setText(QStringLiteral("1999"));
                      f->Edit4->setFocus();
                      QTest::keyClick(f->Edit4, Qt::Key_Escape);
                      closedByEsc = !d->isVisible();
                  });
        TForm2* f = forms().Form2;
        QCOMPARE(focusAfterEnter, f->Edit2);
        QCOMPARE(focusAfterDown, f->Edit3);
        QCOMPARE(focusAfterUp, f->Edit2);
        QCOMPARE(focusAfterEnterOnOk, f->Button2);
        QVERIFY(closedByEsc);
        // Esc must empty the boxes as well, so the 1999 typed before is not there at the next
        // opening.
        QVERIFY(f->Edit4->text().isEmpty());
        // The database started empty, so zero cards proves that neither Enter on Button1 nor Esc
        // stored anything.
        QCOMPARE(count(QStringLiteral("Card_Index")), 0);
    }

    void sexColumn() {
        start({cardRow(1, QStringLiteral("Petrov"), QDate(2021, 1, 1), true),
               cardRow(2, QStringLiteral("Petrova"), QDate(2022, 1, 1), false)});
        TCardGrid* grid = ::cards(form())->DBGrid4;
        QAbstractItemModel* m = grid->model();
        const int pol = CardListModel::Sex;
        QCOMPARE(m->headerData(pol, Qt::Horizontal).toString(), QStringLiteral("Sex"));
        QVERIFY(grid->columnWidth(pol) >= 40);
        // The extra 10 pixels are the indent at which the cell text is painted, so the longer of
        // the two words still fits beside it.
        QVERIFY(grid->columnWidth(pol) >= grid->fontMetrics().horizontalAdvance("Female") + 10);
        // The list shows its ten columns; the key and the history texts are no column of it.
        QCOMPARE(m->columnCount(), 10);
        QCOMPARE(m->headerData(CardListModel::FirstName, Qt::Horizontal).toString(),
                 QStringLiteral("Firsname"));
        QVERIFY(grid->columnWidth(CardListModel::Number) >= 44);
        // Newest first: Petrova (female) then Petrov (male).
        QCOMPARE(m->index(0, pol).data().toString(), QStringLiteral("Female"));
        QCOMPARE(m->index(1, pol).data().toString(), QStringLiteral("Male"));

        // The text is painted 10 pixels in from the cell's left edge, at its top.
        QImage img(120, 40, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            // The painter lives in a block of its own, because it has to be finished before the
            // image's pixels are read.
            QPainter p(&img);
            QStyleOptionViewItem opt;
            opt.rect = img.rect();
            opt.font = grid->font();
            opt.palette.setColor(QPalette::Text, Qt::black);
            opt.palette.setColor(QPalette::Base, Qt::white);
            // Paints the "Male" cell through the delegate alone, on a white image with black text,
            // so that every dark pixel found afterwards belongs to the text.
            grid->itemDelegateForColumn(pol)->paint(&p, opt, m->index(1, pol));
        }
        // Starts from the far edges, so an image without any dark pixel ends with left = 120 and
        // fails the range check instead of passing by accident.
        int left = img.width(), top = img.height();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 128) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                }
        // The range of 10 to 12 leaves room for the small gap that a font puts before the first
        // letter.
        QVERIFY2(left >= 10 && left <= 12, qPrintable(QString::number(left)));
        QVERIFY2(top <= 6, qPrintable(QString::number(top)));

        // The grid's selection and the current card follow each other.
        grid->selectRow(1);
        // One direction first, from the grid's selection to the list and the current card; then
        // the other, from the list back to the grid.
        QCOMPARE(list()->currentRow(), 1);
        QCOMPARE(cards()->asString(QStringLiteral("Famili")), QStringLiteral("Petrov"));
        list()->setCurrentRow(0);
        QCOMPARE(grid->currentIndex().row(), 0);
        QCOMPARE(cards()->asString(QStringLiteral("Famili")), QStringLiteral("Petrova"));
    }

    void theRestOfTheListWaitsForTheCardTable() {
        // More cards than the first batch: until the card table has been painted, the list
        // holds what the table shows first, however long the program waits.
        const int many = 3 * CardListModel::kBatch;
        // The last argument of start() is false, so the window exists and the list is open, but
        // nothing has been painted yet.
        start({QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                              "WHERE i < %1) INSERT INTO Card_Index (Number, Famili, Name, Date, "
                              "Pol) SELECT i, 'Card' || i, 'Ivan', 45000 + i, 1 FROM n")
                   .arg(many)},
              false);
        // Gives the event loop time to read on. A list that did not wait for the table would have
        // more than its first batch by now.
        QTest::qWait(50);
        QCOMPARE(list()->rowCount(), CardListModel::kBatch);
        QVERIFY(list()->canFetchMore());
        // Shown, the rest follows without anybody scrolling, the first card still current.
        form()->show();
        // Runs the event loop and compares again until the count is right or the time is up, since
        // the rest arrives in later turns.
        QTRY_COMPARE(list()->rowCount(), many);
        // Rows added at the end must not move the current card.
        QCOMPARE(list()->currentRow(), 0);
    }

    // Each row gives the commands to run, the order then shown, the key then remembered and the
    // order after a restart. The last two differ from what is shown when a command sorts the list
    // without remembering it.
    void sortOrders_data() {
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QList<int>>("order");
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<QList<int>>("orderAfterRestart");
        // Cards: 1 Petrov 2020, 2 Abramov 2022, 3 Sidorov 2021.
        const QList<int> byName{2, 1, 3}, byNumber{1, 2, 3}, byDate{2, 3, 1};
        QTest::newRow("alphabetical") << QStringList{"alpha"} << byName << "Famili" << byName;
        QTest::newRow("by date") << QStringList{"alpha", "date"} << byDate << "-date" << byDate;
        QTest::newRow("numerical is not remembered")
            << QStringList{"alpha", "number"} << byNumber << "Famili" << byName;
        // Esc shows number order like the numerical button and leaves "-date", the key of a first
        // start, as it was.
        QTest::newRow("Esc in the grid") << QStringList{"esc"} << byNumber << "-date" << byDate;
        // The reload goes back to the remembered alphabetical order, not to the number order shown
        // just before it.
        QTest::newRow("F9 whole list")
            << QStringList{"alpha", "number", "reload"} << byName << "Famili" << byName;
    }
    void sortOrders() {
        QFETCH(QStringList, commands);
        QFETCH(QList<int>, order);
        QFETCH(QString, remembered);
        QFETCH(QList<int>, orderAfterRestart);
        start({cardRow(1, QStringLiteral("Petrov"), QDate(2020, 1, 1)),
               cardRow(2, QStringLiteral("Abramov"), QDate(2022, 5, 5)),
               cardRow(3, QStringLiteral("Sidorov"), QDate(2021, 3, 3))});
        QCOMPARE(numbersInListOrder(list()), (QList<int>{2, 3, 1})); // first start: by date
        for (const QString& c : commands) {
            if (c == QLatin1String("alpha"))
                button(form(), "ToolButton18")->click();
            else if (c == QLatin1String("number"))
                button(form(), "ToolButton19")->click();
            else if (c == QLatin1String("date"))
                button(form(), "ToolButton20")->click();
            else if (c == QLatin1String("reload"))
                invoke(form(), "ReloadCardList");
            else if (c == QLatin1String("esc"))
                QTest::keyClick(::cards(form())->DBGrid4, Qt::Key_Escape);
        }
        QCOMPARE(numbersInListOrder(list()), order);
        QCOMPARE(::cards(form())->Sort_Key, remembered);
        // Looks at the grid's own model as well, so the new order is known to have reached the
        // view and not only the list behind it.
        QCOMPARE(::cards(form())->DBGrid4->model()->index(0, CardListModel::Number).data().toInt(),
                 order.first());
        // The setting is read after the program has closed and started again, so a key kept only
        // in memory would not pass.
        restart();
        QCOMPARE(setting(QStringLiteral("SortMet")), remembered);
        QCOMPARE(numbersInListOrder(list()), orderAfterRestart);
    }

    // A search goes through the list in its present order, newest first, and takes the first
    // surname that begins with the text as typed, capital letters included. An empty "found" means
    // that nothing matches and the current card stays.
    void search_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("found"); // "" = the current card stays
        // Ivanova, stored in May, stands before Ivanov from March, so it is met first.
        QTest::newRow("two letters, first in order") << "Iv"
                                                     << "Ivanova";
        // An exact match has no precedence: Ivanova also begins with "Ivanov" and stands earlier
        // in the list.
        QTest::newRow("prefix before exact match") << "Ivanov"
                                                   << "Ivanova";
        // In lower case both Ivanov and Ivanova are passed over, and the search goes on to ivashov
        // in the last row.
        QTest::newRow("case as typed") << "iv"
                                       << "ivashov";
        QTest::newRow("quote") << "O'B"
                               << "O'Brien";
        QTest::newRow("percent is a letter") << "10%"
                                             << "10%Kovalenko";
        QTest::newRow("percent alone") << "%"
                                       << "";
        // The text is compared as a surname and not run as part of a statement, so it finds
        // nothing, and the check on the count sees all six cards still there.
        QTest::newRow("statement text") << "x' OR '1'='1"
                                        << "";
        QTest::newRow("very long") << QString(5000, QLatin1Char('I')) << "";
        QTest::newRow("no such surname") << "Zz"
                                         << "";
    }
    void search() {
        QFETCH(QString, text);
        QFETCH(QString, found);
        // Newest first: Sidorov, Ivanova, O'Brien, Ivanov, 10%Kovalenko, ivashov.
        start({cardRow(1, QStringLiteral("ivashov"), QDate(2020, 1, 1)),
               cardRow(2, QStringLiteral("10%Kovalenko"), QDate(2020, 2, 1)),
               cardRow(3, QStringLiteral("Ivanov"), QDate(2020, 3, 1)),
               cardRow(4, QStringLiteral("O'Brien"), QDate(2020, 4, 1)),
               cardRow(5, QStringLiteral("Ivanova"), QDate(2020, 5, 1)),
               cardRow(6, QStringLiteral("Sidorov"), QDate(2020, 6, 1))});
        // The starting point matters: the newest card is current, so the rows that find nothing
        // expect Sidorov again.
        QCOMPARE(cards()->asString(QStringLiteral("Famili")), QStringLiteral("Sidorov"));
        const bool shown = withModal([this] { invoke(form(), "ToolButton21Click"); },
                                     [&](QDialog* d) {
                                         auto* f = static_cast<TForm4*>(d);
                                         f->Edit1->setText(text);
                                         // Enter in the text box runs the search and closes the
                                         // window, so the callback needs no button.
                                         QTest::keyClick(f->Edit1, Qt::Key_Return);
                                     });
        QVERIFY(shown);
        QVERIFY(!forms().Form4->isVisible());
        QCOMPARE(cards()->asString(QStringLiteral("Famili")),
                 found.isEmpty() ? QStringLiteral("Sidorov") : found);
        // The grid's cursor has to move along with the current card, also when the search found
        // nothing.
        QCOMPARE(::cards(form())->DBGrid4->currentIndex().row(), list()->currentRow());
        QCOMPARE(count(QStringLiteral("Card_Index")), 6);
        // The text waits for the next search.
        QCOMPARE(forms().Form4->Edit1->text(), text);
    }

    void gridKeys() {
        start({cardRow(1, QStringLiteral("Petrov"), QDate(2020, 1, 1)),
               cardRow(2, QStringLiteral("Abramov"), QDate(2022, 5, 5))});
        // The keys belong to the card grid, so its page is brought to the front first.
        tabs(form())->setCurrentWidget(sheet(form(), 1));
        QString caption;
        QWidget* focus = nullptr;
        QVERIFY(withModal([this] { QTest::keyClick(::cards(form())->DBGrid4, Qt::Key_Delete); },
                          [&](QDialog* d) {
                              caption = d->windowTitle();
                              focus = d->focusWidget();
                          }));
        QCOMPARE(caption, QStringLiteral("Delete"));
        // The delete window opens with the focus on Button2 and not on Button1, the button that
        // deletes.
        QCOMPARE(focus, forms().Form3->Button2);
        QCOMPARE(forms().Form3->Edit1->text(), QStringLiteral("Abramov"));
        // The callback pressed nothing, so opening and closing the window must leave both cards in
        // place.
        QCOMPARE(count(QStringLiteral("Card_Index")), 2);

        int searches = 0;
        QVERIFY(withModal([this] { QTest::keyClick(::cards(form())->DBGrid4, Qt::Key_F3); },
                          [&](QDialog* d) { searches += d == forms().Form4; }));
        QCOMPARE(searches, 1);
    }

    // Ten diagnoses are the limit for a card: with nine a new one can still be started, with ten
    // the button must be off.
    void openDiagnosisPage_data() {
        QTest::addColumn<int>("diagnoses");
        QTest::addColumn<bool>("newDiagnosis");
        QTest::newRow("9 diagnoses") << 9 << true;
        QTest::newRow("10 diagnoses") << 10 << false;
    }
    void openDiagnosisPage() {
        QFETCH(int, diagnoses);
        QFETCH(bool, newDiagnosis);
        QStringList sql{cardRow(1, QStringLiteral("Petrov"), QDate(2020, 1, 1))};
        for (int i = 1; i <= diagnoses; ++i)
            sql << QStringLiteral("INSERT INTO Table_Date_Krv (Nomer_Izm, Ind_Kl) VALUES (%1, 1)")
                       .arg(i);
        start(sql);
        // The diagnosis page's tool bar button, standing in until that page is built.
        auto* newButton = form()->findChild<QWidget*>(QStringLiteral("ToolButton22"));
        if (!newButton) {
            newButton = new QToolButton(toolBar(form(), 3));
            newButton->setObjectName(QStringLiteral("ToolButton22"));
        }
        // Set to the opposite of the expected state, so the check at the end passes only if
        // entering the page really sets the button.
        newButton->setEnabled(!newDiagnosis);
        // A value left over from an earlier measurement, which opening the page has to bring back
        // to 0.
        runState(form()).UtestWhole = 3;
        QTest::keyClick(::cards(form())->DBGrid4, Qt::Key_Return);
        QCOMPARE(tabs(form())->currentWidget(), sheet(form(), 2));
        QCOMPARE(runState(form()).UtestWhole, 0);
        QCOMPARE(newButton->isEnabled(), newDiagnosis);
    }

    // Two cards are deleted one after the other: the first deletion must touch only its own rows,
    // the second leaves no card, and the window must then switch off what needs one.
    void pageEntryAndLastCardDeleted() {
        QStringList sql{cardRow(1, QStringLiteral("Petrov"), QDate(2020, 1, 1)),
                        cardRow(2, QStringLiteral("Abramov"), QDate(2022, 5, 5))};
        // Card 1 gets one diagnosis and card 2 gets two, which makes 3 * 87 = 261 measurement
        // rows. After card 2 is deleted, 87 must be left.
        sql << diagnosisRows(1, 1) << diagnosisRows(2, 1) << diagnosisRows(2, 2);
        start(sql);
        QMainWindow* f = form();
        // The title names the server's address on a server and the file path otherwise.
        const QString database =
            db().server() ? db().server()->address().display() : files(f)->Db_Path;
        QCOMPARE(f->windowTitle(), QStringLiteral("Velmora PC KORVEX - ") + database);
        QCOMPARE(statusPanels(f)->panelText(0), QStringLiteral("   No connection with the device"));
        QVERIFY(toolBar(f, 2)->isVisible());
        QVERIFY(!toolBar(f, 3)->isVisible());
        QVERIFY(!toolBar(f, 4)->isVisible());

        // Passes on whether the delete window appeared, so every call can be checked for having
        // really asked before it deleted.
        auto deleteCurrent = [f] {
            return withModal([f] { invoke(f, "ToolButton17Click"); },
                             [](QDialog* d) { static_cast<TForm3*>(d)->Button1->click(); });
        };
        // Abramov (card 2, two diagnoses) is current: deleting it leaves card 1 whole.
        QVERIFY(deleteCurrent());
        QCOMPARE(count(QStringLiteral("Card_Index")), 1);
        QCOMPARE(count(QStringLiteral("Table_Date_Krv")), 1);
        QCOMPARE(count(QStringLiteral("Tabl_Izmer_Krv")), 87);
        // The total of 87 alone could also come from deleting the wrong rows, so card 2 is looked
        // up by its key.
        QCOMPARE(count(QStringLiteral("Tabl_Izmer_Krv where Ind_kl = 2")), 0);
        QCOMPARE(cards()->asString(QStringLiteral("Famili")), QStringLiteral("Petrov"));
        for (QWidget* p : {sheet(f, 2), sheet(f, 3), sheet(f, 4)})
            QVERIFY(tabVisible(p));
        QVERIFY(button(f, "ToolButton16")->isEnabled());

        QVERIFY(deleteCurrent());
        QCOMPARE(count(QStringLiteral("Card_Index")), 0);
        QCOMPARE(count(QStringLiteral("Tabl_Izmer_Krv")), 0);
        // Without a card the pages that show one are hidden, while the card index itself stays.
        for (QWidget* p : {sheet(f, 2), sheet(f, 3), sheet(f, 4)})
            QVERIFY(!tabVisible(p));
        for (QWidget* w : {static_cast<QWidget*>(button(f, "ToolButton16")),
                           static_cast<QWidget*>(button(f, "ToolButton17"))})
            QVERIFY(!w->isEnabled());
        QVERIFY(!action(f, "N12")->isEnabled());
        QVERIFY(!action(f, "N13")->isEnabled());
        // New card has to stay available, since it is the way out of an empty card index.
        QVERIFY(button(f, "ToolButton6")->isEnabled());
        // With no card, Edit, Delete, Enter and double click do nothing.
        QVERIFY(!withModal([f] { invoke(f, "ToolButton16Click"); }, [](QDialog*) {}));
        QVERIFY(!withModal([f] { invoke(f, "ToolButton17Click"); }, [](QDialog*) {}));
        QTest::keyClick(::cards(f)->DBGrid4, Qt::Key_Return);
        QCOMPARE(tabs(f)->currentWidget(), sheet(f, 1));
    }

    // A failure inside the deletion leaves the card, its diagnoses and its measurements.
    void deleteIsAllOrNothing() {
        QStringList sql{cardRow(1, QStringLiteral("Petrov"), QDate(2020, 1, 1))};
        sql << diagnosisRows(1, 1);
        // The trigger is created once the database is in place but before the windows are made, so
        // the program starts with it already there.
        start(sql, true, [](WindowFixture& f) {
            // The first list is for SQLite and the second for PostgreSQL, where a trigger needs a
            // function of its own. Only the deletion of the card's own row is refused, so anything
            // already removed from the other two tables has to come back through the rollback.
            f.db->exec({QStringLiteral("CREATE TRIGGER keep_cards BEFORE DELETE ON Card_Index "
                                       "BEGIN SELECT RAISE(ABORT, 'card is locked'); END")},
                       {QStringLiteral("CREATE FUNCTION keep_cards() RETURNS trigger LANGUAGE "
                                       "plpgsql AS $$BEGIN RAISE EXCEPTION 'card is locked'; "
                                       "END$$"),
                        QStringLiteral("CREATE TRIGGER keep_cards BEFORE DELETE ON Card_Index "
                                       "FOR EACH ROW EXECUTE FUNCTION keep_cards()")});
        });
        // Calls the deletion directly and not through the delete window, so the exception reaches
        // this check without having to pass through a modal event loop.
        QVERIFY_THROWS_EXCEPTION(KorvexError, ::cards(form())->DeleteCurrentCard());
        QCOMPARE(count(QStringLiteral("Card_Index")), 1);
        QCOMPARE(count(QStringLiteral("Table_Date_Krv")), 1);
        QCOMPARE(count(QStringLiteral("Tabl_Izmer_Krv")), 87);
        QCOMPARE(list()->cardCount(), 1);
        QCOMPARE(cards()->asString(QStringLiteral("Famili")), QStringLiteral("Petrov"));
        // A transaction left open after the failure would take in every later write of the
        // program, and those could then be lost together.
        QVERIFY(!files(form())->ADOConnection1->InTransaction());
    }

    // A typed text can be stored at two moments: when the page is left for another one, and when
    // the program closes with the page still showing.
    void historySurvivesRestart_data() {
        QTest::addColumn<bool>("leavePage");
        QTest::newRow("page left for the card index") << true;
        QTest::newRow("program closed on the page") << false;
    }
    void historySurvivesRestart() {
        QFETCH(bool, leavePage);
        start({cardRow(1, QStringLiteral("Petrov"), QDate(2020, 1, 1)),
               cardRow(2, QStringLiteral("Abramov"), QDate(2022, 5, 5))});
        // Valid until restart() only; the checks after it call form() again for the new window.
        QMainWindow* f = form();
        ::cards(f)->DBGrid4->selectRow(1); // Petrov
        tabs(f)->setCurrentWidget(sheet(f, 4));
        QCOMPARE(f->windowTitle(), QStringLiteral("Velmora PC KORVEX      Petrov Ivan Petrovich"));
        QVERIFY(toolBar(f, 1)->isVisible());
        QVERIFY(!toolBar(f, 2)->isVisible());
        QCOMPARE(history(f)->DBText1->text(), QStringLiteral("Petrov"));
        history(f)->DBMemo4->setFocus();
        // Typed with key strokes and not set as a text, so the edit takes the same path as a
        // user's. The focus stays in the box, and nothing here stores the text explicitly.
        QTest::keyClicks(history(f)->DBMemo4, QStringLiteral("Healthy"));
        if (leavePage) {
            tabs(f)->setCurrentWidget(sheet(f, 1));
            QCOMPARE(
                scalar(QStringLiteral("select Zakl from Card_Index where Number = 1")).toString(),
                QStringLiteral("Healthy"));
        }
        restart();
        QCOMPARE(scalar(QStringLiteral("select Zakl from Card_Index where Number = 1")).toString(),
                 QStringLiteral("Healthy"));
        // The other card must have no text at all, which shows that the edit went to the card
        // current on the page and not to the first row of the list.
        QVERIFY(scalar(QStringLiteral("select Zakl from Card_Index where Number = 2")).isNull());
        ::cards(form())->DBGrid4->selectRow(1);
        tabs(form())->setCurrentWidget(sheet(form(), 4));
        QCOMPARE(history(form())->DBMemo4->toPlainText(), QStringLiteral("Healthy"));
    }
};

int main(int argc, char** argv) {
    // Made before the mode is chosen, because the copy that adds cards creates real windows too.
    QApplication app(argc, argv);
    // Program name, switch, database, count and tag make five. Any other command line goes to the
    // test runner.
    if (argc == 5 && qstrcmp(argv[1], "--add-cards") == 0)
        return addCardsAsAnotherProgram(QString::fromLocal8Bit(argv[2]), atoi(argv[3]),
                                        QString::fromLocal8Bit(argv[4]));
    // Point sizes turn into pixels at 96 dpi whatever the screen, which keeps the width checks
    // comparable between machines.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    // Declared after app, so the fixture inside it is destroyed while the QApplication still
    // exists.
    CardsTest tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_cards.moc"
