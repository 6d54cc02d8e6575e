/*
 * Builds the program's windows as children of the main window and then wires them together by
 * pointer. CreateForms fills the one Forms record, gives the windows their data sources and
 * partner dialogs, and last hands the main window the dialogs its commands open. The wiring uses
 * windows from all over the record, so it has to follow the constructors.
 */
#include "shell/forms.h"
#include "cards/cardpage.h"
#include "cards/deletecard.h"
#include "cards/editcard.h"
#include "cards/newcard.h"
#include "cards/searchcard.h"
#include "db/databasefiles.h"
#include "device/portmenu.h"
#include "device/porttest.h"
#include "diagnosis/diagnosiscommands.h"
#include "reports/diagnosisreport.h"
#include "reports/doctorname.h"
#include "reports/reportoptions.h"
#include "reports/reportsettings.h"
#include "reports/statsreport.h"
#include "reports/statsreportoptions.h"
#include "routes/routedialog.h"
#include "shell/hotkeyshelp.h"
#include "shell/mainwindow.h"
#include "shell/settingswindow.h"

Forms& forms() {
    // Holds plain pointers only, so its own destruction at program exit deletes no window.
    static Forms f;
    return f;
}

QMainWindow* CreateForms(LinkFactory links) {
    Forms& f = forms();
    auto* w = new TForm1(nullptr, std::move(links));
    f.Form1 = w;
    w->FormCreate();
    // As children of the main window, the windows below are deleted with it and need no delete of
    // their own.
    QWidget* owner = w;
    f.Form2 = new TForm2(owner);
    f.Form3 = new TForm3(owner);
    f.Form5 = new TForm5(owner);
    f.Form4 = new TForm4(owner);
    f.Form6 = new TForm6(owner);
    f.Form7 = new TForm7(owner);
    f.Form8 = new TForm8(owner);
    f.FileOption = new TFileOption(owner);
    f.FIO = new TFIO(owner);
    f.FKrvReport = new TFKrvReport(owner);
    f.ReportW = new TReportW(owner);
    f.FKrvStat = new TFKrvStat(owner);
    f.RepStatW = new TRepStatW(owner);
    f.FInform = new TFInform(owner);

    // Each window gets what it works on here, once; none of them looks the others up.
    f.Form2->Attach(w->Files->ADODataSet1, w->Cards);
    f.Form3->Attach(w->Files->ADODataSet1, w->Cards);
    f.Form5->Attach(w->Files->ADODataSet1, w->Cards);
    f.Form4->Attach(w->Files->CardList);
    f.Form6->setPortMenu(w->Ports);
    f.Form8->Attach(w->Diagnosis, w->Reg);
    f.Form6->setPortTest(f.FInform);
    f.FInform->setPortMenu(w->Ports);
    f.FileOption->setNameDialog(f.FIO);
    f.ReportW->Attach(w->Files, f.FileOption, f.FKrvReport);
    f.RepStatW->Attach(w->Files, f.FileOption, f.FKrvStat);
    TForm1::Windows windows;
    windows.newCard = f.Form2;
    windows.deleteCard = f.Form3;
    windows.search = f.Form4;
    windows.editCard = f.Form5;
    windows.settings = f.Form6;
    windows.hotKeys = f.Form7;
    windows.reportSettings = f.FileOption;
    windows.routes = f.Form8;
    windows.reportOptions = f.ReportW;
    windows.statsReportOptions = f.RepStatW;
    // SetWindows copies the struct and passes the card dialogs on to Cards and the routes dialog
    // to Diagnosis. FIO, FKrvReport, FKrvStat and FInform are not in it, because the dialogs that
    // use them received them above.
    w->SetWindows(windows);
    return f.Form1;
}

QMainWindow* NewMainWindow(LinkFactory links) {
    return new TForm1(nullptr, std::move(links));
}

void DestroyForms() {
    Forms& f = forms();
    // Deleting a null pointer does nothing, so a call without windows, or a second call, is
    // harmless.
    delete f.Form1; // owns the others
    f = Forms{};
}
