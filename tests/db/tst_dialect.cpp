// Every SELECT and DELETE statement the program runs, as it writes them, against a small
// database: each must give the rows it asks for, in the order it asks for.
#include "base/korvexerror.h"
#include "db/connection.h"
#include "db/dataset.h"
#include "db/sqldialect.h"
#include "db/statements.h"
#include "dbfixture.h"
#include "reports/reportstatements.h"
#include "support/serverdb.h"

#include <QTemporaryDir>
#include <QTest>

namespace {
// Fixes card 1 and diagnosis 1 and stops inside the WHERE clause without a trailing blank, so
// whatever is appended must begin with a blank and can add further AND terms or an ORDER BY.
const QString kJoin4 = "select TI.*, TT.Name_Toch,Nomer_Toch,X1,Y1 from Tabl_Izmer_Krv TI, "
                       "Table_Toch_Krv TT WHERE (TI.Ind_kl = 1)AND (TT.Nomer_Toch=TI.Ind_Toch) "
                       "AND (TI.Ind_Izmer = 1)";
}

// Qt Test runs init() before and cleanup() after each test function and each data row, so the
// tests share no rows: the deletion in deleteOfDiagnosisRows() cannot disturb the counts expected
// elsewhere. Functions ending in _data fill the table that the function of the same name fetches
// its row from.
class TestDialect : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void statements_data();
    void statements();
    void deleteOfDiagnosisRows();
    void countsAndLastNumbers();
    void parametersAreBoundNeverPasted();
    void translation_data();
    void translation();
    void textSortsCollate_data();
    void textSortsCollate();

private:
    // The three objects are owned by the test and usable only between init() and cleanup(). They
    // depend on each other in this order: the database file lies in the directory, and the
    // connection is opened on the database.
    QTemporaryDir* m_dir = nullptr;
    TestDatabase* m_db = nullptr;
    Connection* m_conn = nullptr;
};

void TestDialect::init() {
    // A new directory for each run lets the fixed name small.vlm be used again without meeting a
    // file from an earlier row.
    m_dir = new QTemporaryDir;
    m_db = new TestDatabase(makeSmallDatabase(m_dir->filePath("small.vlm")));
    m_conn = new Connection;
    // The connection string has to be in place before Open(), which takes no argument saying where
    // to connect.
    m_conn->setConnectionString(m_db->connectionString());
    m_conn->Open();
}

void TestDialect::cleanup() {
    // Reverse order of init(): the connection goes first so that it no longer uses the database,
    // and the directory last because its destructor removes the files in it. Some platforms refuse
    // to remove a file that is still open.
    delete m_conn;
    delete m_db;
    delete m_dir;
}

