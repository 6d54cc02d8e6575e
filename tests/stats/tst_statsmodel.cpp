// The statistics page model read from a database file of our own: which diagnoses and point
// rows it holds, how the scores of each diagnosis are matched to the point rows, and that a
// new load keeps nothing of the previous patient.
#include "base/korvexerror.h"
#include "db/connection.h"
#include "stats/statsmodel.h"
#include "support/fixtures.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <memory>

#include "support/serverdb.h"
#include <QTest>

namespace {

using Side = StatsModel::Side;
constexpr int None = StatsModel::NoScore;

// Points 1..3 named out of alphabetical and insertion order, so that the model's order can
// only come from the point numbers.
QStringList threePoints() {
    return {QStringLiteral(
        "INSERT INTO Table_Toch_Krv (Nomer_Toch, Name_Toch, Sys_Nomer, Express) VALUES "
        "(3, 'Alpha', 5, 0), (1, 'Charlie', 2, 1), (2, 'Bravo', 0, 0)")};
}

QString diagnosis(int card, int number, double date, double utest) {
    return QStringLiteral("INSERT INTO Table_Date_Krv (Nomer_Izm, Ind_Kl, Data_Izmer, Utest) "
                          "VALUES (%1, %2, %3, %4)")
        .arg(number)
        .arg(card)
        .arg(date)
        .arg(utest);
}

QString measurement(int card, int number, int point, int left, int right) {
    return QStringLiteral("INSERT INTO Tabl_Izmer_Krv (Ind_kl, Ind_izmer, Base_Left, Base_Right, "
                          "Ind_Toch) VALUES (%1, %2, %3, %4, %5)")
        .arg(card)
        .arg(number)
        .arg(left)
        .arg(right)
        .arg(point);
}

struct Database {
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<TestDatabase> db;
    Connection connection;
    explicit Database(const QStringList& sql) {
        path = fixtures::makeDatabase(dir.filePath(QStringLiteral("stats.vlm")), sql);
        db = std::make_unique<TestDatabase>(path);
        connection.setConnectionString(db->connectionString());
        connection.Open();
    }
};

QList<int> scoresOf(const StatsModel& m, Side side, int k) {
    QList<int> out;
    for (int r = 0; r < m.PointCount(); ++r)
        out << m.score(side, r, k);
    return out;
}

} // namespace

class StatsModelTest : public QObject {
    Q_OBJECT
private slots:
    // Diagnoses in ascending number, point rows in ascending point number, each diagnosis's
    // scores in its own column; rows of other patients and of diagnoses the patient does not
    // have stay out.
    void ordersDiagnosesAndPoints() {
        QStringList sql = threePoints();
        sql << diagnosis(7, 2, 45010, 1.25) << diagnosis(7, 1, 45000.5, 2.5)
            << diagnosis(8, 1, 45000, 1.0);
        // Rows inserted in no particular order.
        sql << measurement(7, 2, 3, 15, 1) << measurement(7, 1, 2, 50, 51)
            << measurement(7, 2, 1, 4, 0) << measurement(7, 1, 3, 0, 9)
            << measurement(7, 1, 1, 2, 3) << measurement(7, 2, 2, 51, 50)
            << measurement(8, 1, 1, 11, 11) << measurement(8, 1, 2, 11, 11)
            << measurement(8, 1, 3, 11, 11) << measurement(7, 5, 1, 12, 12);
        Database db(sql);
        StatsModel m;
        m.Load(db.connection, 7);

        QCOMPARE(m.patient(), 7);
        QCOMPARE(m.DiagnosisCount(), 2);
        QCOMPARE(m.diagnosis(0).number, 1);
        QCOMPARE(m.diagnosis(0).date, fromStoredDate(45000.5));
        QCOMPARE(m.diagnosis(0).utest.toDouble(), 2.5);
        QCOMPARE(m.diagnosis(1).number, 2);
        QCOMPARE(m.PointCount(), 3);
        QCOMPARE((QList<int>{m.point(0).number, m.point(1).number, m.point(2).number}),
                 (QList<int>{1, 2, 3}));
        QCOMPARE((QStringList{m.point(0).name, m.point(1).name, m.point(2).name}),
                 (QStringList{"Charlie", "Bravo", "Alpha"}));
        QCOMPARE(m.point(0).system, 2);
        QCOMPARE(m.point(2).system, 5);
        QVERIFY(m.point(0).express);
        QVERIFY(!m.point(1).express);
        QCOMPARE(scoresOf(m, Side::Left, 0), (QList<int>{2, 50, 0}));
        QCOMPARE(scoresOf(m, Side::Right, 0), (QList<int>{3, 51, 9}));
        QCOMPARE(scoresOf(m, Side::Left, 1), (QList<int>{4, 51, 15}));
        QCOMPARE(scoresOf(m, Side::Right, 1), (QList<int>{0, 50, 1}));
        // Outside the model: no score.
        QCOMPARE(m.left(3, 0), None);
        QCOMPARE(m.left(0, 2), None);
        QCOMPARE(m.right(-1, 0), None);
    }

