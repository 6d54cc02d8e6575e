// The main window's report commands.
#include "reports/reportoptions.h"
#include "shell/mainwindow.h"

// "Report" (ToolButton15, N34): the options of the diagnosis report.
void TForm1::ToolButton15Click() {
    if (auto* f = m_windows.reportOptions) f->exec();
}