// A row holds the statement, the one column read from its result, and that column's values from
// first row to last. The row's name matters too: statements() sorts the result when the name ends
// in "(any order)", so the expected values of such a row must be written in ascending text order.
void TestDialect::statements_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QStringList>("expected");

    // The same three cards in three different orders, so a statement that sorts by the wrong one
    // of these keys cannot pass by chance.
    const QStringList byDate{"Zueva", "Borisov", "Antonov"};
    const QStringList bySurname{"Antonov", "Borisov", "Zueva"};
    const QStringList byNumber{"Antonov", "Zueva", "Borisov"};
    QTest::newRow("card list at load") << statements::CardListAtLoad() << "Famili" << byDate;
    // The minus sign negates the date, so an ascending sort puts the newest card first.
    QTest::newRow("card list by date") << statements::CardsInOrder("-date") << "Famili" << byDate;
    QTest::newRow("card list alphabetical")
        << statements::CardsAlphabetical() << "Famili" << bySurname;
    QTest::newRow("card list numerical") << statements::CardsByNumber() << "Famili" << byNumber;
    QTest::newRow("card list numerical, no blank")
        << statements::CardsByNumberFromGrid() << "Famili" << byNumber;
    QTest::newRow("all points") << statements::PointsAtLoad() << "Nomer_Toch"
                                << QStringList{"1", "2", "3", "4"};
    QTest::newRow("point set at load (any order)")
        << statements::PointSetAtLoad() << "Ind_Toch" << QStringList{"1", "1", "2", "2", "3", "4"};
    // Card 2 has a single measured row. The doubled blanks in the text belong to the statement
    // under test and are kept as they are.
    QTest::newRow("statistics rows at load (any order)")
        << "select TI.*, TT.Name_Toch,Nomer_Toch,Place, Sys_Nomer, Sys_Nomer_Grup from "
           "Tabl_Izmer_Krv TI, Table_Toch_Krv TT WHERE (TI.Ind_kl =  2 ) AND "
           "(TT.Nomer_Toch=TI.Ind_Toch)  "
        << "Base_Left" << QStringList{"4"};
    QTest::newRow("other measurements at load (any order)")
        << statements::OtherMeasurementsAtLoad() << "Ind_Toch"
        << QStringList{"1", "1", "2", "2", "3", "4"};
    QTest::newRow("current card") << statements::CurrentCard() << "Famili"
                                  << QStringList{"Borisov"};
    QTest::newRow("diagnoses of a card")
        << statements::DiagnosesOfCard(1) << "Nomer_Izm" << QStringList{"1", "2"};
    QTest::newRow("points of a diagnosis")
        << statements::PointSetOfDiagnosis(1, 1) << "Nomer_Toch" << QStringList{"1", "2", "3", "4"};
    // Points 1 and 3 belong to system 1 and point 2 to system 2, which gives 1, 1, 2. Point 4
    // belongs to neither and drops out.
    QTest::newRow("route: by systems")
        << "select TI.*, TT.Name_Toch,Nomer_Toch,Sys_Nomer,Sys_Nomer_Grup,X1,Y1 from "
           "Tabl_Izmer_Krv TI, Table_Toch_Krv TT WHERE (TI.Ind_kl = 1)AND "
           "(TT.Nomer_Toch=TI.Ind_Toch) AND (TI.Ind_Izmer = 1)AND( (Sys_Nomer = 1) OR "
           "(Sys_Nomer = 2)) ORDER BY Sys_Nomer, Nomer_Toch"
        << "Sys_Nomer" << QStringList{"1", "1", "2"};
    // The + binds tighter than <<, so the joined text is one cell of the row. Points 1 and 3 are
    // the ones marked Express.
    QTest::newRow("route: express") << kJoin4 + "  AND (TT.Express = true) ORDER BY Nomer_Toch "
                                    << "Nomer_Toch" << QStringList{"1", "3"};
    // The order comes from Mar1, not from the point number. Point 4 fails Mar1 < 255 and is
    // missing here, while the route editor row below has no such condition and lists it last.
    QTest::newRow("route: individual")
        << "select TI.*, TT.Name_Toch,Nomer_Toch,Mar1,Mar2,Mar3,Mar4,Mar5,X1,Y1 from "
           "Tabl_Izmer_Krv TI, Table_Toch_Krv TT WHERE (TI.Ind_kl = 1)AND "
           "(TT.Nomer_Toch=TI.Ind_Toch) AND (TI.Ind_Izmer = 1) AND (Mar1<255) ORDER BY Mar1"
        << "Nomer_Toch" << QStringList{"2", "3", "1"};
    QTest::newRow("route editor") << "select * from Table_Toch_Krv ORDER BY Mar1"
                                  << "Nomer_Toch" << QStringList{"2", "3", "1", "4"};
    QTest::newRow("statistics: one diagnosis")
        << "select TI.*,TT.Name_Toch,Nomer_Toch from Tabl_Izmer_Krv TI, Table_Toch_Krv TT WHERE "
           "(TI.Ind_kl = 1)AND (TT.Nomer_Toch=TI.Ind_Toch) AND (TI.Ind_Izmer = 2) ORDER BY "
           "Nomer_Toch "
        << "Base_Left" << QStringList{"8", "9"};
    // Sorted by system first: point 4 has the lowest system number, then come 1 and 3 of system 1,
    // then 2 of system 2.
    QTest::newRow("report A: points by system")
        << statements::ReportAllPointsBySystem() << "Nomer_Toch" << QStringList{"4", "1", "3", "2"};
    QTest::newRow("report B: measured points by system")
        << statements::ReportMeasuredBySystem() << "Name_Toch"
        << QStringList{"Shen Men", "Heart", "Lung"};
    QTest::newRow("report C: express points")
        << statements::ReportExpressPointsBySystem() << "Nomer_Toch" << QStringList{"1", "3"};
    QTest::newRow("report D: measured express points")
        << statements::ReportMeasuredExpressBySystem() << "Base_Right" << QStringList{"6", "51"};
    // The system number is a constant in this statement, so the four points give four zeros
    // whatever system they belong to.
    QTest::newRow("report E: all points, constant system")
        << statements::ReportAllPoints() << "Sys_Nomer" << QStringList{"0", "0", "0", "0"};
    QTest::newRow("report F: measured points, constant system")
        << statements::ReportMeasured() << "Nomer_Toch" << QStringList{"1", "2", "3"};
    QTest::newRow("report: patient and diagnosis")
        << statements::ReportPatientAndDiagnosis() << "Utest" << QStringList{"3.5"};
    // Id_Klient stands in the text as a bare word and becomes a bound parameter, set to card 1 in
    // statements(). A point comes once for each diagnosis that measured it: 1 and 2 are in both
    // diagnoses and appear twice, 4 and 3 only in the first.
    QTest::newRow("statistics report G")
        << "select TT.Nomer_Toch, TI.Ind_Izmer, TT.Name_Toch, TI.Base_Left, TI.Base_Right, "
           "TT.Sys_Nomer, TS.Name_Sys from Table_Toch_Krv TT, Tabl_Izmer_Krv TI, Table_Sys_Krv "
           "TS WHERE ( TI.Ind_kl = Id_Klient ) AND ( TT.Nomer_Toch = TI.Ind_Toch ) AND ( "
           "TS.Nomer_Sys = TT.Sys_Nomer ) order by TS.Nomer_Sys, TT.Nomer_Toch, TI.Ind_Izmer "
        << "Nomer_Toch" << QStringList{"4", "1", "1", "3", "2", "2"};
    // Express leaves points 1 and 3. Point 1 was measured in diagnoses 1 and 2, point 3 in
    // diagnosis 1, hence 1, 2, 1. The lower-case alias ti is deliberate input: SQL names match
    // without regard to case.
    QTest::newRow("statistics report H")
        << "select TT.Nomer_Toch, TI.Ind_Izmer, TT.Name_Toch, TI.Base_Left, TI.Base_Right, "
           "TT.Sys_Nomer, TS.Name_Sys from Table_Toch_Krv TT, Tabl_Izmer_Krv TI, Table_Sys_Krv "
           "TS WHERE ( ti.Ind_kl = Id_Klient ) AND ( TT.Nomer_Toch = TI.Ind_Toch ) AND ( "
           "TS.Nomer_Sys = TT.Sys_Nomer ) AND ( TT.Express = true) order by TS.Nomer_Sys, "
           "TT.Nomer_Toch, TI.Ind_Izmer"
        << "Ind_Izmer" << QStringList{"1", "2", "1"};
    // Without the table of systems the rows sort by point alone, so point 4 moves from the front
    // of report G to the end.
    QTest::newRow("statistics report I")
        << "select TT.Nomer_Toch, TI.Ind_Izmer, TT.Name_Toch, TI.Base_Left, TI.Base_Right, (0) "
           "as Sys_Nomer, ('') as Name_Sys from Table_Toch_Krv TT, Tabl_Izmer_Krv TI WHERE ( "
           "TI.Ind_kl = Id_Klient ) AND ( TT.Nomer_Toch = TI.Ind_Toch ) order by TT.Nomer_Toch, "
           "TI.Ind_Izmer"
        << "Nomer_Toch" << QStringList{"1", "1", "2", "2", "3", "4"};
    QTest::newRow("statistics report: patient")
        << statements::StatisticsPatient() << "Famili" << QStringList{"Borisov"};
}

