// Values out of range in a database file (written by another tool or an older version): the
// file opens, the user is told once where they are, they show blank and stay in the file as
// they were. Damaged pages are still refused.
#include "base/korvexerror.h"
#include "cards/editcard.h"
#include "db/connection.h"
#include "db/databasefiles.h"
#include "db/dataset.h"
#include "db/integritycheck.h"
#include "support/windowfixture.h"

#include "support/fixtures.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QUuid>

namespace {
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One value read straight from a file, with its type as the engine keeps it.
QString stored(const QString& path, const QString& sql) {
    return fixtures::queryValue(path, sql).toString();
}

// The statements a tool that ignores the constraints could have run.
const QString kIgnoreChecks = QStringLiteral("PRAGMA ignore_check_constraints=1");
// A surname of 1 MB ("0" a million times).
const QString kHugeText = QStringLiteral("hex(zeroblob(524288))");

// Cards, a diagnosis, points and scores, with values out of range in every table the program
// reads: a surname of 1 MB, a first name too long and a sex of 7, scores of -1, 10^9 and a
// text, route positions of 300, -5 and a text.
QStringList hostileRows() {
    return {kIgnoreChecks,
            QStringLiteral("INSERT INTO Card_Index (\"index\", Number, Famili, Name, Tel, God, "
                           "Date, Pol) VALUES (1, 1, 'Ivanova', 'Anna', '1', 1980, 45000, 0), "
                           "(2, 2, %1, 'Oleg', '2', 1970, 45100, 1), "
                           "(3, 3, 'Sidorov', '%2', '3', 1990, 45200, 7)")
                .arg(kHugeText, QString(31, QLatin1Char('n'))),
            "INSERT INTO Table_Date_Krv (Nomer_Izm, Ind_Kl, Data_Izmer, Utest) VALUES "
            "(1, 1, 45000, 2.5)",
            "INSERT INTO Table_Toch_Krv (\"index\", Nomer_Toch, Name_Toch, Sys_Nomer, Mar1) "
            "VALUES (1, 1, 'A', 0, 300), (2, 2, 'B', 0, -5), (3, 3, 'C', 0, 'abc'), "
            "(4, 4, 'D', 0, 1)",
            "INSERT INTO Tabl_Izmer_Krv (\"Index\", Ind_kl, Ind_izmer, Base_Left, Base_Right, "
            "Ind_Toch) VALUES (1, 1, 1, -1, 5, 1), (2, 1, 1, 1000000000, 6, 2), "
            "(3, 1, 1, 4, 'x', 3), (4, 1, 1, 8, 9, 4)"};
}

// The files the program remembers as checked (their Open skips the full check).
QStringList rememberedFiles() {
    SettingsStore s;
    QStringList out;
    if (s.OpenKey(SettingsStore::MainKey + QStringLiteral("CheckedFiles\\"), false))
        for (int i = 1; i <= 8; ++i) {
            const QString entry = s.ReadString(QStringLiteral("File%1").arg(i));
            if (!entry.isEmpty()) out << QFileInfo(entry.section(QLatin1Char('|'), 2)).fileName();
        }
    return out;
}

QStringList outOfRangeMessages(const ScriptedPrompts& prompts) {
    QStringList out;
    for (const auto& m : prompts.messages)
        if (m.text.contains(QLatin1String("out of range"))) out << m.text;
    return out;
}

const QStringList kHostileLines = {
    "Card_Index, index 2: Famili",         "Card_Index, index 3: Name, Pol",
    "Tabl_Izmer_Krv, Index 1: Base_Left",  "Tabl_Izmer_Krv, Index 2: Base_Left",
    "Tabl_Izmer_Krv, Index 3: Base_Right", "Table_Toch_Krv, index 1: Mar1",
    "Table_Toch_Krv, index 2: Mar1",       "Table_Toch_Krv, index 3: Mar1"};
} // namespace

class TestOutOfRange : public QObject {
    Q_OBJECT
private slots:
    void checkNamesTheRows_data();
    void checkNamesTheRows();
    void damageIsRefusedBehindManyValuesOutOfRange();
    void stoppedCheckKnowsNothing();
    void startOnFileWithValuesOutOfRange_data();
    void startOnFileWithValuesOutOfRange();
    void openFileWithValuesOutOfRange();
    void storingARowNeverWritesTheBlankBack();
};

