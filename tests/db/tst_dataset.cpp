// The data set: events, editing through the key, joins, dates, the grid model, compaction.
#include "db/connection.h"
#include "db/dataset.h"
#include "db/statements.h"
#include "diagnosis/diagnosislistmodel.h"
#include "diagnosis/pointtablemodel.h"
#include "dbfixture.h"
#include "support/serverdb.h"
#include "base/korvexerror.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Exercises DataSet, the two list models and CompactDatabase on a small database that init builds
// anew for each test, so a test may change or delete rows freely. Tests write through a data set,
// then reopen or requery it to tell what was stored from what is merely held in memory. The
// expected numbers rest on the contents of that database: three cards, four points and eight
// measurements. The connection string comes from m_db, and where the backends differ the test asks
// OnServerBackend.
class TestDataSet : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void eventsFireInOrder();
    void statementChangesOnlyWhileClosed();
    void appendTakesColumnDefaultsAndKey();
    void editInJoinWritesItsFirstTable();
    void refusedWriteKeepsRowsAndRaises();
    void aCardChangedElsewhereIsNotOverwritten();
    void locateByPrefixWithCaseAsTyped();
    void datesRoundTripAndOrder();
    void listModelsKeepTheirViewsRight();
    void closingConnectionClosesDataSets();
    void compaction();

private:
    QStringList record(DataSet& ds);
    // The three objects are created by init and deleted by cleanup around each test function, so
    // none of them carries over to the next test.
    QTemporaryDir* m_dir = nullptr;
    TestDatabase* m_db = nullptr;
    Connection* m_conn = nullptr;
    // The path returned by makeSmallDatabase; compaction works on this file directly and not
    // through the connection.
    QString m_path;
};

// Qt Test calls this before each test function. The order matters: the file is made in the folder,
// m_db is built on the file, and the connection takes its string from m_db.
void TestDataSet::init() {
    m_dir = new QTemporaryDir;
    m_path = makeSmallDatabase(m_dir->filePath("small.vlm"));
    m_db = new TestDatabase(m_path);
    m_conn = new Connection;
    m_conn->setConnectionString(m_db->connectionString());
    m_conn->Open();
}

// Runs after each test function and deletes in reverse order of creation, so the connection lets
// go of the database before the folder is removed. Data sets that are local to a test are already
// gone by then.
void TestDataSet::cleanup() {
    delete m_conn;
    delete m_db;
    delete m_dir;
}

// Connects each listed signal to a function that appends its name to the dynamic property "log" of
// the data set. One shared list keeps the order across different signals. The log is read from
// that property, not from the return value, which is empty.
QStringList TestDataSet::record(DataSet& ds) {
    const QList<QPair<const char*, void (DataSet::*)()>> signals_ = {
        {"AfterOpen", &DataSet::AfterOpen},       {"AfterInsert", &DataSet::AfterInsert},
        {"BeforePost", &DataSet::BeforePost},     {"AfterPost", &DataSet::AfterPost},
        {"BeforeDelete", &DataSet::BeforeDelete}, {"AfterDelete", &DataSet::AfterDelete},
        {"AfterScroll", &DataSet::AfterScroll},   {"AfterClose", &DataSet::AfterClose}};
    for (const auto& [name, sig] : signals_) {
        const QString n = QString::fromLatin1(name);
        // The name is captured by value because it lives for one turn of the loop only. With the
        // data set as the context object, the connection ends together with it.
        connect(&ds, sig, &ds,
                [n, &ds] { ds.setProperty("log", ds.property("log").toStringList() << n); });
    }
    return {};
}

void TestDataSet::eventsFireInOrder() {
    DataSet ds(m_conn, "ADODataSet1");
    ds.setCommandText("select * from Card_Index ORDER BY Number");
    record(ds);
    // Reads the log and empties it, so each comparison sees only the events since the previous
    // one.
    auto log = [&] {
        const QStringList l = ds.property("log").toStringList();
        ds.setProperty("log", QStringList());
        return l;
    };
    ds.Open();
    QCOMPARE(log(), (QStringList{"AfterOpen", "AfterScroll"}));
    ds.Next();
    QCOMPARE(log(), QStringList{"AfterScroll"});
    ds.Append();
    // Appending reports AfterInsert alone, without AfterScroll, although the new row becomes the
    // current one.
    QCOMPARE(log(), QStringList{"AfterInsert"});
    ds.setValue("Famili", "Klimov");
    ds.Post();
    QCOMPARE(log(), (QStringList{"BeforePost", "AfterPost"}));
    ds.Edit();
    ds.setValue("Name", "Oleg");
    ds.First(); // leaving an edited row posts it first
    QCOMPARE(log(), (QStringList{"BeforePost", "AfterPost", "AfterScroll"}));
    // First has moved to the first row, so this deletes an original card and not the one just
    // added; the move to the neighbouring row reports AfterScroll.
    ds.Delete();
    QCOMPARE(log(), (QStringList{"BeforeDelete", "AfterDelete", "AfterScroll"}));
    // Three cards at the start, one appended and one deleted.
    QCOMPARE(ds.RecordCount(), 3);
}

