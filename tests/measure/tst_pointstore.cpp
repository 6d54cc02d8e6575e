// The running diagnosis's point store, on a real file made from the built template (as
// tst_pointstore_server on a server database with its rows): scores go to the target (row,
// side) of the running diagnosis by its key, Utest to that diagnosis's row whatever the list
// shows, and nothing is stored before Utest is known.
#include "measuredb.h"

#include <QTest>

class TestPointStore : public QObject {
    Q_OBJECT
private slots:
    void storeWritesSideAndMovesOn_data();
    void storeWritesSideAndMovesOn();
    void lastPointKeepsItsScore();
    void holdStaysOnTheRow();
    void utestGoesToTheRunningDiagnosisByKey();
    void nothingStoredBeforeUtestOrIntoAnotherDiagnosis();
    void emptyPointSetStoresNothing();
};

void TestPointStore::storeWritesSideAndMovesOn_data() {
    QTest::addColumn<int>("side");
    QTest::addColumn<bool>("left");   // where the value is expected
    QTest::addColumn<bool>("stored"); // anything stored at all
    QTest::newRow("left") << int(PointSide::Left) << true << true;
    QTest::newRow("right") << int(PointSide::Right) << false << true;
    QTest::newRow("no side: nothing") << int(PointSide::None) << true << false;
}

void TestPointStore::storeWritesSideAndMovesOn() {
    QFETCH(int, side);
    QFETCH(bool, left);
    QFETCH(bool, stored);
    MeasureDb db;
    int moved = -1;
    db.store.onMoved = [&](int row) { moved = row; };
    db.store.Select(0, PointSide(side));
    db.store.StorePoint(db.store.Target(), 9);
    QCOMPARE(db.score(1, left), stored ? std::optional<int>(9) : std::nullopt);
    QCOMPARE(db.score(1, !left), std::nullopt);
    QCOMPARE(db.score(2, true), std::nullopt);
    QCOMPARE(moved, stored ? 1 : -1);
    QCOMPARE(db.store.Target().row, stored ? 1 : 0);
}

// The last point of the shown route taken, further touches (a point or an interrupted
// contact's 50) store nothing and say the route is complete; the doctor selecting the cell
// again measures it anew.
void TestPointStore::lastPointKeepsItsScore() {
    MeasureDb db;
    int complete = 0;
    db.store.onComplete = [&] { ++complete; };
    db.store.Select(86, PointSide::Left);
    db.store.StorePoint(db.store.Target(), 7);
    QCOMPARE(db.score(87, true), 7);
    QCOMPARE(complete, 1);
    QVERIFY(db.store.Complete());
    db.store.StorePoint(db.store.Target(), 12);
    db.store.HoldPoint(db.store.Target(), 50);
    QCOMPARE(db.score(87, true), 7);
    QCOMPARE(complete, 3);
    db.store.Select(86, PointSide::Left);
    db.store.StorePoint(db.store.Target(), 12);
    QCOMPARE(db.score(87, true), 12);
}

// An interrupted contact puts 50 into the row without moving; a point taken on the same row
// afterwards replaces it.
void TestPointStore::holdStaysOnTheRow() {
    MeasureDb db;
    db.store.Select(0, PointSide::Right);
    db.store.HoldPoint(db.store.Target(), 50);
    QCOMPARE(db.store.Target().row, 0);
    QCOMPARE(db.score(1, false), 50);
    db.store.StorePoint(db.store.Target(), 6);
    QCOMPARE(db.score(1, false), 6);
    QCOMPARE(db.store.Target().row, 1);
}

// Utest goes to the running diagnosis by its number, not to the list's last row (another copy
// of the program may have added a diagnosis since), as the decimal the device sent.
void TestPointStore::utestGoesToTheRunningDiagnosisByKey() {
    MeasureDb db(3);
    db.store.Begin(1, 2);
    db.diagnoses.setCurrentRow(0);
    db.store.StoreUtest(2.1f);
    QCOMPARE(db.storedValue("SELECT Utest FROM Table_Date_Krv WHERE Nomer_Izm = 2").toDouble(),
             2.1);
    QVERIFY(db.storedValue("SELECT Utest FROM Table_Date_Krv WHERE Nomer_Izm = 3").isNull());
    QVERIFY(db.storedValue("SELECT Utest FROM Table_Date_Krv WHERE Nomer_Izm = 1").isNull());
    QCOMPARE(db.diagnoses.currentNumber(), 2);
    db.store.StoreUtest(0.1f);
    QCOMPARE(db.storedValue("SELECT Utest FROM Table_Date_Krv WHERE Nomer_Izm = 2").toDouble(),
             0.1);
}

void TestPointStore::nothingStoredBeforeUtestOrIntoAnotherDiagnosis() {
    MeasureDb db(2);
    const auto stored = [&] {
        return db.storedValue("SELECT count(*) FROM Tabl_Izmer_Krv WHERE Base_Left IS NOT NULL")
            .toInt();
    };
    // Utest not known yet: the sweep's currents and point ends store nothing.
    db.store.Begin(1, 2, false);
    db.store.StorePoint(db.store.Target(), 7);
    db.store.HoldPoint(db.store.Target(), 50);
    QVERIFY(!db.store.StoreTypedPoint(5));
    QCOMPARE(stored(), 0);
    // The point set shows diagnosis 2, the store runs diagnosis 1: refused, nothing written.
    db.store.Begin(1, 1, true);
    db.store.StorePoint(db.store.Target(), 7);
    QCOMPARE(stored(), 0);
    // No diagnosis at all.
    db.store.End();
    db.store.StoreUtest(2.0f);
    QVERIFY(db.storedValue("SELECT count(*) FROM Table_Date_Krv WHERE Utest IS NOT NULL").toInt() ==
            0);
}

void TestPointStore::emptyPointSetStoresNothing() {
    MeasureDb db;
    db.points.show(QStringLiteral("select * from Tabl_Izmer_Krv WHERE Ind_kl = 99"));
    db.store.StorePoint(db.store.Target(), 7);
    db.store.HoldPoint(db.store.Target(), 50);
    QCOMPARE(
        db.storedValue("SELECT count(*) FROM Tabl_Izmer_Krv WHERE Base_Left IS NOT NULL").toInt(),
        0);
}

QTEST_GUILESS_MAIN(TestPointStore)
#include "tst_pointstore.moc"
