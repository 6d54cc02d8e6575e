#include "stats/statsmodel.h"

#include "base/korvexerror.h"
#include "db/connection.h"
#include "db/nativevalues.h"

#include <QHash>
#include <memory>
#include <sqlite3.h>

namespace {

// The patient's diagnoses in ascending number.
const char* const kDiagnoses = "SELECT Nomer_Izm, Data_Izmer, Utest FROM Table_Date_Krv "
                               "WHERE Ind_Kl = ?1 ORDER BY Nomer_Izm, \"index\"";
// The measurement rows of all the patient's diagnoses with their points: one read instead of
// one per diagnosis, each diagnosis's rows in ascending point number.
const char* const kMeasurements =
    "SELECT TI.Ind_izmer, TT.Nomer_Toch, TT.Name_Toch, TT.Sys_Nomer, TT.Express, "
    "TI.Base_Left, TI.Base_Right FROM Tabl_Izmer_Krv TI, Table_Toch_Krv TT "
    "WHERE TI.Ind_kl = ?1 AND TT.Nomer_Toch = TI.Ind_Toch "
    "ORDER BY TI.Ind_izmer, TT.Nomer_Toch, TI.\"Index\"";

using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

Statement prepare(sqlite3* db, const char* sql, qint64 patient) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK)
        throw KorvexError(QString::fromUtf8(sqlite3_errmsg(db)));
    Statement st(raw, sqlite3_finalize);
    sqlite3_bind_int64(raw, 1, patient);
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

    // Rows by diagnosis number; rows of a number the patient has no diagnosis for are not
    // part of the comparison.
    QHash<int, QVector<MeasurementRow>> byDiagnosis;
    {
        const Statement st = prepare(db, kMeasurements, patient);
        while (nextRow(db, st.get())) {
            if (sqlite3_column_type(st.get(), 0) == SQLITE_NULL) continue;
            MeasurementRow row;
            row.point.number = wholeNumber(st.get(), 1);
            row.point.name = nativevalues::columnValue(st.get(), 2).toString();
            row.point.system = wholeNumber(st.get(), 3);
            row.point.express = wholeNumber(st.get(), 4) != 0;
            row.left = wholeNumber(st.get(), 5);
            row.right = wholeNumber(st.get(), 6);
            byDiagnosis[sqlite3_column_int(st.get(), 0)] << row;
        }
    }

    m_scores.reserve(diagnoses.size());
    int rows = 0;
    for (const Diagnosis& d : diagnoses) {
        const QVector<MeasurementRow> measured = byDiagnosis.value(d.number);
        QVector<Scores> scores;
        scores.reserve(measured.size());
        for (const MeasurementRow& row : measured)
            scores << Scores{row.left, row.right};
        rows = std::max(rows, int(scores.size()));
        m_scores << scores;
    }
    // The point rows come from the first diagnosis; positions only a later diagnosis reaches
    // keep an empty point.
    m_points.resize(rows);
    if (!diagnoses.isEmpty()) {
        const QVector<MeasurementRow> first = byDiagnosis.value(diagnoses.first().number);
        for (int r = 0; r < first.size(); ++r)
            m_points[r] = first[r].point;
    }
    m_diagnoses = std::move(diagnoses);
    m_patient = patient;
}

int StatsModel::score(Side side, int r, int k) const {
    if (k < 0 || k >= m_scores.size() || r < 0 || r >= m_scores[k].size()) return NoScore;
    const Scores& s = m_scores[k][r];
    return side == Side::Left ? s.left : s.right;
}
