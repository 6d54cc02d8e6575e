// Statistics page: built with the statistics subsystem.
#include "shell/mainwindow.h"

void TForm1::TabSheet3Show() {
    ShowPageToolBar(ToolBar4);
}
void TForm1::ToolButton4Click() {}
