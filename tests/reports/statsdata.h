#pragma once
// A database for the statistics report tests: the template with its 87 points and patients with
// 0, 1, 2, 3, 5, 10 and 12 diagnoses, each diagnosis with one row for every point (as the
// program makes them), one patient whose second of three diagnoses lost its rows, and two
// whose second or first of three diagnoses lacks the row of one point. The rows are
// inserted last diagnosis first, so that the report's order comes from its statements and not from
// the file.
#include "support/fixtures.h"

#include <QFile>
#include <QString>
#include <QStringList>

namespace statsdata {

struct Patient {
    int index;
    const char* famili;
    const char* name;
    const char* otches;
    int god;
    bool male;
    int diagnoses;
    int withoutRows = 0; // a diagnosis whose measurement rows are missing (0: none)
    int lacksRow = 0;    // a diagnosis that lacks the row of point kLackedPoint (0: none)
};

constexpr int kLackedPoint = 5;

// Card index, names, year of birth, sex, number of diagnoses.
inline QList<Patient> patients() {
    return {
        {3, "Sidorov", "Ivan", "Petrovich", 1960, true, 3},
        {4, "Kuznetsova", "Maria", "Ivanovna", 1985, false, 12},
        {5, "Fedorov", "Pavel", "Olegovich", 1990, true, 5},
        {6, "Orlova", "Olga", "Pavlovna", 1975, false, 2},
        {7, "Belov", "Denis", "Andreevich", 1999, true, 1},
        {8, "Nosov", "Ilya", "", 0, true, 0},
        {9, "Zaitseva", "Irina", "Viktorovna", 1968, false, 10},
        {10, "Gusev", "Roman", "Ilyich", 1955, true, 3, 2},
        {11, "Morozov", "Gleb", "Petrovich", 1980, true, 3, 0, 2},
        {12, "Lebedeva", "Vera", "Olegovna", 1982, false, 3, 0, 1},
    };
}

constexpr int kEarCenter = 1; // point 1, "Ear Center"

// The left and right score of `point` in diagnosis `diagnosis` (1-based) of `patient`: every
// score the program stores turns up (0 to 15, 50, 51). Patient 3's Ear Center has the left
// scores 3, 50, 12.
inline int leftScore(int patient, int diagnosis, int point) {
    if (patient == 3 && point == kEarCenter) return QList<int>{3, 50, 12}.at(diagnosis - 1);
    const int v = (point * 7 + diagnosis * 5 + patient) % 18;
    return v == 16 ? 50 : v == 17 ? 51 : v;
}
inline int rightScore(int patient, int diagnosis, int point) {
    if (patient == 3 && point == kEarCenter) return QList<int>{1, 51, 15}.at(diagnosis - 1);
    const int v = (point * 11 + diagnosis * 3 + patient * 2) % 18;
    return v == 16 ? 50 : v == 17 ? 51 : v;
}

// Copies the template to `path` and fills it; returns the path, empty on failure.
inline QString makeStatsDatabase(const QString& path) {
    QFile::remove(path);
    if (!QFile::copy(QStringLiteral(KORVEX_APP_DIR "/etalon.ett"), path)) return QString();
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QStringList sql;
    for (const Patient& p : patients()) {
        sql << QStringLiteral("INSERT INTO Card_Index (\"index\", Number, Famili, Name, Otches, "
                              "God, Date, Pol) VALUES (%1, %1, '%2', '%3', '%4', %5, 45000, %6)")
                   .arg(p.index)
                   .arg(QString::fromUtf8(p.famili), QString::fromUtf8(p.name),
                        QString::fromUtf8(p.otches))
                   .arg(p.god)
                   .arg(p.male ? 1 : 0);
        for (int d = p.diagnoses; d >= 1; --d) {
            sql << QStringLiteral("INSERT INTO Table_Date_Krv (Nomer_Izm, Ind_Kl, Data_Izmer, "
                                  "Utest) VALUES (%1, %2, %3, 3.5)")
                       .arg(d)
                       .arg(p.index)
                       .arg(45292 + d);
            if (d == p.withoutRows) continue;
            QStringList rows;
            for (int point = 87; point >= 1; --point)
                if (d != p.lacksRow || point != kLackedPoint)
                    rows << QStringLiteral("(%1, %2, %3, %4, %5)")
                            .arg(p.index)
                            .arg(d)
                            .arg(leftScore(p.index, d, point))
                            .arg(rightScore(p.index, d, point))
                            .arg(point);
            sql << QStringLiteral("INSERT INTO Tabl_Izmer_Krv (Ind_kl, Ind_izmer, Base_Left, "
                                  "Base_Right, Ind_Toch) VALUES ") +
                       rows.join(QLatin1String(", "));
        }
    }
    fixtures::execSql(path, sql);
    return path;
}

} // namespace statsdata
