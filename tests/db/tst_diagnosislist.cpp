// The diagnosis list of the main window (ADODataSet2) on a file with several patients'
// diagnoses: what the open of the file reads into it, and how it follows the current card.
#include "diagnosis/diagnosislistmodel.h"
#include "support/windowfixture.h"
#include "support/windowparts.h"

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
        QTest::newRow("none, then back")
            << QList<int>{2, 3} << QStringList{"3/1", "3/2", "3/3"};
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

QTEST_MAIN(TestDiagnosisList)
#include "tst_diagnosislist.moc"