void TestDataSet::statementChangesOnlyWhileClosed() {
    DataSet ds(m_conn, "ds");
    ds.setCommandText("select * from Card_Index");
    ds.Open();
    // The refused change must leave the old text in place, which the next line checks.
    QVERIFY_THROWS_EXCEPTION(KorvexError, ds.setCommandText("select * from Table_Toch_Krv"));
    QCOMPARE(ds.CommandText(), QString("select * from Card_Index"));
    ds.Close();
    ds.setCommandText("select * from Table_Toch_Krv");
    ds.Open();
    QCOMPARE(ds.RecordCount(), 4);
}

void TestDataSet::appendTakesColumnDefaultsAndKey() {
    DataSet ds(m_conn, "ds");
    ds.setCommandText("select * from Tabl_Izmer_Krv");
    ds.Open();
    ds.Append();
    // The default has to be visible right after Append, before anything is stored.
    QCOMPARE(ds.asBoolean("Flag_Izmer"), false); // the template's column default
    ds.setValue("Ind_kl", 3);
    ds.setValue("Ind_izmer", 1);
    ds.setValue("Ind_Toch", 2);
    ds.setValue("Base_Left", 12);
    ds.Post();
    // The key given by the database must be known right after Post, without rereading. The table
    // already holds eight rows, hence a key above 8.
    const int key = ds.asInteger("Index");
    QVERIFY(key > 8);
    ds.Close();
    ds.Open();
    // After reopening, the row is found by that key, which shows that it was the key of the stored
    // row and not a temporary number.
    QVERIFY(ds.LocateValue("Index", key));
    QCOMPARE(ds.asInteger("Base_Left"), 12);
    QCOMPARE(ds.asInteger("Ind_Toch"), 2);
}

void TestDataSet::editInJoinWritesItsFirstTable() {
    DataSet ds(m_conn, "ADODataSet4");
    // The columns come from two tables, but only those of the first, TI, are written back. The
    // order by Nomer_Toch makes the second row point 2.
    ds.setCommandText("select TI.*, TT.Name_Toch,Nomer_Toch,X1,Y1 from Tabl_Izmer_Krv TI, "
                      "Table_Toch_Krv TT WHERE (TI.Ind_kl = 1)AND (TT.Nomer_Toch=TI.Ind_Toch) "
                      "AND (TI.Ind_Izmer = 1) ORDER BY Nomer_Toch ");
    ds.Open();
    ds.Next(); // point 2
    ds.Edit();
    ds.setValue("Base_Right", 15);
    ds.setValue("Name_Toch", "not written"); // belongs to the joined point table
    ds.Post();
    // The row in memory may still show the typed name, so only a reopened data set tells what
    // reached the tables.
    ds.Close();
    ds.Open();
    ds.Next();
    QCOMPARE(ds.asInteger("Nomer_Toch"), 2);
    QCOMPARE(ds.asInteger("Base_Right"), 15);
    QCOMPARE(ds.asString("Name_Toch"), QString("Lung"));
}

void TestDataSet::refusedWriteKeepsRowsAndRaises() {
    DataSet ds(m_conn, "ds");
    // INDEX is a reserved word in SQLite, yet the statement uses it unquoted as a column name; the
    // data set has to accept such text.
    ds.setCommandText("select * from Tabl_Izmer_Krv ORDER BY Index");
    ds.Open();
    ds.Edit();
    // One more than 255, the largest value a byte can hold, so it tests the exact limit.
    ds.setValue("Base_Left", 256); // a byte column
    QVERIFY_THROWS_EXCEPTION(KorvexError, ds.Post());
    ds.Cancel();
    // Checked twice: here the row in memory after Cancel, and after reopening the stored row.
    QCOMPARE(ds.asInteger("Base_Left"), 5);
    ds.Close();
    ds.Open();
    QCOMPARE(ds.asInteger("Base_Left"), 5);
}

