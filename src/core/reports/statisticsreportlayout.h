#pragma once
// The statistics report: the printed statistics page, every diagnosis of one patient compared
// point by point. Each point prints once, in one row with up to ten small bars per side, one
// per diagnosis in ascending diagnosis number. Three kinds (numbered as the diagnosis
// report's): 1 all points by system, 3 express points by system, 5 all points in point order
// without systems. The fixed texts of this report are Russian.
#include "reports/pagemodel.h"

#include <QMap>

class Connection;

namespace report {

struct StatisticsReportRequest {
    int patient = 0; // the card's index
    int kind = 3;    // 1, 3 or 5
    QString organisation;
    QString doctor;
    bool symmetry = true; // the left bars grow from right to left
};

// The kind of each position of the options dialog's list: 1, 3, 5; -1 outside the list.
int statisticsKindAt(int position);

// Bars per side of a point row; the diagnoses after the tenth are not drawn.
constexpr int kStatisticsBars = 10;
// Geometry of the point row: its height, where bar image k (1-based) of either side lies.
constexpr double kStatisticsRowHeight = 64;
constexpr double kStatisticsLeftBarX = 293;
constexpr double kStatisticsRightBarX = 468;
constexpr double statisticsBarY(int k) {
    return 2 + 6 * (k - 1);
}

// What the report prints: the statistics page's comparison (stats/statsmodel.h) with the
// names of the organ systems, and the patient.
struct StatisticsReportData {
    // A point row: the point and its scores in diagnoses D1..Dn, matched as on the statistics
    // page (StatsModel::NoScore where a diagnosis's rows do not reach the row).
    struct Point {
        int number = 0; // Nomer_Toch
        QString name;   // Name_Toch
        int system = 0; // Sys_Nomer
        bool express = false;
        QVector<int> left, right;
    };
    QVector<Point> points;      // the point rows, in ascending point number
    QMap<int, QString> systems; // Nomer_Sys -> Name_Sys
    bool hasPatient = false;    // the card exists
    QString famili, name, otches;
    int god = 0; // 0 also when empty
    bool pol = false;
};

StatisticsReportData readStatisticsReportData(Connection& connection,
                                              const StatisticsReportRequest& request);

Document layoutStatisticsReport(const StatisticsReportRequest& request,
                                const StatisticsReportData& data);
inline Document runStatisticsReport(Connection& connection,
                                    const StatisticsReportRequest& request) {
    return layoutStatisticsReport(request, readStatisticsReportData(connection, request));
}

} // namespace report
