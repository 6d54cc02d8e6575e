#pragma once
// The comparison of all diagnoses of one patient, point by point: the statistics page shows it
// and the statistics report prints it.
//
// Diagnoses D1..Dn come in ascending diagnosis number. Point rows P1..Pm are the measurement
// rows of D1 joined with their points, in ascending point number; the scores of diagnosis Dk
// are matched to them by position in the same order (every diagnosis carries one row per
// point, so position r names the same point in every diagnosis). A position that a diagnosis
// does not reach has no score (NoScore); a position beyond D1's rows has no point (empty name,
// number 0).
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

class Connection;

class StatsModel {
public:
    struct Diagnosis {
        int number = 0; // Nomer_Izm
        QDateTime date; // Data_Izmer; invalid when empty
        QVariant utest; // Utest in volts; null when empty
    };
    struct Point {
        int number = 0; // Nomer_Toch
        QString name;   // Name_Toch
        int system = 0; // Sys_Nomer
        bool express = false;
        bool operator==(const Point&) const = default;
    };
    enum class Side { Left, Right }; // Base_Left, Base_Right

    // The score of a position the fill did not reach.
    static constexpr int NoScore = -1;

    // Rebuilds the model for the patient whose card index is `patient`, reading the open
    // connection. Everything of the previous patient is dropped first. Throws KorvexError with
    // the engine's message when a read fails; the model is then empty.
    void Load(Connection& connection, qint64 patient);
    void Clear();

    qint64 patient() const { return m_patient; }
    int DiagnosisCount() const { return int(m_diagnoses.size()); } // n
    int PointCount() const { return int(m_points.size()); }        // m
    // k and r are 0-based: diagnosis(0) is D1, point(0) is P1.
    const Diagnosis& diagnosis(int k) const { return m_diagnoses[k]; }
    const Point& point(int r) const { return m_points[r]; }
    // The score of point row r in diagnosis k: 0..255 as stored, NoScore when diagnosis k has
    // no row at position r (also for r or k out of range).
    int score(Side side, int r, int k) const;
    int left(int r, int k) const { return score(Side::Left, r, k); }
    int right(int r, int k) const { return score(Side::Right, r, k); }

    // The same scores matched by point number instead of position, for readers that list
    // points by their number (the statistics report): a diagnosis that lacks a row shifts
    // nothing. Every point that any diagnosis has a row for, in ascending point number:
    QVector<Point> MeasuredPoints() const { return m_measured; }
    // The score of point `number` in diagnosis k; NoScore when that diagnosis has no row for it.
    int scoreOfPoint(Side side, int number, int k) const;

private:
    struct Scores {
        int left = NoScore;
        int right = NoScore;
    };
    qint64 m_patient = -1;
    QVector<Diagnosis> m_diagnoses;
    QVector<Point> m_points;
    // m_scores[k][r]: the r-th measurement row of diagnosis k, in point-number order.
    QVector<QVector<Scores>> m_scores;
    // m_byNumber[k]: diagnosis k's scores by point number.
    QVector<QHash<int, Scores>> m_byNumber;
    QVector<Point> m_measured;
};
