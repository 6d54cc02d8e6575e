#pragma once
// The statistics report: every diagnosis of one patient compared point by point. Each point
// prints once, in one row with up to ten small bars per side, one per diagnosis in ascending
// diagnosis number. Three kinds (numbered as the diagnosis report's): 1 all points by system,
// 3 express points by system, 5 all points in point order without systems. The fixed texts of
// this report are Russian.
#include "reports/pagemodel.h"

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

// What the report reads from the database.
struct StatisticsReportData {
    // A row of the points list: one point in one diagnosis.
    struct Row {
        QString name;   // Name_Toch
        QString system; // Name_Sys ('' in kind 5)
        int left = 0;
        int right = 0;
    };
    QVector<Row> points;     // the points list, in the statement's order
    QStringList systems;     // Name_Sys of each row of the system list
    bool hasPatient = false; // the card exists
    QString famili, name, otches;
    int god = 0; // 0 also when empty
    bool pol = false;
};

StatisticsReportData readStatisticsReportData(Connection& connection,
                                              const StatisticsReportRequest& request);

// A point group: a run of consecutive rows of the points list with the same point name and
// system name; its k-th score pair is the point's scores in the k-th diagnosis.
struct StatisticsPoint {
    QString name;
    QString system;
    QVector<int> left;
    QVector<int> right;
};
QVector<StatisticsPoint> statisticsPointGroups(const QVector<StatisticsReportData::Row>& rows);

Document layoutStatisticsReport(const StatisticsReportRequest& request,
                                const StatisticsReportData& data);
inline Document runStatisticsReport(Connection& connection,
                                    const StatisticsReportRequest& request) {
    return layoutStatisticsReport(request, readStatisticsReportData(connection, request));
}

} // namespace report
