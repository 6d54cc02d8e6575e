#pragma once
// Every window of the program, created once at start-up in a fixed order and hidden until a
// command shows it.
#include "device/linksource.h"

class QMainWindow;
class TForm2;
class TForm3;
class TForm4;
class TForm5;
class TForm6;
class TForm7;
class TForm8;
class TFileOption;
class TFIO;
class TFKrvReport;
class TReportW;
class TFKrvStat;
class TRepStatW;
class TFInform;

struct Forms {
    QMainWindow* Form1 = nullptr; // the main window (TForm1)
    TForm2* Form2 = nullptr;
    TForm3* Form3 = nullptr;
    TForm5* Form5 = nullptr;
    TForm4* Form4 = nullptr;
    TForm6* Form6 = nullptr;
    TForm7* Form7 = nullptr;
    TForm8* Form8 = nullptr;
    TFileOption* FileOption = nullptr;
    TFIO* FIO = nullptr;
    TFKrvReport* FKrvReport = nullptr;
    TReportW* ReportW = nullptr;
    TFKrvStat* FKrvStat = nullptr;
    TRepStatW* RepStatW = nullptr;
    TFInform* FInform = nullptr;
};

Forms& forms();

// Creates the windows, the main window first (its construction runs
// the start-up steps and the splash), then its FormCreate, then the others, and hands each
// window what it works on. Returns the main window. An error escapes.
// The one place that knows every window: nothing else reaches them through forms() (tests
// may, to find a window).
// `links` makes the main window's device link (empty: the serial link).
QMainWindow* CreateForms(LinkFactory links = {});
// A main window on its own (without the other windows), its construction as in CreateForms.
QMainWindow* NewMainWindow(LinkFactory links = {});
// Destroys them in reverse order.
void DestroyForms();
