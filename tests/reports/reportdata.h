#pragma once
// A database for the report tests: the template with its 87 points, two patients and their
// diagnoses. Patient 1 (Ivanova) has diagnosis 1 with five measured points and a few rows left
// unmeasured, and diagnosis 2 with one other point; patient 2 (Petrov, year of birth 0) has one
// diagnosis of one point.
#include "support/fixtures.h"

#include <QFile>
#include <QString>
#include <QStringList>

namespace reportdata {

struct Measured {
    int point;
    int left;
    int right;
};

// Diagnosis 1 of patient 1: point number, left and right score.
inline QList<Measured> firstDiagnosis() {
    return {{1, 9, 9}, {2, 50, 0}, {6, 0, 51}, {12, 3, 12}, {25, 15, 1}};
}

inline QString measurementRow(int card, int diagnosis, const Measured& m) {
    return QStringLiteral("INSERT INTO Tabl_Izmer_Krv (Ind_kl, Ind_izmer, Base_Left, Base_Right, "
                          "Ind_Toch) VALUES (%1, %2, %3, %4, %5)")
        .arg(card)
        .arg(diagnosis)
        .arg(m.left)
        .arg(m.right)
        .arg(m.point);
}

// Copies the template to `path` and fills it. `anam` goes into patient 1's history.
inline QString makeReportDatabase(const QString& path,
                                  const QString& anam = QStringLiteral("Anam text"),
                                  const QString& zakl = QStringLiteral("Zakl text"),
                                  const QString& recom = QStringLiteral("Recom text")) {
    QFile::remove(path);
    if (!QFile::copy(QStringLiteral(KORVEX_APP_DIR "/etalon.ett"), path)) return QString();
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    auto quoted = [](QString s) {
        return QLatin1Char('\'') + s.replace(QLatin1Char('\''), QLatin1String("''")) +
               QLatin1Char('\'');
    };
    QStringList sql;
    sql << QStringLiteral("INSERT INTO Card_Index (\"index\", Number, Famili, Name, Otches, God, "
                          "Date, Pol, Anam, Zakl, Recom) VALUES (1, 1, 'Ivanova', 'Anna', "
                          "'Sergeevna', 1971, 45000, 0, %1, %2, %3)")
               .arg(quoted(anam), quoted(zakl), quoted(recom))
        << QStringLiteral("INSERT INTO Card_Index (\"index\", Number, Famili, Name, Otches, God, "
                          "Date, Pol) VALUES (2, 2, 'Petrov', 'Oleg', '', 0, 45100, 1)")
        // 45292 = 2024-01-01
        << QStringLiteral("INSERT INTO Table_Date_Krv (Nomer_Izm, Ind_Kl, Data_Izmer, Utest) "
                          "VALUES (1, 1, 45292, 3.5), (2, 1, 45300, 0), (1, 2, 45310, 2.25)");
    for (const Measured& m : firstDiagnosis())
        sql << measurementRow(1, 1, m);
    // unmeasured rows of diagnosis 1
    sql << measurementRow(1, 1, {3, 0, 0}) << measurementRow(1, 1, {16, 0, 0});
    sql << measurementRow(1, 2, {7, 5, 5}) << measurementRow(2, 1, {8, 4, 0});
    fixtures::execSql(path, sql);
    return path;
}

} // namespace reportdata
