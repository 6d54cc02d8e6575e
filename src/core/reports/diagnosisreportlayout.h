#pragma once
// The diagnosis report: one diagnosis of one patient (or a blank form of the same layout) laid
// out into pages. Six kinds: 0 form by system, 1 full report by system, 2 express form by
// system, 3 express report by system, 4 form, 5 full report. Kinds 1, 3 and 5 carry the
// patient's data ("data kinds"); 0, 2 and 4 are blank forms.
#include "reports/pagemodel.h"

#include <QDate>
#include <QLocale>

class Connection;

namespace report {

struct DiagnosisReportRequest {
    int patient = 0;   // the card's index
    int diagnosis = 0; // the diagnosis number (Nomer_Izm); 0 = none
    int kind = 1;
    QString organisation;
    QString doctor;
    bool displayGraph = true; // wide table with bar images; false: narrow table
    bool symmetry = true;     // the left bar grows from right to left
    bool history = false;     // data kinds: the blocks printed
    bool conclusion = false;
    bool recommendation = true;
    QLocale locale = QLocale::system(); // decimal separator, short date
};

bool isDataKind(int kind);
bool isGroupedKind(int kind); // kinds 0..3: system headers

// What the report reads from the database.
struct DiagnosisReportData {
    struct Point {
        QString name;
        int left = 0;
        int right = 0;
        QString system;
    };
    QVector<Point> points;   // the points list, in the statement's order
    QStringList systems;     // Name_Sys of each row of the system list
    bool hasPatient = false; // the patient-and-diagnosis row exists
    QString famili, name, otches;
    int god = 0; // 0 also when empty
    QDate date;  // null when empty
    double utest = 0;
    bool pol = false;
    QString anam, recom, zakl;
};

// Reads the lists of `request.kind` and, in the data kinds, the patient and the diagnosis.
DiagnosisReportData readDiagnosisReportData(Connection& connection,
                                            const DiagnosisReportRequest& request);

// The value text of a point score: 1..15 the number, 50 "0", 51 the locale's 0.5, else "".
QString scoreText(int score, const QLocale& locale);

// The report form's memory across reports: which of the three text blocks the blank forms
// print is what the last data-kind report printed (all three before the first one).
class DiagnosisReport {
public:
    struct Blocks {
        bool history = true;
        bool conclusion = true;
        bool recommendation = true;
    };

    Document layout(const DiagnosisReportRequest& request, const DiagnosisReportData& data);
    Document run(Connection& connection, const DiagnosisReportRequest& request) {
        return layout(request, readDiagnosisReportData(connection, request));
    }
    const Blocks& blocks() const { return m_blocks; }

private:
    Blocks m_blocks;
};

} // namespace report
