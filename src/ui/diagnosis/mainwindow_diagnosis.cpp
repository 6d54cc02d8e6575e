// The diagnosis page's entry rule and the lifecycle of a diagnosis: new, save, cancel, delete,
// the close-time save or discard. The rows are written by the diagnosis records; the handlers
// here conduct the device, the controls and the waits around them.
#include "base/commandboundary.h"
#include "base/settingsstore.h"
#include "base/timeservice.h"
#include "cards/dbcontrols.h"
#include "db/dataset.h"
#include "device/devicelink.h"
#include "diagnosis/auriclemap.h"
#include "diagnosis/diagnosispage.h"
#include "diagnosis/diagnosisrecords.h"
#include "diagnosis/fieldgrid.h"
#include "measure/manualinput.h"
#include "routes/routedialog.h"
#include "shell/mainwindow.h"
#include "shell/prompts.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

namespace {
const QString kNotTurnedOn =
    QStringLiteral("Device in not turned on or the Com-port is not chosen\n      Check Com-port "
                   "settings\n  Turn the device on and try again.");
const QString kFullCaption = QStringLiteral("KORVEX diagnosis (full examination)");
} // namespace

void TForm1::BuildDiagnosisPage() {
    Records = new DiagnosisRecords(ADOConnection1, ADODataSet2, ADODataSet4);
    DiagPage = new DiagnosisPage(*this, ADODataSet2, ADODataSet4, TabSheet2);
    Map = new AuricleMap(TabSheet2);
    Map->SetGrid(DiagPage->DBGrid2);
    Timer7 = Map->Timer7;
    Manual = new ManualInput(*this, *DiagPage, TabSheet2);
    connect(this, &QObject::destroyed, [r = Records] { delete r; });
    CommandBoundary::Connect(ADODataSet2, &DataSet::AfterDelete, this,
                             [this] { ADODataSet2AfterDelete(); });
    // Leaving the diagnosis page.
    CommandBoundary::Connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (PageControl1->currentWidget() != TabSheet2 && m_diagnosisPageShown) TabSheet2Hide();
        m_diagnosisPageShown = PageControl1->currentWidget() == TabSheet2;
    });
}

// ---------------------------------------------------------------- small helpers

qint64 TForm1::CurrentCardIndex() const {
    if (!ADODataSet1->Active() || ADODataSet1->IsEmpty()) return 0;
    return ADODataSet1->value(QStringLiteral("index")).toLongLong();
}

void TForm1::SetDiagnosisCaption(const QString& caption) {
    PageControl1->setTabText(PageControl1->indexOf(TabSheet2), caption);
}

void TForm1::SetPageTabVisible(QWidget* page, bool visible) {
    PageControl1->setTabVisible(PageControl1->indexOf(page), visible);
}

void TForm1::GaugesToZero() {
    for (const char* gauge : {"CGauge1", "CGauge2"})
        if (QObject* g = findChild<QObject*>(QLatin1String(gauge))) g->setProperty("value", 0);
}

void TForm1::ResetGauges(const QString& label2) {
    GaugesToZero();
    if (auto* l = findChild<QLabel*>(QStringLiteral("Label2"))) l->setText(label2);
}

void TForm1::SetControlVisible(const char* name, bool visible) {
    if (auto* w = findChild<QWidget*>(QLatin1String(name))) w->setVisible(visible);
}

void TForm1::ShowNoConnectionIfSilent(const QString& text) {
    if (State.NoFrameSinceStart()) StatusBar1->setPanelText(0, text);
}

void TForm1::RelayoutDiagnosisGrids(int listWidth1, int listWidth2) {
    DiagPage->DBGrid1->resize(listWidth1, DiagPage->DBGrid1->height());
    DiagPage->DBGrid1->resize(listWidth2, DiagPage->DBGrid1->height());
    DiagPage->DBGrid2->resize(433, DiagPage->DBGrid2->height());
    DiagPage->DBGrid2->resize(434, DiagPage->DBGrid2->height());
    DiagPage->DBGrid1->viewport()->update();
    DiagPage->DBGrid2->viewport()->update();
}

void TForm1::DrawPanelCanvas(float v) {
    DiagPage->DrawPanelCanvas(v);
}

void TForm1::Draw_Shape1(bool left) {
    if (!ADODataSet4->Active() || ADODataSet4->IsEmpty()) return;
    // A point without a position puts the marker at the picture's corner.
    Map->Draw_Shape1(left, ADODataSet4->asInteger(QStringLiteral("Ind_Toch")),
                     ADODataSet4->asInteger(QStringLiteral("X1")),
                     ADODataSet4->asInteger(QStringLiteral("Y1")));
}

// ---------------------------------------------------------------- page entry and display