void TestDialect::statements() {
    QFETCH(QString, sql);
    QFETCH(QString, column);
    QFETCH(QStringList, expected);
    DataSet ds(m_conn, "ds");
    ds.setCommandText(sql);
    // The same three values are set for each statement, whether it names them or not. All are 1,
    // so the rows that ask for the current card get Borisov.
    ds.setParameter("Id_Klient", 1);
    ds.setParameter("N_Diag", 1);
    ds.setParameter("Card", 1);
    ds.Open();
    QStringList got;
    // Values are collected as text, so numbers are also compared, and sorted where that applies,
    // as text: "10" would come before "2".
    for (ds.First(); !ds.Eof(); ds.Next())
        got << ds.asString(column);
    // The statements without ORDER BY promise no order: compare their rows as a set.
    if (QString(QTest::currentDataTag()).endsWith("(any order)")) got.sort();
    QCOMPARE(got, expected);
}

// The counts and highest numbers that new cards and diagnoses are numbered from.
void TestDialect::countsAndLastNumbers() {
    // Takes the same way as the program's texts: translate first, then bind the values by
    // position. No row at all gives -1, which cannot be mistaken for a count of 0.
    const auto scalar = [&](const QString& sql, const QVariantList& values) {
        const auto rows = m_conn->select(m_conn->translate(sql).text, values);
        return rows->next() ? rows->value(0).toLongLong() : -1;
    };
    QCOMPARE(scalar(statements::DiagnosisCountOfCard(), {1}), 2);
    // A card without diagnoses still yields one row holding 0, not an empty result.
    QCOMPARE(scalar(statements::DiagnosisCountOfCard(), {3}), 0);
    // The highest number, not the number of cards: there are three cards, but the last number is
    // 9.
    QCOMPARE(scalar(statements::LastCardNumber(), {}), 9);
    QCOMPARE(scalar(statements::LastDiagnosisNumber(), {1}), 2);
    QCOMPARE(scalar(statements::LastDiagnosisNumber(), {2}), 1);
}