// Two workstations (two connections) edit the same card: the one that stores second is
// refused, and what the first stored stays; read again, the second can store its change.
void TestDataSet::aCardChangedElsewhereIsNotOverwritten() {
    Connection other;
    other.setConnectionString(m_db->connectionString());
    other.Open();
    const QString card = QStringLiteral("select * from Card_Index WHERE index = 2");
    DataSet mine(m_conn, "mine");
    DataSet theirs(&other, "theirs");
    // Both data sets must read the card before either one posts; otherwise the second would
    // already see the first change and there would be no conflict.
    for (DataSet* ds : {&mine, &theirs}) {
        ds->setCommandText(card);
        ds->Open();
        ds->Edit();
    }
    theirs.setValue("Anam", QStringLiteral("allergic to penicillin"));
    theirs.Post();
    // A different column from the one changed by the other connection: the conflict is judged for
    // the whole card, not column by column.
    mine.setValue("Famili", QStringLiteral("Zueva-Orlova"));
    QVERIFY_THROWS_EXCEPTION(KorvexError, mine.Post());
    // The refused Post has already left editing, so the data set can be closed and read again
    // without Cancel.
    QCOMPARE(mine.state(), DataSet::State::Browse);

    DataSet stored(m_conn, "stored");
    stored.setCommandText(card);
    stored.Open();
    QCOMPARE(stored.asString("Famili"), QStringLiteral("Zueva"));
    QCOMPARE(stored.asString("Anam"), QStringLiteral("allergic to penicillin"));

    // Reading again picks up the other connection's text, so the repeated change is made on the
    // current card and both changes survive.
    mine.Close();
    mine.Open();
    mine.Edit();
    mine.setValue("Famili", QStringLiteral("Zueva-Orlova"));
    mine.Post();
    stored.Requery();
    QCOMPARE(stored.asString("Famili"), QStringLiteral("Zueva-Orlova"));
    QCOMPARE(stored.asString("Anam"), QStringLiteral("allergic to penicillin"));
}

void TestDataSet::locateByPrefixWithCaseAsTyped() {
    DataSet ds(m_conn, "ds");
    ds.setCommandText("select * from Card_Index ORDER BY Famili");
    ds.Open();
    QVERIFY(ds.Locate("Famili", "Zu"));
    QCOMPARE(ds.asString("Name"), QString("Anna"));
    QVERIFY(!ds.Locate("Famili", "zu"));            // case as typed
    QCOMPARE(ds.asString("Name"), QString("Anna")); // a failed search does not move
    QVERIFY(ds.Locate("Famili", "B"));
    QCOMPARE(ds.asString("Famili"), QString("Borisov"));
    // The text is compared as it stands, quotes included, and no name begins with it. Pasted into
    // a condition, it would have matched every row.
    QVERIFY(!ds.Locate("Famili", "B' OR '1'='1"));
}

void TestDataSet::datesRoundTripAndOrder() {
    DataSet ds(m_conn, "ds");
    // Sorting by the negated date puts the newest card first.
    ds.setCommandText("select * from Card_Index ORDER BY -date");
    ds.Open();
    QCOMPARE(ds.asDate("Date"), QDate(2024, 11, 2));
    ds.Append();
    ds.setValue("Famili", "Newest");
    ds.setValue("Date", QDate(2024, 11, 3));
    ds.Post();
    ds.Append();
    ds.setValue("Famili", "Timed");
    // A leap day with a time of day checks that the seconds survive as well as the date.
    ds.setValue("Date", QDateTime(QDate(2020, 2, 29), QTime(13, 45, 30)));
    ds.Post();
    ds.Close();
    // Reopening runs the statement again, which puts the appended rows in their sorted places: 3
    // November 2024 first and the card of 2020 last.
    ds.Open();
    QCOMPARE(ds.asString("Famili"), QString("Newest"));
    QVERIFY(ds.Locate("Famili", "Timed"));
    QCOMPARE(ds.asDateTime("Date"), QDateTime(QDate(2020, 2, 29), QTime(13, 45, 30)));
    ds.Last();
    QCOMPARE(ds.asString("Famili"), QString("Timed"));
}