void TForm1::TabSheet2Show() {
    // 1.
    for (const char* name : {"Panel13", "Panel14"})
        if (auto* p = findChild<QWidget*>(QLatin1String(name))) p->move(1, 0);
    DiagPage->DBGrid1->move(1, 0);
    DiagPage->DBMemo3->setGeometry(DiagPage->DBMemo3->x(), 444, DiagPage->DBMemo3->width(), 161);
    // 2.
    SetControlVisible("Tok_Panel1", false);
    SendToDevice('R');
    SetControlVisible("Panel4", false);
    DiagPage->DBGrid1->show();
    DiagPage->DBGrid1->setFocus();
    ToolButton10->setChecked(false);
    ToolButton11->setEnabled(false);
    GaugesToZero();
    for (QToolButton* b : {ToolButton8, ToolButton23, ToolButton24})
        b->setEnabled(false);
    for (QAction* a : {N27, N31, N30, N33})
        a->setEnabled(false);
    UtestWhole = 0;
    // 3.
    const auto text = [this](const char* f) {
        return ADODataSet1->Active() && !ADODataSet1->IsEmpty()
                   ? ADODataSet1->asString(QLatin1String(f))
                   : QString();
    };
    setWindowTitle(QStringLiteral("Velmora PC KORVEX      ") + text("Famili") + QLatin1Char(' ') +
                   text("Name") + QLatin1Char(' ') + text("Otches"));
    // 4.
    ShowNoConnectionIfSilent(QStringLiteral("   No connection with the device "));
    // 5.
    Records->OpenList(CurrentCardIndex());
    // 6.
    const int count = Records->Count();
    ToolButton22->setEnabled(count < DiagnosisRecords::MaxDiagnoses);
    N26->setEnabled(count < DiagnosisRecords::MaxDiagnoses);
    // 7.
    for (QObject* o : std::initializer_list<QObject*>{ToolButton12, ToolButton10, N28, N34})
        o->setProperty("enabled", count > 0);
    if (count == 0) DiagPage->ClearLevelBar();
    // 8.
    Vivod_Conva();
    // 9.
    ShowPageToolBar(ToolBar3);
    // 10.
    RelayoutDiagnosisGrids(251, 252);
}

void TForm1::TabSheet2Hide() {
    SetDiagnosisCaption(QStringLiteral("KORVEX diagnosis (Full examination)"));
}

void TForm1::Vivod_Conva() {
    // 1.
    Records->ShowCurrent(CurrentCardIndex());
    // 2.
    if (Records->Count() > 0) {
        ADODataSet4->First();
        DiagPage->DBGrid2->SetSelectedIndex(DiagnosisPage::LeftColumn);
        DiagPage->DBMemo3->refresh();
        if (!ADODataSet4->IsEmpty() && ADODataSet4->asInteger(QStringLiteral("Base_Left")) != 0)
            DrawPanelCanvas(float(ADODataSet4->asInteger(QStringLiteral("Base_Left"))));
    }
    // 3.
    SetDiagnosisCaption(kFullCaption);
}

void TForm1::ADODataSet2AfterDelete() {
    if (QObject* series = findChild<QObject*>(QStringLiteral("Series1")))
        QMetaObject::invokeMethod(series, "clear");
    ToolButton22->setEnabled(ADODataSet2->RecordCount() < DiagnosisRecords::MaxDiagnoses);
}

// ---------------------------------------------------------------- new diagnosis

namespace {
// A failed start after the selection view was shown: the page as it was before the start.
void undoStart(TForm1& w) {
    w.ToolButton23->setEnabled(false);
    w.ToolButton24->setEnabled(false);
    w.ToolButton22->setEnabled(true);
    w.SetLinkMarker(QStringLiteral("1"));
    for (const char* name : {"Panel2", "Panel3", "Intan_Panel", "Tok_Panel1"})
        w.SetControlVisible(name, false);
    for (QAction* a : {w.N15, w.N1, w.N2})
        a->setEnabled(true);
    w.DiagnosisActive = false;
    w.DiagPage->DBGrid1->setEnabled(true);
    if (w.ADODataSet2->Active() && !w.ADODataSet2->IsEmpty()) w.ADODataSet2->Last();
    w.DiagPage->DBGrid1->setFocus();
    w.ToolButton12->setEnabled(w.ADODataSet2->Active() && w.ADODataSet2->RecordCount() > 0);
}
} // namespace

