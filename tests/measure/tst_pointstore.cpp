// The point store over the data sets, on a real file made from the built template.
#include "measuredb.h"

#include <QTest>

class TestPointStore : public QObject {
    Q_OBJECT
private slots:
    void storeWritesSideAndMovesOn_data();
    void storeWritesSideAndMovesOn();
    void lastRowStaysAndIsOverwritten();
    void holdIsStoredWithTheNextMove();
    void utestGoesToTheLastDiagnosis();
    void emptyPointSetStoresNothing();
};

void TestPointStore::storeWritesSideAndMovesOn_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("left");   // where the value is expected
    QTest::addColumn<bool>("stored"); // anything stored at all
    QTest::newRow("column 4: left") << 4 << true << true;
    QTest::newRow("column 5: right") << 5 << false << true;
    QTest::newRow("name column: nothing") << 0 << true << false;
    QTest::newRow("hidden column 6: nothing") << 6 << true << false;
}

void TestPointStore::storeWritesSideAndMovesOn() {
    QFETCH(int, column);
    QFETCH(bool, left);
    QFETCH(bool, stored);
    MeasureDb db;
    db.column = column;
    QCOMPARE(db.points.RecNo(), 0);
    db.store.StorePoint(9, db.store.SelectedSide());
    QCOMPARE(db.points.RecNo(), 1); // moved on in every case
    QCOMPARE(db.score(1, left), stored ? std::optional<int>(9) : std::nullopt);
    QCOMPARE(db.score(1, !left), std::nullopt);
    QCOMPARE(db.score(2, true), std::nullopt);
}

void TestPointStore::lastRowStaysAndIsOverwritten() {
    MeasureDb db;
    db.points.Last();
    db.store.StorePoint(7, PointSide::Left);
    QCOMPARE(db.points.RecNo(), 86);
    QCOMPARE(db.score(87, true), 7);
    db.store.StorePoint(12, PointSide::Left);
    QCOMPARE(db.points.RecNo(), 86);
    QCOMPARE(db.score(87, true), 12);
}

// An interrupted contact puts 50 into the row without moving: the file gets it with the next
// move, and a point taken on the same row afterwards replaces it.
void TestPointStore::holdIsStoredWithTheNextMove() {
    MeasureDb db;
    db.store.HoldPoint(50, PointSide::Right);
    QCOMPARE(db.points.RecNo(), 0);
    QCOMPARE(db.points.asInteger(QStringLiteral("Base_Right")), 50);
    QCOMPARE(db.score(1, false), std::nullopt);
    db.store.HoldPoint(50, PointSide::Right);
    db.store.StorePoint(6, PointSide::Right);
    QCOMPARE(db.score(1, false), 6);

    db.store.HoldPoint(50, PointSide::Left);
    db.points.Next();
    QCOMPARE(db.score(2, true), 50);
}

// Utest goes to the last diagnosis of the list, whatever row the list was on, as the decimal
// the device sent.
void TestPointStore::utestGoesToTheLastDiagnosis() {
    MeasureDb db(3);
    db.diagnoses.First();
    db.store.StoreUtest(2.1f);
    QCOMPARE(db.diagnoses.RecNo(), 2);
    QCOMPARE(db.fileValue("SELECT Utest FROM Table_Date_Krv WHERE Nomer_Izm = 3").toDouble(), 2.1);
    QVERIFY(db.fileValue("SELECT Utest FROM Table_Date_Krv WHERE Nomer_Izm = 1").isNull());
    db.store.StoreUtest(0.1f);
    QCOMPARE(db.fileValue("SELECT Utest FROM Table_Date_Krv WHERE Nomer_Izm = 3").toDouble(), 0.1);
}

void TestPointStore::emptyPointSetStoresNothing() {
    MeasureDb db;
    db.points.Close();
    db.points.setCommandText(QStringLiteral("select * from Tabl_Izmer_Krv WHERE Ind_kl = 99"));
    db.points.Open();
    db.store.StorePoint(7, PointSide::Left);
    db.store.HoldPoint(50, PointSide::Left);
    QCOMPARE(
        db.fileValue("SELECT count(*) FROM Tabl_Izmer_Krv WHERE Base_Left IS NOT NULL").toInt(), 0);
}

QTEST_GUILESS_MAIN(TestPointStore)
#include "tst_pointstore.moc"