void TestDialect::deleteOfDiagnosisRows() {
    const int n =
        m_conn->Execute("delete from Tabl_Izmer_Krv WHERE (Ind_Izmer = 1) AND(Ind_kl = 1)");
    // One more than the four rows the joined statements show for this diagnosis: the fifth names a
    // point that is not in Table_Toch_Krv, so a join drops it, but the deletion must still take
    // it.
    QCOMPARE(n, 5);
    DataSet ds(m_conn, "ds");
    ds.setCommandText("select * from Tabl_Izmer_Krv");
    ds.Open();
    QCOMPARE(ds.RecordCount(), 3); // the other diagnosis and the other card stay
}

void TestDialect::parametersAreBoundNeverPasted() {
    DataSet ds(m_conn, "ds");
    ds.setCommandText("select TN.Famili from Card_Index TN WHERE ( TN.index = Id_Klient )");
    // Pasted into the text, this value would close the parenthesis and add a condition that is
    // true for each card. Bound, it stays one value that is compared with the index as a whole.
    ds.setParameter("Id_Klient", "1) OR (1=1");
    if (OnServerBackend()) {
        // The server types its parameters: the text is refused as a number, whole.
        QVERIFY_THROWS_EXCEPTION(KorvexError, ds.Open());
    } else {
        ds.Open();
        QCOMPARE(ds.RecordCount(), 0);
    }
    ds.Close();
    // A parameter without a value is an error, not a silent NULL.
    ds.clearParameters();
    // The command text still names Id_Klient, so opening without a value must throw on both
    // backends.
    QVERIFY_THROWS_EXCEPTION(KorvexError, ds.Open());
}

// Each row gives the input, the text expected for the file engine and the text expected for the
// server. Where the two differ, it is in the case of quoted names, the style of quoting and the
// boolean words.
void TestDialect::translation_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("onServer");
    // INDEX is an SQL keyword, so a column of that name has to be quoted to be read as a name.
    QTest::newRow("bare index") << "select index from T"
                                << "select \"index\" from T"
                                << "select \"index\" from T";
    QTest::newRow("qualified Index") << "where TI.Index = 1"
                                     << "where TI.\"Index\" = 1"
                                     << "where TI.\"index\" = 1";
    // The file engine accepts the three styles of quoting and gets them unchanged. The server gets
    // double quotes and lower-case names, since it compares quoted names by exact case.
    QTest::newRow("quoted names")
        << "UPDATE T SET a = ? WHERE \"Index\" = ? AND [Ind_Kl] = `X`"
        << "UPDATE T SET a = ? WHERE \"Index\" = ? AND [Ind_Kl] = `X`"
        << "UPDATE T SET a = ? WHERE \"index\" = ? AND \"ind_kl\" = \"x\"";
    QTest::newRow("literal untouched") << "where Name = 'index Id_Klient TRUE \"Q\"'"
                                       << "where Name = 'index Id_Klient TRUE \"Q\"'"
                                       << "where Name = 'index Id_Klient TRUE \"Q\"'";
    QTest::newRow("parameter") << "where a = Id_Klient"
                               << "where a = :Id_Klient"
                               << "where a = :Id_Klient";
    // The dot marks N_Diag as a column of t, so it must not turn into :N_Diag although it is in
    // the list of parameter names.
    QTest::newRow("column named like a parameter after a dot") << "where t.N_Diag = 1"
                                                               << "where t.N_Diag = 1"
                                                               << "where t.N_Diag = 1";
    QTest::newRow("word containing index") << "select reindexed, indexes"
                                           << "select reindexed, indexes"
                                           << "select reindexed, indexes";
    // Yes/no columns hold 0 and 1 on both engines; the server will not compare them with its
    // own booleans.
    QTest::newRow("booleans") << "where Express = true and Pol=False and t.true_x = 1"
                              << "where Express = true and Pol=False and t.true_x = 1"
                              << "where Express = 1 and Pol=0 and t.true_x = 1";
}

