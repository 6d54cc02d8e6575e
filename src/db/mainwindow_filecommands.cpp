// Database file commands of the main window: New base, Open, Save as, Compress database.
#include "shell/mainwindow.h"

void TForm1::N11Click() {}
void TForm1::N4Click() {}
void TForm1::N5Click() {}
void TForm1::N18Click() {}