// One hostile value per file: the check passes the file and names table, row and column.
void TestOutOfRange::checkNamesTheRows_data() {
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("expected"); // "" = nothing out of range
    const QString score = QStringLiteral(
        "INSERT INTO Tabl_Izmer_Krv (\"Index\", Ind_kl, Ind_izmer, Base_Left, Base_Right, "
        "Ind_Toch) VALUES (7, 1, 1, 3, %1, 1)");
    const QString route = QStringLiteral("INSERT INTO Table_Toch_Krv (\"index\", Nomer_Toch, "
                                         "Name_Toch, Mar1) VALUES (5, 1, 'A', %1)");
    QTest::newRow("sound values") << score.arg("51") << "";
    QTest::newRow("score -1") << score.arg("-1") << "Tabl_Izmer_Krv, Index 7: Base_Right";
    QTest::newRow("score 10^9") << score.arg("1000000000") << "Tabl_Izmer_Krv, Index 7: Base_Right";
    QTest::newRow("text in a byte column")
        << score.arg("'many'") << "Tabl_Izmer_Krv, Index 7: Base_Right";
    QTest::newRow("route position 300") << route.arg("300") << "Table_Toch_Krv, index 5: Mar1";
    QTest::newRow("route position -5") << route.arg("-5") << "Table_Toch_Krv, index 5: Mar1";
    QTest::newRow("route position 'abc'") << route.arg("'abc'") << "Table_Toch_Krv, index 5: Mar1";
    QTest::newRow("surname of 1 MB")
        << QStringLiteral("INSERT INTO Card_Index (\"index\", Famili) VALUES (4, %1)")
               .arg(kHugeText)
        << "Card_Index, index 4: Famili";
    QTest::newRow("text as Utest")
        << QStringLiteral("INSERT INTO Table_Date_Krv (\"index\", Nomer_Izm, Ind_Kl, Utest) VALUES "
                          "(9, 1, 1, 'high')")
        << "Table_Date_Krv, index 9: Utest";
    QTest::newRow("sex of 2")
        << QStringLiteral("INSERT INTO Card_Index (\"index\", Famili, Pol) VALUES (6, 'A', 2)")
        << "Card_Index, index 6: Pol";
}

void TestOutOfRange::checkNamesTheRows() {
    QFETCH(QString, insert);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString file =
        fixtures::makeDatabase(dir.filePath("hostile.vlm"), {kIgnoreChecks, insert});
    const QByteArray before = contents(file);
    OutOfRangeValues found;
    try {
        found = Connection::CheckFile(file);
    } catch (const KorvexError& e) {
        QFAIL(qPrintable(e.message()));
    }
    QCOMPARE(found.describe(), expected);
    QCOMPARE(found.rowCount, expected.isEmpty() ? 0 : 1);
    // The check in the background finds the same on its own read-only connection.
    const pagecheck::Result r = pagecheck::CheckPages(file, nullptr, pagecheck::Depth::PagesAndValues);
    QVERIFY2(r.sound() && r.valuesChecked, qPrintable(r.describe()));
    QCOMPARE(r.outOfRange.describe(), expected);
    QCOMPARE(contents(file), before);
}

// Real damage is refused even when more rows out of range than the engine's check lists
// come before it.
void TestOutOfRange::damageIsRefusedBehindManyValuesOutOfRange() {
    QTemporaryDir dir;
    QStringList sql{kIgnoreChecks,
                    "INSERT INTO Table_Date_Krv (Nomer_Izm, Ind_Kl, Data_Izmer, Utest) VALUES "
                    "(1, 1, 45000, 2.5), (2, 1, 45010, 2.6)"};
    for (int i = 1; i <= 30; ++i)
        sql << QStringLiteral("INSERT INTO Tabl_Izmer_Krv (Ind_kl, Ind_izmer, Base_Left, "
                              "Base_Right, Ind_Toch) VALUES (1, 1, -1, 300, %1)")
                   .arg(i);
    const QString file = fixtures::makeDatabase(dir.filePath("damaged.vlm"), sql);
    QCOMPARE(Connection::CheckFile(file).rowCount, 30);

    fixtures::damageTable(file, QStringLiteral("Table_Date_Krv"));
    QString message;
    try {
        Connection::CheckFile(file);
    } catch (const KorvexError& e) {
        message = e.message();
    }
    QVERIFY2(message.contains("malformed") && message.contains(file), qPrintable(message));
    QVERIFY2(!message.contains("CHECK"), qPrintable(message));
}

