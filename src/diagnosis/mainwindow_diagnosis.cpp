// The main window's diagnosis steps used by shutdown. A diagnosis can only be in progress once
// the diagnosis lifecycle is built; until then DiagnosisActive stays false and these never run.
#include "shell/mainwindow.h"

void TForm1::Save() {}

void TForm1::DiscardDiagnosis() {}