void TForm1::ToolButton22Click() {
    // A second start is not begun while one waits for the device (F5, menu, button).
    if (NewDiagnosisRunning || DiagnosisActive) return;
    NewDiagnosisRunning = true;
    struct Running {
        bool& flag;
        ~Running() { flag = false; }
    } running{NewDiagnosisRunning};

    // 1.
    ToolButton22->setEnabled(false);
    DeviceMode = QLatin1Char('2');
    ShownMode = QLatin1Char('2');
    DeviceHeard = false;
    PointPhase = false;
    // 2. An open that fails ends the command with the link's error.
    if (!VaComm1 || !VaComm1->Active()) VaComm1_Open();
    // 3. The device check: the device answers "B" with its mode report "R2".
    VaComm1->PurgeReadWrite();
    Delay(300);
    SendToDevice('B');
    Delay(1000);
    bool answered = false;
    for (int counter = 0;;) {
        Delay(20);
        if (++counter >= 100) break;
        if (QByteArrayView(FrameBytes.constData(), FrameBytes.size()).contains("R2")) {
            answered = true;
            break;
        }
    }
    if (!answered) {
        ShowAttention(kNotTurnedOn, this);
        ToolButton22->setEnabled(true);
        return;
    }
    // 4. The selection view.
    DiagPage->DBGrid1->show();
    ToolButton22->setEnabled(false);
    if (QObject* series = findChild<QObject*>(QStringLiteral("Series1")))
        QMetaObject::invokeMethod(series, "clear");
    SetControlVisible("Intan_Panel", true);
    SetControlVisible("Panel2", true);
    GaugesToZero();
    DiagnosisActive = true;
    // The running diagnosis stays the list's current one until it is saved or cancelled.
    DiagPage->DBGrid1->setEnabled(false);
    UtestWhole = 0;
    N1->setEnabled(false);
    N2->setEnabled(false);
    SetLinkMarker(QStringLiteral("1"));
    N15->setEnabled(false);
    ToolButton12->setEnabled(false);
    Delay(200);
    // 5. The data check: something must have arrived since the start.
    if (!DeviceHeard) {
        ShowAttention(kNotTurnedOn, this);
        undoStart(*this);
        return;
    }
    // 6. The records, as one change. A port that closed during the waits ends the start as a
    // failed one: nothing is stored.
    if (!VaComm1->Active()) {
        ShowAttention(kNotTurnedOn, this);
        undoStart(*this);
        return;
    }
    try {
        Records->Create(CurrentCardIndex(), QDate::currentDate());
    } catch (...) {
        undoStart(*this);
        throw;
    }
    DiagPage->DBGrid2->SetSelectedIndex(DiagnosisPage::LeftColumn);
    SetDiagnosisCaption(kFullCaption);
    ToolButton11->setEnabled(true);
    ToolButton24->setEnabled(true);
    N26->setEnabled(false);
    N30->setEnabled(true);
    N28->setEnabled(false);
    N34->setEnabled(false);
    N33->setEnabled(true);
    // 7. Lock the other pages and choose the route.
    ToolButton22->setEnabled(false);
    for (QWidget* page : {TabSheet1, TabSheet3, TabSheet4, TabSheet5})
        SetPageTabVisible(page, false);
    DiagPage->DBGrid2->setFocus();
    Timer8->start(4000);
    if (m_windows.routes) m_windows.routes->exec();
}

// ---------------------------------------------------------------- save, cancel, delete

void TForm1::ToolButton23Click() {
    // 1.
    Timer8->stop();
    // 2.
    for (const char* name : {"Label17", "Label2"})
        if (auto* l = findChild<QLabel*>(QLatin1String(name))) l->setText(QStringLiteral("0"));
    // 3.
    SendToDevice('i');
    Delay(150);
    SendToDevice('R');
    // 4.
    Records->Store();
    // 5.
    DiagnosisActive = false;
    // 6.
    DiagPage->Edit1->clear();
    DiagPage->Panel6->hide();
    DiagPage->DBGrid1->setEnabled(true);
    for (QWidget* page : {TabSheet1, TabSheet3, TabSheet4, TabSheet5})
        SetPageTabVisible(page, true);
    ToolButton12->setEnabled(true);
    ToolButton8->setEnabled(false);
    N27->setEnabled(false);
    N30->setEnabled(false);
    for (const char* name : {"Panel3", "Panel2"})
        SetControlVisible(name, false);
    N15->setEnabled(true);
    for (const char* name : {"Tok_Panel1", "Intan_Panel"})
        SetControlVisible(name, false);
    ToolButton11->setChecked(false);
    ToolButton11->setEnabled(false);
    for (const char* name : {"Panel13", "Panel14", "Panel15"})
        SetControlVisible(name, false);
    // 7.
    ToolButton22->setEnabled(Records->CanCreate());
    // 8.
    ShowNoConnectionIfSilent(QStringLiteral("   No connection with the device"));
    // 9.
    N1->setEnabled(true);
    N2->setEnabled(true);
    ToolButton10->setChecked(false);
    ToolButton23->setEnabled(false);
    ToolButton24->setEnabled(false);
    DiagPage->DBGrid1->show();
    SendToDevice('Z');
}