    // Scores are matched to the point rows by point number; the rows are every point any
    // diagnosis has: a diagnosis that lacks a row leaves that one place without a score and
    // moves no other score.
    void matchesRowsByPointNumber_data() {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("first");
        QTest::addColumn<QList<int>>("second");
        const auto rows = [](std::initializer_list<std::array<int, 3>> list) {
            QStringList out;
            for (const auto& r : list)
                out << measurement(1, r[0], r[1], r[2], 0);
            return out;
        };
        const QStringList all{"Charlie", "Bravo", "Alpha"};
        QTest::newRow("both complete")
            << rows({{1, 1, 1}, {1, 2, 2}, {1, 3, 3}, {2, 1, 4}, {2, 2, 5}, {2, 3, 6}}) << all
            << QList<int>{1, 2, 3} << QList<int>{4, 5, 6};
        QTest::newRow("second lacks a row")
            << rows({{1, 1, 1}, {1, 2, 2}, {1, 3, 3}, {2, 1, 4}, {2, 3, 6}}) << all
            << QList<int>{1, 2, 3} << QList<int>{4, None, 6};
        QTest::newRow("first lacks a row")
            << rows({{1, 1, 1}, {1, 3, 3}, {2, 1, 4}, {2, 2, 5}, {2, 3, 6}}) << all
            << QList<int>{1, None, 3} << QList<int>{4, 5, 6};
        QTest::newRow("first has no rows")
            << rows({{2, 1, 4}, {2, 2, 5}}) << QStringList{"Charlie", "Bravo"}
            << QList<int>{None, None} << QList<int>{4, 5};
        QTest::newRow("a point twice: its first row") << rows({{1, 1, 1}, {1, 1, 9}, {2, 1, 4}})
                                                      << QStringList{"Charlie"} << QList<int>{1}
                                                      << QList<int>{4};
    }
    void matchesRowsByPointNumber() {
        QFETCH(QStringList, rows);
        QFETCH(QStringList, names);
        QFETCH(QList<int>, first);
        QFETCH(QList<int>, second);
        Database db(threePoints() +
                    QStringList{diagnosis(1, 1, 45000, 1), diagnosis(1, 2, 45001, 1)} + rows);
        StatsModel m;
        m.Load(db.connection, 1);
        QCOMPARE(m.DiagnosisCount(), 2);
        QStringList shown;
        for (int r = 0; r < m.PointCount(); ++r)
            shown << m.point(r).name;
        QCOMPARE(shown, names);
        QCOMPARE(scoresOf(m, Side::Left, 0), first);
        QCOMPARE(scoresOf(m, Side::Left, 1), second);
    }

    // A load for another patient, or one that fails, keeps nothing of the patient before.
    void loadKeepsNothingOfThePreviousPatient() {
        QStringList sql = threePoints();
        for (int n = 1; n <= 3; ++n) {
            sql << diagnosis(1, n, 45000 + n, 1);
            for (int p = 1; p <= 3; ++p)
                sql << measurement(1, n, p, 7, 7);
        }
        sql << diagnosis(2, 1, 45000, 1) << measurement(2, 1, 1, 1, 1);
        Database db(sql);
        StatsModel m;
        m.Load(db.connection, 1);
        QCOMPARE(m.DiagnosisCount(), 3);

        m.Load(db.connection, 2);
        QCOMPARE(m.DiagnosisCount(), 1);
        QCOMPARE(m.PointCount(), 1);
        QCOMPARE(m.left(0, 1), None);
        QCOMPARE(m.left(0, 2), None);

        m.Load(db.connection, 3); // no diagnoses at all
        QCOMPARE(m.DiagnosisCount(), 0);
        QCOMPARE(m.PointCount(), 0);
        QCOMPARE(m.left(0, 0), None);

        m.Load(db.connection, 1);
        db.connection.Close();
        if (db.db->server())
            QSqlQuery(db.db->server()->database()).exec(QStringLiteral("DROP TABLE tabl_izmer_krv"));
        else
            fixtures::damageTable(db.path, QStringLiteral("Tabl_Izmer_Krv"));
        db.connection.setRequiredTables({});
        db.connection.Open();
        QVERIFY_THROWS_EXCEPTION(KorvexError, m.Load(db.connection, 1));
        QCOMPARE(m.DiagnosisCount(), 0);
        QCOMPARE(m.PointCount(), 0);
        QCOMPARE(m.left(0, 0), None);
    }
};

QTEST_GUILESS_MAIN(StatsModelTest)
#include "tst_statsmodel.moc"
