#pragma once
// The statistics page: all diagnoses of the current patient compared point by point. The grid
// StringGrid2 shows the page model's bars, DBGrid3 the patient's diagnosis list as the legend
// of the bar order; the statistics tool bar ToolBar4 holds the report button. The page is
// rebuilt from the database every time it is shown and nothing on it can be edited.
#include "stats/statsmodel.h"

#include <QObject>

class Connection;
class DataSet;
class DiagnosisListModel;
class QTableView;
class QToolBar;
class QWidget;
class Frame;
class TStatsGrid;

class StatsPage : public QObject {
    Q_OBJECT
public:
    // Builds the page into `page`. `cards` gives the current patient, `diagnoses` is the
    // diagnosis page's list, which the page re-reads for the patient; `toolBar` is the
    // statistics tool bar shown on entry.
    StatsPage(Frame& frame, DataSet* cards, DiagnosisListModel* diagnoses,
              Connection* connection, QWidget* page, QToolBar* toolBar);

    // Entry rule (TabSheet3Show): tool bar, the patient's diagnosis list, window caption, and
    // the page model rebuilt for the patient.
    void Show();

    const StatsModel& model() const { return m_model; }

    TStatsGrid* StringGrid2 = nullptr;
    QTableView* DBGrid3 = nullptr;

private:
    // Gives the legend's lines the height that shows ten.
    static void fitLegendLines(QTableView* grid);

    Frame& m_frame;
    DataSet* m_cards;
    DiagnosisListModel* m_diagnoses;
    Connection* m_connection;
    QToolBar* m_toolBar;
    StatsModel m_model;
};