// A check given up (a write needs the file) reports neither damage nor values: an empty list
// from a scan cut short must not pass for a file whose values are all in range.
void TestOutOfRange::stoppedCheckKnowsNothing() {
    QTemporaryDir dir;
    const QString file = fixtures::makeDatabase(dir.filePath("hostile.vlm"), hostileRows());
    const std::atomic_bool stop{true};
    const pagecheck::Result r =
        pagecheck::CheckPages(file, &stop, pagecheck::Depth::PagesAndValues);
    QVERIFY(r.stopped);
    QVERIFY(!r.sound());
    QVERIFY(!r.valuesChecked);
    QVERIFY(r.damages.isEmpty() && r.error.isEmpty());
}

// The program starts on such a file (not on a new default.vlm) without reading every row:
// the window comes up first, the check in the background then says once where the values
// are. They show blank, nothing is written, and the file is not remembered as checked. A
// file without such values is told nothing and is remembered.
void TestOutOfRange::startOnFileWithValuesOutOfRange_data() {
    QTest::addColumn<bool>("hostile");
    QTest::newRow("values out of range") << true;
    QTest::newRow("every value in range") << false;
}

void TestOutOfRange::startOnFileWithValuesOutOfRange() {
    QFETCH(bool, hostile);
    QStringList atStart;
    QByteArray before;
    WindowFixture f(hostile ? hostileRows() : WindowFixture::threeCards(),
                    [&](WindowFixture& fx) {
                        before = contents(fx.file("data.vlm"));
                        fx.prompts.onMessage = [&](const Prompts::Message& m) { atStart << m.text; };
                    });
    f.prompts.onMessage = nullptr;
    DatabaseFiles* db = files(f.w);

    // (Start-up may also say that no device port was found.)
    QVERIFY2(atStart.filter("damaged").isEmpty() && atStart.filter("cannot be opened").isEmpty() &&
                 atStart.filter("out of range").isEmpty(),
             qPrintable(atStart.join("\n")));
    QCOMPARE(db->PageChecksDone(), 0);
    QCOMPARE(QFileInfo(db->ADOConnection1->filePath()).fileName(), QStringLiteral("data.vlm"));
    QVERIFY(!QFile::exists(f.file("default.vlm")));

    QTRY_COMPARE_WITH_TIMEOUT(db->PageChecksDone(), 1, 30000);
    // Another look (a write paused it, another page asked) finds the file checked: said once.
    db->StartPageCheck();
    QTest::qWait(50);
    QCOMPARE(db->PageChecksDone(), 1);
    const QStringList told = outOfRangeMessages(f.prompts);
    QCOMPARE(told.size(), hostile ? 1 : 0);
    QVERIFY(!db->Damaged());
    db->BackupAtClose();
    QCOMPARE(rememberedFiles().contains("data.vlm"), !hostile);
    if (!hostile) return;
    for (const QString& line : kHostileLines)
        QVERIFY2(told.first().contains(line + "\n"),
                 qPrintable(line + " not in:\n" + told.first()));
    QVERIFY2(told.first().contains(QDir::toNativeSeparators(db->ADOConnection1->filePath())),
             qPrintable(told.first()));

    // The card list shows all three cards; the surname of 1 MB is blank, in the grid too.
    DataSet* cards = currentCard(f.w);
    QCOMPARE(cardList(f.w)->cardCount(), 3);
    QVERIFY(cardList(f.w)->setCurrentKey(2));
    QCOMPARE(cards->asString("Famili"), QString());
    QCOMPARE(cards->asString("Name"), QStringLiteral("Oleg"));
    const auto* grid = f.w->findChild<QTableView*>("DBGrid4");
    QVERIFY(grid);
    QCOMPARE(grid->model()->index(cardList(f.w)->currentRow(), CardListModel::Surname).data().toString(),
             QString());
    QCOMPARE(contents(f.file("data.vlm")), before);
}

