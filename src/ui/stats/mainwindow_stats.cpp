// The statistics page in the main window.
#include "db/dataset.h"
#include "reports/statsreportoptions.h"
#include "shell/mainwindow.h"
#include "stats/statsgrid.h"
#include "stats/statspage.h"

void TForm1::BuildStatsPage() {
    if (Stats) return;
    Stats = new StatsPage(*this, ADODataSet1, ADODataSet2, ADOConnection1, TabSheet3, ToolBar4);
    StringGrid2 = Stats->StringGrid2;
    DBGrid3 = Stats->DBGrid3;
}

void TForm1::TabSheet3Show() {
    BuildStatsPage();
    Stats->Show();
}
// The statistics report (ToolButton4): its options dialog, modally.
void TForm1::ToolButton4Click() {
    if (auto* f = m_windows.statsReportOptions) f->exec();
}