void TestDialect::translation() {
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QFETCH(QString, onServer);
    // Only names in this list become parameters. No text columns are passed, so no collation is
    // added here.
    QCOMPARE(translateSql(sql, {"Id_Klient", "N_Diag"}).text, expected);
    QCOMPARE(translateSql(sql, {"Id_Klient", "N_Diag"}, {}, SqlDialect::Server).text, onServer);
    // Texts already made for the server stay as they are (the server's cursor translates the
    // engine texts it is given once more).
    QCOMPARE(translateSql(onServer, {}, {}, SqlDialect::Server).text, onServer);
}

void TestDialect::textSortsCollate_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    // Starts with a blank so that it can follow a column name directly. Whatever came after the
    // name, such as desc or trailing blanks, then follows the collation.
    const QString c = QStringLiteral(" COLLATE ") + QLatin1String(kTextCollation);
    QTest::newRow("card list alphabetical")
        << statements::CardsAlphabetical() << "select *from Card_Index ORDER BY Famili" + c;
    QTest::newRow("remembered order, trailing blanks")
        << statements::CardsInOrder("Famili")
        << "select * from Card_Index ORDER BY Famili" + c + "  ";
    // Each term is judged by itself: Famili and Name are text columns and get the collation,
    // Number does not. SQL wants COLLATE before the direction, so it goes between the name and
    // desc.
    QTest::newRow("qualified, descending, then a number")
        << "select * from Card_Index TN order by TN.Famili desc, Number, Name"
        << "select * from Card_Index TN order by TN.Famili" + c + " desc, Number, Name" + c;
    QTest::newRow("quoted column") << "select * from T ORDER BY \"Famili\" ASC"
                                   << "select * from T ORDER BY \"Famili\"" + c + " ASC";
    QTest::newRow("number column")
        << statements::CardsByNumber() << "select * from Card_Index ORDER BY Number ";
    QTest::newRow("negated date") << statements::CardsByDate()
                                  << "select * from Card_Index ORDER BY -date";
    // Only a term that is a plain column is changed; a function call or a concatenation stays as
    // written even when it contains a text column.
    QTest::newRow("expression") << "select * from T ORDER BY lower(Famili), Famili || Name"
                                << "select * from T ORDER BY lower(Famili), Famili || Name";
    QTest::newRow("own collation kept") << "select * from T ORDER BY Famili COLLATE BINARY"
                                        << "select * from T ORDER BY Famili COLLATE BINARY";
    QTest::newRow("literal") << "select * from T WHERE Famili = 'ORDER BY Famili'"
                             << "select * from T WHERE Famili = 'ORDER BY Famili'";
    QTest::newRow("text column outside ORDER BY") << "select Famili from T WHERE Name = 'x'"
                                                  << "select Famili from T WHERE Name = 'x'";
    // The inner sort ends at limit, so its collation goes in front of that word, and the outer
    // ORDER BY is still handled afterwards.
    QTest::newRow("inner query with LIMIT")
        << "select * from (select Famili from T order by Famili limit 3) order by Name"
        << "select * from (select Famili from T order by Famili" + c + " limit 3) order by Name" +
               c;
}

// An ORDER BY term that is a text column sorts alphabetically; nothing else changes.
void TestDialect::textSortsCollate() {
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    // The text columns are given in lower case while the statements write Famili and Name, so the
    // match must ignore case.
    QCOMPARE(translateSql(sql, {"Id_Klient"}, {"famili", "name"}).text, expected);
    // The server sorts the same terms with its own collation.
    QString onServer = expected;
    // The server's text is derived from the engine's: the collation name is exchanged, and the
    // quoted column, which occurs in one row, becomes lower case.
    onServer.replace(QLatin1String(kTextCollation), QLatin1String(kServerTextCollation));
    onServer.replace(QLatin1String("\"Famili\""), QLatin1String("\"famili\""));
    QCOMPARE(translateSql(sql, {"Id_Klient"}, {"famili", "name"}, SqlDialect::Server).text,
             onServer);
}

QTEST_GUILESS_MAIN(TestDialect)
#include "tst_dialect.moc"
