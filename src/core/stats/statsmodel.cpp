#include "stats/statsmodel.h"

#include "base/korvexerror.h"
#include "db/connection.h"

#include <QHash>
#include <QMap>
#include <memory>

namespace {

// The patient's diagnoses in ascending number.
const char* const kDiagnoses = "SELECT Nomer_Izm, Data_Izmer, Utest FROM Table_Date_Krv "
                               "WHERE Ind_Kl = ? ORDER BY Nomer_Izm, \"index\"";
// The points, to be joined with the measurement rows by point number here: the point table
// has no index on the number, and the engine would read it once per measurement row.
const char* const kPoints =
    "SELECT Nomer_Toch, Name_Toch, Sys_Nomer, Express FROM Table_Toch_Krv ORDER BY \"index\"";
// The measurement rows of all the patient's diagnoses in one read (not one per diagnosis),
// each diagnosis's rows in ascending point number.
const char* const kMeasurements =
    "SELECT Ind_izmer, Ind_Toch, Base_Left, Base_Right FROM Tabl_Izmer_Krv WHERE Ind_kl = ? "
    "ORDER BY Ind_izmer, Ind_Toch, \"Index\"";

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
    QVector<Diagnosis> diagnoses;
    {
        const std::unique_ptr<RowCursor> row = connection.select(QLatin1String(kDiagnoses), {patient});
        while (row->next()) {
            Diagnosis d;
            d.number = row->wholeNumber(0);
            if (row->type(1) != RowCursor::Type::Null) d.date = fromStoredDate(row->real(1));
            d.utest = row->value(2);
            if (d.utest.toString().isEmpty()) d.utest = QVariant();
            diagnoses << d;
        }
    }

    // Point number -> the points of that number (a measurement row joins each of them).
    QHash<int, QVector<Point>> points;
    {
        const std::unique_ptr<RowCursor> row = connection.select(QLatin1String(kPoints));
        while (row->next()) {
            if (row->type(0) == RowCursor::Type::Null) continue;
            Point p;
            p.number = row->wholeNumber(0);
            p.name = row->value(1).toString();
            p.system = row->wholeNumber(2);
            p.express = row->wholeNumber(3) != 0;
            points[p.number] << p;
        }
    }

    // Rows by diagnosis number; rows of a number the patient has no diagnosis for, and rows
    // of no known point, are not part of the comparison.
    QHash<int, QVector<MeasurementRow>> byDiagnosis;
    {
        const std::unique_ptr<RowCursor> row =
            connection.select(QLatin1String(kMeasurements), {patient});
        while (row->next()) {
            if (row->type(0) == RowCursor::Type::Null || row->type(1) == RowCursor::Type::Null)
                continue;
            const auto found = points.constFind(row->wholeNumber(1));
            if (found == points.cend()) continue;
            QVector<MeasurementRow>& rows = byDiagnosis[row->wholeNumber(0)];
            for (const Point& p : *found)
                rows << MeasurementRow{p, row->wholeNumber(2), row->wholeNumber(3)};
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

