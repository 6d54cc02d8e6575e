// Card index page, medical history page and the card commands of the main window.
#include "shell/mainwindow.h"

void TForm1::TabSheet1Show() {}
void TForm1::TabSheet4Show() {}
void TForm1::ToolButton6Click() {}
void TForm1::ToolButton16Click() {}
void TForm1::ToolButton17Click() {}
void TForm1::ToolButton18Click() {}
void TForm1::ToolButton19Click() {}
void TForm1::ToolButton20Click() {}
void TForm1::ToolButton21Click() {}
void TForm1::ReloadCardList() {}
