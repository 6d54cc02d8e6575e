// The main window's diagnosis steps used by shutdown. A diagnosis can only be in progress once
// the diagnosis lifecycle is built; until then DiagnosisActive stays false and these never run.
#include "shell/mainwindow.h"

void TForm1::Save() {}

void TForm1::DiscardDiagnosis() {}

// Diagnosis page and its tool bar: built with the diagnosis subsystem.
void TForm1::TabSheet2Show() {
    ShowPageToolBar(ToolBar3);
}
void TForm1::ToolButton22Click() {}
void TForm1::ToolButton23Click() {}
void TForm1::ToolButton12Click() {}
void TForm1::ToolButton24Click() {}
void TForm1::ToolButton8Click() {}
void TForm1::ToolButton10Click() {}
void TForm1::ToolButton11Click() {}
void TForm1::ToolButton27Click() {}