void TForm1::ToolButton24Click() {
    // 1.
    Timer8->stop();
    // 2.
    if (!DiagnosisActive) return;
    // 3.
    if (!AskYesNo(QStringLiteral("cancellation of diagnosis"), QStringLiteral("Cancel diagnosis ?"),
                  this))
        return;
    // 4.
    for (const char* name : {"Panel13", "Panel14", "Panel15"})
        SetControlVisible(name, false);
    DiagnosisActive = false;
    for (const char* name : {"Label17", "Label2"})
        if (auto* l = findChild<QLabel*>(QLatin1String(name))) l->setText(QStringLiteral("0"));
    DiagPage->DBGrid1->setEnabled(true);
    DiagPage->Edit1->clear();
    DiagPage->Panel6->hide();
    SetControlVisible("Panel1", false);
    ResumePending = false;
    DiagPage->DBGrid1->show();
    ToolButton10->setChecked(false);
    // 5. The device's restart sequence.
    SendToDevice('i');
    Delay(150);
    SendToDevice('Z');
    Delay(150);
    SendToDevice('B');
    Delay(150);
    SendToDevice('R');
    // 6.
    ToolButton11->setChecked(false);
    ToolButton11->setEnabled(false);
    ToolButton23->setEnabled(false);
    ToolButton24->setEnabled(false);
    for (QAction* a : {N15, N26, N28, N34})
        a->setEnabled(true);
    N30->setEnabled(false);
    N27->setEnabled(false);
    ToolButton8->setEnabled(false);
    SetControlVisible("Panel4", false);
    for (QWidget* page : {TabSheet1, TabSheet3, TabSheet4, TabSheet5})
        SetPageTabVisible(page, true);
    ResetGauges(QString());
    Timer6->stop();
    for (const char* name : {"Panel2", "Panel3", "Tok_Panel1", "Intan_Panel"})
        SetControlVisible(name, false);
    N1->setEnabled(true);
    N2->setEnabled(true);
    ToolButton12->setEnabled(ADODataSet2->RecordCount() > 0);
    // 7, 8. The measurement rows and the diagnosis row, as one change.
    Records->RemoveCurrent(CurrentCardIndex());
    // 9.
    ShowNoConnectionIfSilent(QStringLiteral("   No connection with the device"));
    N1->setEnabled(true);
    N2->setEnabled(true);
    // 10.
    Vivod_Conva();
    SendToDevice('Z');
}

void TForm1::ToolButton12Click() {
    if (DiagnosisActive) return; // the running diagnosis is ended by Cancel
    // 1.
    if (!AskYesNo(QStringLiteral("Deletion of diagnosis"), QStringLiteral("Delete diagnosis ?"),
                  this))
        return;
    // 2, 3.
    Records->RemoveCurrent(CurrentCardIndex());
    // 4.
    Vivod_Conva();
    // 5.
    if (ADODataSet2->IsEmpty()) {
        ToolButton12->setEnabled(false);
        ToolButton10->setEnabled(false);
    }
}

// ---------------------------------------------------------------- closing during a diagnosis

void TForm1::Save() {
    // 1.
    SetControlVisible("Panel1", false);
    DiagPage->DBGrid1->show();
    DiagPage->Label1->raise();
    DiagPage->Label1->show();
    DiagPage->DBMemo3->show();
    // 2. The last measured value.
    if (ADODataSet4->state() == DataSet::State::Edit) ADODataSet4->Post();
    // 3.
    ADODataSet2->Close();
    ADODataSet2->Open();
    if (!ADODataSet2->IsEmpty()) {
        ADODataSet2->Last();
        ADODataSet2->Edit();
        ADODataSet2->Post();
    }
    // 4.
    ShowMessage(QStringLiteral("Diagnosis saved successfully"), this);
    // 5.
    ToolButton22->setEnabled(true);
    SetPageTabVisible(TabSheet1, true);
    SetPageTabVisible(TabSheet3, true);
    ResetGauges(QString());
    ToolButton22->setEnabled(Records->CanCreate());
    ShowNoConnectionIfSilent(QStringLiteral("   No connection with the device"));
    N1->setEnabled(true);
    N2->setEnabled(true);
    ToolButton10->setChecked(false);
}

void TForm1::DiscardDiagnosis() {
    Records->RemoveCurrent(CurrentCardIndex());
}

// ---------------------------------------------------------------- the other tool buttons

void TForm1::ToolButton27Click() {
    if (m_windows.routes) m_windows.routes->exec();
}

void TForm1::ToolButton10Click() {
    Manual->ToolButton10Click();
}
void TForm1::ToolButton11Click() {
    Manual->ToolButton11Click();
}
