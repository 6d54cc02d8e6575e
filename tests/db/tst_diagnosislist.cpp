// The diagnosis list of the main window (ADODataSet2) on a database with several patients'
// diagnoses: what the open of the database reads into it, and how it follows the current card.
// Run as tst_diagnosislist_server, the same on a server database.
#include "cards/dbcontrols.h"
#include "diagnosis/diagnosislistmodel.h"
#include "diagnosis/fieldgrid.h"
#include "support/fixtures.h"
#include "support/serverdb.h"
#include "support/windowfixture.h"
#include "support/windowparts.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

namespace {
// Newest card first in the list: Sidorov (3), Petrov (2), Ivanova (1). Diagnoses stored out of
// their number order, as a deletion and a later diagnosis leave them.
QStringList patientsWithDiagnoses() {
    return WindowFixture::threeCards() +
           QStringList{QStringLiteral(
               "INSERT INTO Table_Date_Krv (Ind_Kl, Nomer_Izm, Data_Izmer, Utest) VALUES "
               "(1, 2, 45010, 2.5), (3, 3, 45230, 3.5), (1, 1, 45005, 1.5), (3, 1, 45210, 3.1), "
               "(3, 2, 45220, 3.2)")};
}

// The rows the list holds, as card/number, and its current row's number.
QStringList held(const DiagnosisListModel* list) {
    QStringList out;
    for (int r = 0; r < list->count(); ++r)
        out << QStringLiteral("%1/%2").arg(list->card()).arg(list->at(r).number);
    return out;
}
int currentNumber(const DiagnosisListModel* list) {
    return list->currentNumber();
}
} // namespace

class TestDiagnosisList : public QObject {
    Q_OBJECT
private slots:
    // The open reads the diagnoses of the card the list makes current, and nobody else's; the
    // pages that read the list again on entry show the same rows.
    void openReadsTheCurrentCardsDiagnoses() {
        WindowFixture f(patientsWithDiagnoses());
        DiagnosisListModel* list = files(f.w)->ADODataSet2;
        QCOMPARE(files(f.w)->CurrentCardIndex(), 3);
        QVERIFY(list->isOpen());
        const QStringList third{"3/1", "3/2", "3/3"};
        QCOMPARE(held(list), third);
        QCOMPARE(currentNumber(list), 1);

        f.w->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.w));
        for (int page : {3, 2}) { // statistics, diagnosis
            tabs(f.w)->setCurrentWidget(sheet(f.w, page));
            QCOMPARE(held(list), third);
        }
    }

    // Another current card, another list: that card's diagnoses in number order, its first one
    // current (none for a card without diagnoses).
    void listFollowsTheCurrentCard_data() {
        QTest::addColumn<QList<int>>("cards"); // made current one after the other
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("two diagnoses") << QList<int>{1} << QStringList{"1/1", "1/2"};
        QTest::newRow("none") << QList<int>{2} << QStringList{};
        QTest::newRow("none, then back") << QList<int>{2, 3} << QStringList{"3/1", "3/2", "3/3"};
    }
    void listFollowsTheCurrentCard() {
        QFETCH(QList<int>, cards);
        QFETCH(QStringList, rows);
        WindowFixture f(patientsWithDiagnoses());
        DiagnosisListModel* list = files(f.w)->ADODataSet2;
        for (int card : cards)
            QVERIFY(cardList(f.w)->setCurrentKey(card));
        QCOMPARE(held(list), rows);
        QCOMPARE(currentNumber(list), rows.isEmpty() ? 0 : 1);
    }

    // The same card read again (a store of the card, a new order of the list) keeps the chosen
    // diagnosis: a report from the menu still prints the one the statistics page left current.
    void sameCardKeepsTheChosenDiagnosis() {
        WindowFixture f(patientsWithDiagnoses());
        DiagnosisListModel* list = files(f.w)->ADODataSet2;
        list->setCurrentRow(list->count() - 1);
        cardList(f.w)->requery();
        QCOMPARE(files(f.w)->CurrentCardIndex(), 3);
        QCOMPARE(currentNumber(list), 3);
        QCOMPARE(held(list), (QStringList{"3/1", "3/2", "3/3"}));
    }

    // A file opened in place of the current one brings its own current card's diagnoses.
    void openedFileBringsItsCurrentCardsDiagnoses() {
        if (OnServerBackend()) QSKIP("opens another .vlm file in place of the current one");
        WindowFixture f(patientsWithDiagnoses());
        const QString other = fixtures::makeDatabase(
            f.file(QStringLiteral("other.vlm")),
            {QStringLiteral("INSERT INTO Card_Index (\"index\", Number, Famili, Date) VALUES "
                            "(7, 9, 'Orlov', 45000), (8, 10, 'Popov', 44000)"),
             QStringLiteral("INSERT INTO Table_Date_Krv (Ind_Kl, Nomer_Izm, Data_Izmer) VALUES "
                            "(8, 1, 44001), (7, 4, 45001), (3, 1, 45002)")});
        files(f.w)->SwitchDatabase(other);
        QCOMPARE(files(f.w)->CurrentCardIndex(), 7);
        QCOMPARE(held(files(f.w)->ADODataSet2), QStringList{"7/4"});
    }
};

