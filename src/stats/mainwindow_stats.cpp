// Statistics page: built with the statistics subsystem.
#include "shell/mainwindow.h"

void TForm1::TabSheet3Show() {}
void TForm1::ToolButton4Click() {}
