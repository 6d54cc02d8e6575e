#pragma once
// The comparison of all diagnoses of one patient, point by point: the statistics page shows it
// and the statistics report prints it.
//
// Diagnoses D1..Dn come in ascending diagnosis number. Point rows P1..Pm are the points that
// any of them has a measurement row for, in ascending point number; the scores of diagnosis Dk
// are matched to them by point number. Every diagnosis the program makes carries one row per
// point, so the rows are the whole point list; a diagnosis that lacks a row leaves only that
// point without a score (NoScore) and moves no other score.
#include <QDateTime>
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

    // The score of a point a diagnosis has no row for.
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
    // no row for that point (also for r or k out of range).
    int score(Side side, int r, int k) const;
    int left(int r, int k) const { return score(Side::Left, r, k); }
    int right(int r, int k) const { return score(Side::Right, r, k); }

private:
    struct Scores {
        int left = NoScore;
        int right = NoScore;
    };
    qint64 m_patient = -1;
    QVector<Diagnosis> m_diagnoses;
    QVector<Point> m_points;
    // m_scores[k][r]: diagnosis k's scores of point row r.
    QVector<QVector<Scores>> m_scores;
};
