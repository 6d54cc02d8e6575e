#include "stats/statsmodel.h"

#include "base/korvexerror.h"
#include "db/connection.h"
#include "db/nativevalues.h"

#include <QHash>
#include <QMap>
#include <memory>
#include <sqlite3.h>

namespace {

// The patient's diagnoses in ascending number.
const char* const kDiagnoses = "SELECT Nomer_Izm, Data_Izmer, Utest FROM Table_Date_Krv "
                               "WHERE Ind_Kl = ?1 ORDER BY Nomer_Izm, \"index\"";
// The points, to be joined with the measurement rows by point number here: the point table
// has no index on the number, and the engine would read it once per measurement row.
const char* const kPoints =
    "SELECT Nomer_Toch, Name_Toch, Sys_Nomer, Express FROM Table_Toch_Krv ORDER BY \"index\"";
// The measurement rows of all the patient's diagnoses in one read (not one per diagnosis),
// each diagnosis's rows in ascending point number.
const char* const kMeasurements =
    "SELECT Ind_izmer, Ind_Toch, Base_Left, Base_Right FROM Tabl_Izmer_Krv WHERE Ind_kl = ?1 "
    "ORDER BY Ind_izmer, Ind_Toch, \"Index\"";

using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

// Prepares a statement and gives its parameter ?1, if it has one, the patient's index.
Statement prepare(sqlite3* db, const char* sql, qint64 patient) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK)
        throw KorvexError(QString::fromUtf8(sqlite3_errmsg(db)));
    Statement st(raw, sqlite3_finalize);
    if (sqlite3_bind_parameter_count(raw) > 0) sqlite3_bind_int64(raw, 1, patient);
    return st;
}

// Steps to the next row; false at the end, throws on an engine error.
bool nextRow(sqlite3* db, sqlite3_stmt* st) {
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw KorvexError(QString::fromUtf8(sqlite3_errmsg(db)));
}

// A stored whole number; an empty field reads as 0, as the product's fields do.
int wholeNumber(sqlite3_stmt* st, int column) {
    return sqlite3_column_type(st, column) == SQLITE_NULL ? 0 : sqlite3_column_int(st, column);
}

struct MeasurementRow {
    StatsModel::Point point;
    int left = 0;
    int right = 0;
};

} // namespace

void StatsModel::Clear() {
    m_patient = -1;
    m_diagnoses.clear();
    m_points.clear();
    m_scores.clear();
}

void StatsModel::Load(Connection& connection, qint64 patient) {
    Clear();
    sqlite3* db = connection.nativeHandle();

    QVector<Diagnosis> diagnoses;
    {
        const Statement st = prepare(db, kDiagnoses, patient);
        while (nextRow(db, st.get())) {
            Diagnosis d;
            d.number = wholeNumber(st.get(), 0);
            if (sqlite3_column_type(st.get(), 1) != SQLITE_NULL)
                d.date = fromStoredDate(sqlite3_column_double(st.get(), 1));
            d.utest = nativevalues::columnValue(st.get(), 2);
            if (d.utest.toString().isEmpty()) d.utest = QVariant();
            diagnoses << d;
        }
    }

    // Point number -> the points of that number (a measurement row joins each of them).
    QHash<int, QVector<Point>> points;
    {
        const Statement st = prepare(db, kPoints, patient);
        while (nextRow(db, st.get())) {
            if (sqlite3_column_type(st.get(), 0) == SQLITE_NULL) continue;
            Point p;
            p.number = sqlite3_column_int(st.get(), 0);
            p.name = nativevalues::columnValue(st.get(), 1).toString();
            p.system = wholeNumber(st.get(), 2);
            p.express = wholeNumber(st.get(), 3) != 0;
            points[p.number] << p;
        }
    }

    // Rows by diagnosis number; rows of a number the patient has no diagnosis for, and rows
    // of no known point, are not part of the comparison.
    QHash<int, QVector<MeasurementRow>> byDiagnosis;
    {
        const Statement st = prepare(db, kMeasurements, patient);
        while (nextRow(db, st.get())) {
            if (sqlite3_column_type(st.get(), 0) == SQLITE_NULL ||
                sqlite3_column_type(st.get(), 1) == SQLITE_NULL)
                continue;
            const auto found = points.constFind(sqlite3_column_int(st.get(), 1));
            if (found == points.cend()) continue;
            QVector<MeasurementRow>& rows = byDiagnosis[sqlite3_column_int(st.get(), 0)];
            for (const Point& p : *found)
                rows << MeasurementRow{p, wholeNumber(st.get(), 2), wholeNumber(st.get(), 3)};
        }
    }

    QMap<int, QVector<Point>> measuredPoints; // by point number, ascending
    QVector<QHash<int, Scores>> byNumber;      // per diagnosis: scores by point number
    for (const Diagnosis& d : diagnoses) {
        QHash<int, Scores> scores;
        for (const MeasurementRow& row : byDiagnosis.value(d.number)) {
            // two rows of one point: the first one counts
            if (!scores.contains(row.point.number))
                scores.insert(row.point.number, Scores{row.left, row.right});
            QVector<Point>& same = measuredPoints[row.point.number];
            if (!same.contains(row.point)) same << row.point;
        }
        byNumber << scores;
    }
    // The point rows are every point a diagnosis has a row for, and each diagnosis's scores
    // are put under them by point number: a diagnosis that lacks a row (a file mended by
    // hand, a row lost) leaves one place blank instead of moving every later score up a
    // point, and a point the first diagnosis lacks still gets its row.
    for (const QVector<Point>& same : std::as_const(measuredPoints))
        m_points << same;
    for (const QHash<int, Scores>& scores : std::as_const(byNumber)) {
        QVector<Scores> row(m_points.size());
        for (int r = 0; r < m_points.size(); ++r)
            row[r] = scores.value(m_points[r].number, Scores{});
        m_scores << row;
    }
    m_diagnoses = std::move(diagnoses);
    m_patient = patient;
}

int StatsModel::score(Side side, int r, int k) const {
    if (k < 0 || k >= m_scores.size() || r < 0 || r >= m_scores[k].size()) return NoScore;
    const Scores& s = m_scores[k][r];
    return side == Side::Left ? s.left : s.right;
}