// The notes of a diagnosis, typed into the notes box of the diagnosis page.
class TestDiagnosisNotes : public QObject {
    Q_OBJECT
    static QString storedNotes(WindowFixture& f, int number) {
        return f.db
            ->value(QStringLiteral("SELECT Memo FROM Table_Date_Krv WHERE Ind_Kl = 3 AND "
                                   "Nomer_Izm = %1")
                        .arg(number))
            .toString();
    }
    static void type(WindowFixture& f, const QString& text) {
        TDBMemo* notes = diagnosis(f.w)->DiagPage->DBMemo3;
        notes->setFocus();
        QTest::keyClicks(notes, text);
    }
    static void choose(WindowFixture& f, int row) {
        TFieldGrid* grid = diagnosis(f.w)->DiagPage->DBGrid1;
        grid->setCurrentIndex(grid->model()->index(row, DiagnosisListModel::Number));
    }

private slots:
    // What is typed is the current diagnosis's until another one is chosen, the page is left
    // or the file is closed; then it is in the file, and each diagnosis shows its own notes.
    void notesAreStoredBeforeTheyLeave_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("another diagnosis") << "choose";
        QTest::newRow("another card") << "card";
        QTest::newRow("another file") << "file";
    }
    void notesAreStoredBeforeTheyLeave() {
        QFETCH(QString, how);
        if (how == QLatin1String("file") && OnServerBackend())
            QSKIP("opens another .vlm file in place of the current one");
        WindowFixture f(patientsWithDiagnoses());
        f.w->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.w));
        shell(f.w)->Activate(Page::Diagnosis);
        type(f, QStringLiteral("pale, tired"));
        QVERIFY(storedNotes(f, 1).isEmpty()); // not yet
        if (how == QLatin1String("choose")) {
            choose(f, 1);
            QCOMPARE(files(f.w)->ADODataSet2->currentNumber(), 2);
            QVERIFY(diagnosis(f.w)->DiagPage->DBMemo3->text().isEmpty());
            choose(f, 0);
            QCOMPARE(diagnosis(f.w)->DiagPage->DBMemo3->text(), QStringLiteral("pale, tired"));
        } else if (how == QLatin1String("card")) {
            QVERIFY(cardList(f.w)->setCurrentKey(1));
        } else {
            files(f.w)->SwitchDatabase(fixtures::makeDatabase(f.file(QStringLiteral("o.vlm")), {}));
        }
        QVERIFY2(f.messageTexts().isEmpty(), qPrintable(f.messageTexts().join('|')));
        QCOMPARE(storedNotes(f, 1), QStringLiteral("pale, tired"));
        QVERIFY(storedNotes(f, 2).isEmpty());
    }

    // A file that takes no writes keeps the typed notes pending and the diagnosis current:
    // the doctor is told, and nothing typed is lost.
    void refusedStoreKeepsTheNotesAndTheDiagnosis() {
        WindowFixture f(patientsWithDiagnoses());
        f.w->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.w));
        shell(f.w)->Activate(Page::Diagnosis);
        type(f, QStringLiteral("kept"));
        files(f.w)->ADOConnection1->setWritesRefused(QStringLiteral("the file is damaged"));
        choose(f, 2);
        QCOMPARE(f.messageTexts().size(), 1);
        QVERIFY(f.messageTexts().first().contains(QStringLiteral("the file is damaged")));
        QCOMPARE(files(f.w)->ADODataSet2->currentNumber(), 1);
        QCOMPARE(diagnosis(f.w)->DiagPage->DBGrid1->currentIndex().row(), 0);
        QCOMPARE(diagnosis(f.w)->DiagPage->DBMemo3->text(), QStringLiteral("kept"));
        QVERIFY(storedNotes(f, 1).isEmpty());

        files(f.w)->ADOConnection1->setWritesRefused(QString());
        choose(f, 2);
        QCOMPARE(files(f.w)->ADODataSet2->currentNumber(), 3);
        QCOMPARE(storedNotes(f, 1), QStringLiteral("kept"));
    }
};

// Removing a diagnosis from the list: the one after it becomes current, the one before when
// it was the last, and the notes of another diagnosis are not lost with it.
class TestDiagnosisRemoval : public QObject {
    Q_OBJECT
private slots:
    void nextBecomesCurrent_data() {
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("current"); // before the removal
        QTest::addColumn<int>("after");   // the current number afterwards
        QTest::newRow("current, first") << 1 << 1 << 2;
        QTest::newRow("current, middle") << 2 << 2 << 3;
        QTest::newRow("current, last") << 3 << 3 << 2;
        QTest::newRow("before the current") << 1 << 3 << 3;
        QTest::newRow("after the current") << 3 << 1 << 1;
    }
    void nextBecomesCurrent() {
        QFETCH(int, removed);
        QFETCH(int, current);
        QFETCH(int, after);
        WindowFixture f(patientsWithDiagnoses());
        DiagnosisListModel* list = files(f.w)->ADODataSet2;
        QVERIFY(list->setCurrentNumber(current));
        list->setPendingMemo(QStringLiteral("notes of %1").arg(current));
        QSignalSpy removedRows(list, &QAbstractItemModel::rowsRemoved);
        diagnosis(f.w)->Records->Remove(3, removed);
        QCOMPARE(removedRows.size(), 1);
        QCOMPARE(list->currentNumber(), after);
        QCOMPARE(list->count(), 2);
        const QVariant kept = f.db->value(
            QStringLiteral("SELECT Memo FROM Table_Date_Krv WHERE Ind_Kl = 3 AND Nomer_Izm = %1")
                .arg(current));
        QCOMPARE(kept.toString(),
                 removed == current ? QString() : QStringLiteral("notes of %1").arg(current));
        if (removed != current) QVERIFY(!list->hasPendingMemo());
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int failed = 0;
    TestDiagnosisList list;
    failed += QTest::qExec(&list, argc, argv);
    TestDiagnosisNotes notes;
    failed += QTest::qExec(&notes, argc, argv);
    TestDiagnosisRemoval removal;
    failed += QTest::qExec(&removal, argc, argv);
    return failed;
}
#include "tst_diagnosislist.moc"