void TestOutOfRange::openFileWithValuesOutOfRange() {
    WindowFixture f;
    const QString candidate = fixtures::makeDatabase(f.file("hostile.vlm"), hostileRows());
    const QByteArray before = contents(candidate);
    f.prompts.files << candidate;

    action(f.w, "N4")->trigger();

    // A file not checked before is read whole before the program switches to it: told at
    // once, with the Open.
    QCOMPARE(f.prompts.messages.size(), 1);
    const QString text = f.prompts.messages.first().text;
    for (const QString& line : kHostileLines)
        QVERIFY2(text.contains(line), qPrintable(line + " not in:\n" + text));
    QCOMPARE(files(f.w)->Db_Path, candidate);
    QCOMPARE(f.setting("Path"), candidate);
    QCOMPARE(cardList(f.w)->cardCount(), 3);
    QCOMPARE(contents(candidate), before);
    // Not remembered as checked: the next Open reads it whole and tells again.
    QVERIFY2(!rememberedFiles().contains("hostile.vlm"), qPrintable(rememberedFiles().join(',')));
    f.prompts.files << f.file("data.vlm") << candidate;
    action(f.w, "N4")->trigger();
    action(f.w, "N4")->trigger();
    QTRY_COMPARE(outOfRangeMessages(f.prompts).size(), 2);
    QTest::qWait(50);
    QCOMPARE(outOfRangeMessages(f.prompts).size(), 2);
    QCOMPARE(files(f.w)->Db_Path, candidate);
}

// Storing a row that holds a value out of range (the card dialog writes every field it shows;
// a score is stored beside a bad one) changes what the user changed, and nothing else.
void TestOutOfRange::storingARowNeverWritesTheBlankBack() {
    WindowFixture f(hostileRows());
    const QString file = f.file("data.vlm");
    DataSet* cards = currentCard(f.w);
    QVERIFY(cardList(f.w)->setCurrentKey(3));
    QCOMPARE(cards->asString("Name"), QString());

    TForm5* form = forms().Form5;
    bool closed = false;
    QTimer::singleShot(0, form, [&] {
        QCOMPARE(form->Edit2->text(), QString()); // the first name shows blank
        form->Edit7->setText(QStringLiteral("555"));
        form->Button1->click();
        closed = !form->isVisible();
        if (!closed) form->reject();
    });
    invoke(f.w, "ToolButton16Click");
    QVERIFY(closed);
    QCOMPARE(stored(file, "SELECT Tel FROM Card_Index WHERE \"index\" = 3"), QStringLiteral("555"));
    QCOMPARE(stored(file, "SELECT Name FROM Card_Index WHERE \"index\" = 3"),
             QString(31, QLatin1Char('n')));
    QCOMPARE(stored(file, "SELECT Pol FROM Card_Index WHERE \"index\" = 3"), QStringLiteral("7"));
    QCOMPARE(stored(file, "SELECT length(Famili) FROM Card_Index WHERE \"index\" = 2"),
             QStringLiteral("1048576"));

    // A score stored beside one out of range; the blank one, edited on purpose, is stored.
    DataSet scores(files(f.w)->ADOConnection1, QStringLiteral("scores"));
    scores.setCommandText(QStringLiteral("select * from Tabl_Izmer_Krv ORDER BY Ind_Toch"));
    scores.Open();
    QVERIFY(scores.value("Base_Left").isNull());
    QCOMPARE(scores.value("Base_Right").toInt(), 5);
    scores.Edit();
    scores.setValue("Base_Left", 0); // as shown: leaves the file's value
    scores.setValue("Base_Right", 12);
    scores.Post();
    QCOMPARE(stored(file, "SELECT Base_Left || '/' || Base_Right FROM Tabl_Izmer_Krv "
                          "WHERE \"Index\" = 1"),
             QStringLiteral("-1/12"));
    QVERIFY(scores.value("Base_Left").isNull());
    scores.Next();
    scores.Edit();
    scores.setValue("Base_Left", 9);
    scores.Post();
    QCOMPARE(stored(file, "SELECT Base_Left FROM Tabl_Izmer_Krv WHERE \"Index\" = 2"),
             QStringLiteral("9"));
    QCOMPARE(scores.value("Base_Left").toInt(), 9);
}

QTEST_MAIN(TestOutOfRange)
#include "tst_outofrange.moc"