// The lists of the diagnosis page are item models that any view can trust: the model tester
// checks every signal they send while they are read, moved, shrunk and closed.
void TestDataSet::listModelsKeepTheirViewsRight() {
    DiagnosisListModel list(m_conn);
    PointTableModel points(m_conn);
    // The testers are attached while the models are still empty, so they also follow the first
    // filling. In QtTest mode a broken model rule fails the running test.
    QAbstractItemModelTester listTester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester pointTester(&points,
                                         QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy moved(&list, &CurrentRowModel::currentChanged);
    list.read(1);
    QCOMPARE(list.count(), 2);
    QCOMPARE(list.index(1, DiagnosisListModel::Utest).data().toString(), QLocale().toString(3.6));
    QCOMPARE(list.headerData(DiagnosisListModel::Utest, Qt::Horizontal).toString(), "U test");
    // The signal carries the old and the new row, with -1 for none. Reading a card's list selects
    // its first row.
    QCOMPARE(moved.takeLast(), (QList<QVariant>{-1, 0}));
    QVERIFY(list.setCurrentNumber(2));
    QCOMPARE(moved.takeLast(), (QList<QVariant>{0, 1}));
    QVERIFY(!list.setCurrentNumber(7));
    // takeLast removed one signal after each step, so an empty spy shows that each step sent
    // exactly one and the failed search sent none.
    QVERIFY(moved.isEmpty());
    list.removeNumber(2);
    QCOMPARE(list.currentNumber(), 1);
    // The removed row was the current one and the last, so the selection falls back from row 1 to
    // row 0.
    QCOMPARE(moved.takeLast(), (QList<QVariant>{1, 0}));
    list.read(2);
    QCOMPARE(list.currentNumber(), 1);
    list.close();
    QCOMPARE(list.rowCount(), 0);
    QCOMPARE(list.currentRow(), -1);

    // The points of diagnosis 1 of card 1 in point order; the point that has no row in the
    // point table is not among them. A value out of range reads as none.
    // (A file written elsewhere can hold one; the server's checks refuse it.)
    const bool file = !OnServerBackend();
    if (file) {
        // Switches off SQLite's CHECK constraints for this connection, so that the UPDATE can
        // store 300 in a column limited to a byte.
        m_conn->Execute("PRAGMA ignore_check_constraints = ON");
        m_conn->Execute("UPDATE Tabl_Izmer_Krv SET Base_Right = 300 WHERE Ind_Toch = 3 AND "
                        "Ind_izmer = 1 AND Ind_kl = 1");
    }
    points.show(statements::PointSetOfDiagnosis(1, 1));
    QCOMPARE(points.count(), 4);
    QCOMPARE(points.at(1).name, QString("Lung"));
    QCOMPARE(points.score(0, PointTableModel::Right), 6);
    if (file) {
        // Rows count from 0, so row 2 is point 3, the one set to 300 above.
        QVERIFY(points.at(2).right.isNull());
        QCOMPARE(points.index(2, PointTableModel::Right).data().toString(), QString());
    } else {
        QCOMPARE(points.score(2, PointTableModel::Right), 51);
    }
    QCOMPARE(points.at(2).x, 110);
    // The card and diagnosis numbers passed here must match the set being shown. The two calls
    // after it are refused, and the score stays 12, not 13 or 14.
    QVERIFY(points.storeScore(3, PointTableModel::Left, 1, 1, 12));
    QVERIFY(!points.storeScore(3, PointTableModel::Left, 1, 2, 13)); // another diagnosis
    QVERIFY(!points.storeScore(3, PointTableModel::Name, 1, 1, 14)); // no side
    QCOMPARE(points.score(3, PointTableModel::Left), 12);
    // Showing the set again reads the score back from the database, not from the model's memory.
    points.show(statements::PointSetOfDiagnosis(1, 1));
    QCOMPARE(points.score(3, PointTableModel::Left), 12); // what the file holds
    points.close();
    QCOMPARE(points.rowCount(), 0);
}

void TestDataSet::closingConnectionClosesDataSets() {
    DataSet ds(m_conn, "ds");
    ds.setCommandText("select * from Card_Index");
    ds.Open();
    m_conn->Close();
    QVERIFY(!ds.Active());
    // A data set does not reopen its connection by itself: Open on a closed one raises an error.
    QVERIFY_THROWS_EXCEPTION(KorvexError, ds.Open());
}

void TestDataSet::compaction() {
    // The database is closed first, so that CompactDatabase works on a file this test no longer
    // holds open.
    m_conn->Close();
    const QString existing = m_dir->filePath("existing.vlm");
    QFile f(existing);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("keep me");
    f.close();
    // An existing target is never overwritten; the call fails and the old content stays.
    QVERIFY_THROWS_EXCEPTION(KorvexError, CompactDatabase(m_path, existing));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("keep me"));
    f.close();

    const QString copy = m_dir->filePath("copy.vlm");
    CompactDatabase(m_path, copy);
    Connection c2;
    c2.setConnectionString(Connection::BuildConnectionString(copy));
    c2.Open();
    DataSet ds(&c2, "ds");
    ds.setCommandText("select * from Tabl_Izmer_Krv");
    ds.Open();
    // All eight measurements must arrive in the copy.
    QCOMPARE(ds.RecordCount(), 8);
}

// The guiless variant creates only a QCoreApplication, so the test needs no display; the models
// are tested without views.
QTEST_GUILESS_MAIN(TestDataSet)
#include "tst_dataset.moc"
