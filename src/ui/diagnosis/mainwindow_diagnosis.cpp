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
#include "diagnosis/diagnosissession.h"
#include "diagnosis/fieldgrid.h"
#include "measure/liveindicators.h"
#include "measure/manualinput.h"
#include "measure/measurementengine.h"
#include "routes/routedialog.h"
#include "shell/mainwindow.h"
#include "shell/prompts.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace {
const QString kFullCaption = QStringLiteral("KORVEX diagnosis (full examination)");
} // namespace

// Builds the page from the bottom up: the records need the datasets, the map takes its grid from
// DiagPage, and the manual input works on DiagPage too, so DiagPage has to exist before both.
// Timer7 is only a second name for the map's timer.
void TForm1::BuildDiagnosisPage() {
    Records = new DiagnosisRecords(ADOConnection1, ADODataSet2, ADODataSet4);
    DiagPage = new DiagnosisPage(*this, ADODataSet2, ADODataSet4, TabSheet2);
    Map = new AuricleMap(TabSheet2);
    Map->SetGrid(DiagPage->DBGrid2);
    Timer7 = Map->Timer7;
    Manual = new ManualInput(*this, *DiagPage, TabSheet2);
    // Records is not a child object, so it is deleted by hand when the window goes. The pointer is
    // captured by value because the window's own members are already gone when destroyed is
    // emitted.
    connect(this, &QObject::destroyed, [r = Records] { delete r; });
    CommandBoundary::Connect(ADODataSet2, &DataSet::AfterDelete, this,
                             [this] { ADODataSet2AfterDelete(); });
    // Leaving the diagnosis page.
    CommandBoundary::Connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        // m_diagnosisPageShown still holds the page before this change, so it is tested first and
        // updated afterwards. Moving between two other pages therefore does not run TabSheet2Hide.
        if (PageControl1->currentWidget() != TabSheet2 && m_diagnosisPageShown) TabSheet2Hide();
        m_diagnosisPageShown = PageControl1->currentWidget() == TabSheet2;
    });
}

// ---------------------------------------------------------------- small helpers

qint64 TForm1::CurrentCardIndex() const {
    // 0 stands for no card; TabSheet2Show, New diagnosis and Delete pass it on to the records and
    // the session as it is.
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
    // The gauges are looked up by object name and set through a property, so their type need not
    // be known here; a gauge that is not found is skipped.
    for (const char* gauge : {"CGauge1", "CGauge2"})
        if (QObject* g = findChild<QObject*>(QLatin1String(gauge))) g->setProperty("value", 0);
}

void TForm1::ResetGauges(const QString& label2) {
    GaugesToZero();
    if (auto* l = findChild<QLabel*>(QStringLiteral("Label2"))) l->setText(label2);
}

void TForm1::SetControlVisible(const char* name, bool visible) {
    // The name has to match the widget's objectName exactly. A name that matches nothing is passed
    // over silently, so renaming a panel means changing the strings in this file too.
    if (auto* w = findChild<QWidget*>(QLatin1String(name))) w->setVisible(visible);
}

void TForm1::ShowNoConnectionIfSilent(const QString& text) {
    // Once a frame has arrived since the start, the status text is left as it is.
    if (State.NoFrameSinceStart()) StatusBar1->setPanelText(0, text);
}

// Each grid gets two widths in turn. Qt ignores a resize to the present size, so two different
// widths make sure that at least one real resize happens: a list already 252 wide goes to 251 and
// back to 252. The second width is the one that stays.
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
    // Without a current point there are no coordinates to read, and the marker is left alone.
    if (!ADODataSet4->Active() || ADODataSet4->IsEmpty()) return;
    // A point without a position puts the marker at the picture's corner.
    Map->Draw_Shape1(left, ADODataSet4->asInteger(QStringLiteral("Ind_Toch")),
                     ADODataSet4->asInteger(QStringLiteral("X1")),
                     ADODataSet4->asInteger(QStringLiteral("Y1")));
}

// ---------------------------------------------------------------- page entry and display

void TForm1::TabSheet2Show() {
    // The maps and the list share the page's top left; the notes sit under the list.
    for (const char* name : {"Panel13", "Panel14"})
        if (auto* p = findChild<QWidget*>(QLatin1String(name))) p->move(1, 0);
    DiagPage->DBGrid1->move(1, 0);
    DiagPage->DBMemo3->setGeometry(DiagPage->DBMemo3->x(), 444, DiagPage->DBMemo3->width(), 161);
    // Browsing: the device reports its mode, and only the list's commands are offered.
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
    // The patient's name in the caption.
    const auto text = [this](const char* f) {
        return ADODataSet1->Active() && !ADODataSet1->IsEmpty()
                   ? ADODataSet1->asString(QLatin1String(f))
                   : QString();
    };
    setWindowTitle(QStringLiteral("Velmora PC KORVEX      ") + text("Famili") + QLatin1Char(' ') +
                   text("Name") + QLatin1Char(' ') + text("Otches"));
    ShowNoConnectionIfSilent(QStringLiteral("   No connection with the device "));
    // The list is opened for the card before Count is read, because the enabling of New, Delete,
    // the prompt and the report below rests on that number.
    Records->OpenList(CurrentCardIndex());
    // A card holds at most MaxDiagnoses diagnoses.
    const int count = Records->Count();
    ToolButton22->setEnabled(count < DiagnosisRecords::MaxDiagnoses);
    N26->setEnabled(count < DiagnosisRecords::MaxDiagnoses);
    // Delete, the prompt and the report need a diagnosis to act on.
    for (QObject* o : std::initializer_list<QObject*>{ToolButton12, ToolButton10, N28, N34})
        o->setProperty("enabled", count > 0);
    // Vivod_Conva draws no bar when there is no diagnosis, so the bar of the card shown before
    // would stay on the page without this.
    if (count == 0) DiagPage->ClearLevelBar();
    Vivod_Conva();
    ShowPageToolBar(ToolBar3);
    // Both grids lay out again for the page's size.
    RelayoutDiagnosisGrids(251, 252);
}

void TForm1::TabSheet2Hide() {
    SetDiagnosisCaption(QStringLiteral("KORVEX diagnosis (Full examination)"));
}

// Brings the page in line with the list's current diagnosis; page entry, cancelling and deleting
// all end up here. The records load first, then the point set goes to its first row and the left
// column is selected, so that the bar and the selected cell belong to the same value. The caption
// is set even when the card has no diagnosis.
void TForm1::Vivod_Conva() {
    Records->ShowCurrent(CurrentCardIndex());
    // The first point selected on the left side, with its bar.
    if (Records->Count() > 0) {
        ADODataSet4->First();
        DiagPage->DBGrid2->SetSelectedIndex(DiagnosisPage::LeftColumn);
        DiagPage->DBMemo3->refresh();
        if (!ADODataSet4->IsEmpty() && ADODataSet4->asInteger(QStringLiteral("Base_Left")) != 0)
            DrawPanelCanvas(float(ADODataSet4->asInteger(QStringLiteral("Base_Left"))));
    }
    SetDiagnosisCaption(kFullCaption);
}

void TForm1::ADODataSet2AfterDelete() {
    // The series is found by name and cleared by method name, so this code needs no chart header;
    // without a series the step is skipped.
    if (QObject* series = findChild<QObject*>(QStringLiteral("Series1")))
        QMetaObject::invokeMethod(series, "clear");
    // The deleted row may have been the one that filled the card, so New diagnosis is decided
    // again from the remaining count.
    ToolButton22->setEnabled(ADODataSet2->RecordCount() < DiagnosisRecords::MaxDiagnoses);
}

// ---------------------------------------------------------------- the session's view

namespace {
const QString kNoConnection = QStringLiteral("   No connection with the device");

// What the window shows at each moment of a diagnosis. The session decides when; the
// controls named here are the page's and the frame's.
class WindowSessionView : public SessionView {
public:
    explicit WindowSessionView(TForm1& w) : w(w) {}

    void StateChanged(SessionState) override { w.ApplySessionState(); }

    // Locks what would disturb a starting diagnosis: the list, New, Delete and the menu actions
    // N1, N2 and N15. UndoStart is the counterpart when the start fails, ShowSaved and
    // ShowCancelled when the diagnosis ends; a control locked here has to be freed in each of
    // them.
    void ShowSelectionView() override {
        w.DiagPage->DBGrid1->show();
        w.ToolButton22->setEnabled(false);
        if (QObject* series = w.findChild<QObject*>(QStringLiteral("Series1")))
            QMetaObject::invokeMethod(series, "clear");
        w.SetControlVisible("Intan_Panel", true);
        w.SetControlVisible("Panel2", true);
        w.GaugesToZero();
        // The running diagnosis stays the list's current one until it is saved or cancelled.
        w.DiagPage->DBGrid1->setEnabled(false);
        w.N1->setEnabled(false);
        w.N2->setEnabled(false);
        w.SetLinkMarker(QStringLiteral("1"));
        w.N15->setEnabled(false);
        w.ToolButton12->setEnabled(false);
    }

    void UndoStart() override {
        w.ToolButton23->setEnabled(false);
        w.ToolButton24->setEnabled(false);
        w.ToolButton22->setEnabled(w.Records->CanCreate());
        w.SetLinkMarker(QStringLiteral("1"));
        for (const char* name : {"Panel2", "Panel3", "Intan_Panel", "Tok_Panel1"})
            w.SetControlVisible(name, false);
        for (QAction* a : {w.N15, w.N1, w.N2})
            a->setEnabled(true);
        w.DiagPage->DBGrid1->setEnabled(true);
        // The list goes back to its last diagnosis, if it has any.
        if (w.ADODataSet2->Active() && !w.ADODataSet2->IsEmpty()) w.ADODataSet2->Last();
        // A disabled widget does not take the focus, so the list is enabled first.
        w.DiagPage->DBGrid1->setFocus();
        w.ToolButton12->setEnabled(w.ADODataSet2->Active() && w.ADODataSet2->RecordCount() > 0);
    }

    void ShowStarted() override {
        // Selecting the cell also reports it through CurrentCellChanged, which passes the row and
        // side to the session while a diagnosis is active.
        w.DiagPage->DBGrid2->SetSelectedIndex(DiagnosisPage::LeftColumn);
        w.SetDiagnosisCaption(kFullCaption);
        w.ToolButton11->setEnabled(true);
        w.ToolButton24->setEnabled(true);
        w.N26->setEnabled(false);
        w.N30->setEnabled(true);
        w.N28->setEnabled(false);
        w.N34->setEnabled(false);
        w.N33->setEnabled(true);
        w.ToolButton22->setEnabled(false);
        // With the other tabs hidden the doctor cannot leave the page during the diagnosis;
        // ShowSaved and ShowCancelled bring the tabs back.
        for (QWidget* page : {w.TabSheet1, w.TabSheet3, w.TabSheet4, w.TabSheet5})
            w.SetPageTabVisible(page, false);
        w.DiagPage->DBGrid2->setFocus();
    }

    void ChooseRoute() override {
        // Shown without a nested wait: the diagnosis goes on while the doctor chooses.
        if (TForm8* routes = w.windows().routes) {
            routes->setWindowModality(Qt::ApplicationModal);
            routes->open();
        }
    }

    void ShowSaving() override {
        for (const char* name : {"Label17", "Label2"})
            if (auto* l = w.findChild<QLabel*>(QLatin1String(name)))
                l->setText(QStringLiteral("0"));
    }

    void ShowSaved() override {
        // The entry box is emptied as well as hidden, so that a half-typed value does not turn up
        // at the next manual entry.
        w.DiagPage->Edit1->clear();
        w.DiagPage->Panel6->hide();
        w.DiagPage->DBGrid1->setEnabled(true);
        for (QWidget* page : {w.TabSheet1, w.TabSheet3, w.TabSheet4, w.TabSheet5})
            w.SetPageTabVisible(page, true);
        w.ToolButton12->setEnabled(true);
        w.ToolButton8->setEnabled(false);
        w.N27->setEnabled(false);
        w.N30->setEnabled(false);
        for (const char* name : {"Panel3", "Panel2", "Tok_Panel1", "Intan_Panel", "Panel4"})
            w.SetControlVisible(name, false);
        w.N15->setEnabled(true);
        w.ToolButton11->setChecked(false);
        w.ToolButton11->setEnabled(false);
        for (const char* name : {"Panel13", "Panel14", "Panel15"})
            w.SetControlVisible(name, false);
        // Asked anew instead of simply enabled: the card may have reached its limit with this
        // diagnosis.
        w.ToolButton22->setEnabled(w.Records->CanCreate());
        w.ShowNoConnectionIfSilent(kNoConnection);
        w.N1->setEnabled(true);
        w.N2->setEnabled(true);
        w.ToolButton10->setChecked(false);
        w.ToolButton23->setEnabled(false);
        w.ToolButton24->setEnabled(false);
        w.DiagPage->DBGrid1->show();
    }

    // The first half of cancelling clears the measuring panels and the entry box and gives the
    // list back. The commands, the other pages and the shown record follow in ShowCancelled.
    void ShowCancelling() override {
        for (const char* name : {"Panel13", "Panel14", "Panel15"})
            w.SetControlVisible(name, false);
        for (const char* name : {"Label17", "Label2"})
            if (auto* l = w.findChild<QLabel*>(QLatin1String(name)))
                l->setText(QStringLiteral("0"));
        w.DiagPage->DBGrid1->setEnabled(true);
        w.DiagPage->Edit1->clear();
        w.DiagPage->Panel6->hide();
        w.SetControlVisible("Panel1", false);
        w.DiagPage->DBGrid1->show();
        w.ToolButton10->setChecked(false);
    }

    void ShowCancelled() override {
        w.ToolButton11->setChecked(false);
        w.ToolButton11->setEnabled(false);
        w.ToolButton23->setEnabled(false);
        w.ToolButton24->setEnabled(false);
        for (QAction* a : {w.N15, w.N26, w.N28, w.N34})
            a->setEnabled(true);
        w.N30->setEnabled(false);
        w.N27->setEnabled(false);
        w.ToolButton8->setEnabled(false);
        w.SetControlVisible("Panel4", false);
        for (QWidget* page : {w.TabSheet1, w.TabSheet3, w.TabSheet4, w.TabSheet5})
            w.SetPageTabVisible(page, true);
        w.ResetGauges(QString());
        for (const char* name : {"Panel2", "Panel3", "Tok_Panel1", "Intan_Panel"})
            w.SetControlVisible(name, false);
        w.ShowNoConnectionIfSilent(kNoConnection);
        w.N1->setEnabled(true);
        w.N2->setEnabled(true);
        // Cancelling can leave the card without a diagnosis, and then there is nothing for Delete
        // to act on.
        w.ToolButton12->setEnabled(w.ADODataSet2->RecordCount() > 0);
        w.ToolButton22->setEnabled(w.Records->CanCreate());
        // Comes last, since it reloads the shown diagnosis and its points from what is left in the
        // list.
        w.Vivod_Conva();
    }

    void ShowDeviceLost(const QString& text) override {
        w.StatusBar1->setPanelText(0, kNoConnection);
        w.PlayAlarmSound();
        // Applied before the notice, so that the commands already match the lost connection when
        // the doctor reads it; in that state the port choice is opened.
        w.ApplySessionState();
        // Said at once, but without a modal wait: the port is tried again meanwhile.
        ShowNotice(text, &w);
    }

    void ShowDeviceBack(const QString& text) override {
        w.StatusBar1->setPanelText(0, text);
        // The device selects Utest anew: the selection view until it has.
        w.Live->RestoreSelectionView();
        // Runs after the selection view is restored, so that the state's refusals have the last
        // word on the controls.
        w.ApplySessionState();
    }

    void ShowTarget(int row) override {
        DataSet* points = w.ADODataSet4;
        // Rows count from 0: with 40 points, row 39 is the last and row 40 is ignored. A target
        // that is already current is left alone, because moving the point set moves the grid's
        // cell too, and that is reported back to the session as a selection.
        if (points->Active() && points->RecNo() != row && row < points->RecordCount())
            points->MoveTo(row);
    }

    // The leading colons are needed: inside the class this method's name hides the global
    // function, and the call with two arguments would not compile.
    void ShowAttention(const QString& text) override { ::ShowAttention(text, &w); }

    // Each failure replaces the status text, but only the first one opens a notice, so a full disk
    // does not bring up a window for every point.
    void ShowStoreFailed(int point, PointSide side, const QString& reason, bool first) override {
        const QString sideText =
            side == PointSide::Left ? QStringLiteral("left") : QStringLiteral("right");
        // The side and the reason go in with one arg call, which replaces both in a single pass,
        // so a percent sign in the system's reason is not taken for a placeholder. Point 7 on the
        // left reads "Point 7 (left) not stored: " and the reason.
        w.StatusBar1->setPanelText(
            0, QStringLiteral("   Point %1 (%2) not stored: %3").arg(point).arg(sideText, reason));
        if (!first) return;
        // Said once, without a modal wait: the device's frames go on arriving meanwhile.
        ShowNotice(QStringLiteral("Point %1 (%2 auricle) could not be stored in\n%3\n\n%4\n\n"
                                  "The points stored before are kept and the diagnosis stays "
                                  "open. Make room on the disk: the next points are stored as "
                                  "soon as that is possible, and Save stores the diagnosis.")
                       .arg(point)
                       .arg(sideText, QDir::toNativeSeparators(w.Db_Path), reason),
                   &w);
    }

    void ShowRouteComplete() override {
        w.StatusBar1->setPanelText(
            0, QStringLiteral("   All points of the route are measured: press Save (F2)"));
    }

    void ShowStoredAgain() override {
        w.StatusBar1->setPanelText(0, QStringLiteral("   Points are stored again"));
    }

    bool AskCancel() override {
        // The measured points are thrown away on Yes: Enter answers No.
        return AskDestructive(QStringLiteral("cancellation of diagnosis"),
                              QStringLiteral("Cancel diagnosis ?"), &w);
    }

private:
    TForm1& w;
};

// Gives the view an owner. The view is a plain object without a parent, while the holder is a
// child of the window and is deleted with it, so the view stays alive after BuildDiagnosisSession
// returns.
class SessionViewHolder : public QObject {
public:
    SessionViewHolder(TForm1& w) : QObject(&w), view(w) {}
    WindowSessionView view;
};
} // namespace

void TForm1::BuildDiagnosisSession() {
    auto* holder = new SessionViewHolder(*this);
    // The session gets a function for the device link, not the link itself: the link is made sure
    // of at the moment it is asked for, and VaComm1 is read only then.
    Session = new DiagnosisSession(
        State, *Records, holder->view,
        [this] {
            ensureDeviceLink();
            return VaComm1;
        },
        this);
    // The table's selected cell is where the next value goes.
    CommandBoundary::Connect(DiagPage->DBGrid2, &TFieldGrid::CurrentCellChanged, this,
                             [this](int row, int column) {
                                 // While browsing, a click in the table just looks at a value;
                                 // only during a diagnosis does the cell become the target of the
                                 // next one.
                                 if (DiagnosisActive)
                                     Session->SelectPoint(row, SideOfColumn(column));
                             });
}

bool TForm1::Allows(SessionCommand command) const {
    // Until the session is built nothing is refused, so handlers that run during start-up are not
    // blocked.
    return !Session || Session->Allows(command);
}

// Runs at every state change and mostly only takes away. The browsing block first frees what a
// diagnosis locked, then the refusals are laid over it; in the other order a refused command could
// come out enabled.
void TForm1::ApplySessionState() {
    if (!Session) return;
    // Commands the state refuses are disabled; what the state allows keeps the enabling
    // its own handlers gave it.
    const auto refuse = [this](SessionCommand c, std::initializer_list<QObject*> controls) {
        if (Allows(c)) return;
        // Tool buttons and menu actions share only QObject as a base, so the enabling goes through
        // the property both of them have.
        for (QObject* o : controls)
            o->setProperty("enabled", false);
    };
    if (Session->State() == SessionState::Browsing) {
        // Back from a start or a diagnosis: what it locked is free again.
        for (QAction* a : {N1, N2, N15})
            a->setEnabled(true);
        ToolButton22->setEnabled(Records->CanCreate());
    }
    refuse(SessionCommand::NewDiagnosis, {ToolButton22, N26});
    refuse(SessionCommand::Save, {ToolButton23, N27});
    refuse(SessionCommand::Cancel, {ToolButton24, N30});
    refuse(SessionCommand::DeleteDiagnosis, {ToolButton12, N28});
    refuse(SessionCommand::ManualInput, {ToolButton11, N33});
    refuse(SessionCommand::AutomaticMode, {ToolButton8, N31});
    refuse(SessionCommand::Routes, {ToolButton27});
    refuse(SessionCommand::Report, {ToolButton15, N34});
    refuse(SessionCommand::FileCommands, {N1});
    refuse(SessionCommand::ChangeCard, {N15});
    // The port can be chosen again while the device is lost; the rest of the Service menu
    // waits for the end of the diagnosis.
    const bool lost = Session->State() == SessionState::DeviceLost;
    // Three cases. Port choice allowed and device lost: N2 is opened, but N18 and J1 are off.
    // Allowed with the device present: N18 and J1 are on and N2 keeps its state. Refused: N2 is
    // off, and the other two are not touched.
    if (Allows(SessionCommand::PortChoice)) {
        if (lost) N2->setEnabled(true);
        for (QAction* a : {N18, J1})
            a->setEnabled(!lost);
    } else {
        N2->setEnabled(false);
    }
    // Unlike the commands above, the list and the tab bar are set both ways, so the state alone
    // decides them and overrides an earlier setEnabled.
    if (DiagPage) DiagPage->DBGrid1->setEnabled(Allows(SessionCommand::ChooseDiagnosis));
    PageControl1->tabBar()->setEnabled(Allows(SessionCommand::ChangePage));
}

// ---------------------------------------------------------------- new, save, cancel, delete

void TForm1::ToolButton22Click() {
    if (!Allows(SessionCommand::NewDiagnosis)) return;
    // Disabled before the start, so that a second click cannot ask for another diagnosis while New
    // is still at work. After a success the session's view decides about the button.
    ToolButton22->setEnabled(false);
    try {
        Session->New(CurrentCardIndex());
    } catch (...) {
        // The port did not open: the link's error is shown; New diagnosis can be tried again
        // once the port is put right.
        ToolButton22->setEnabled(Records->CanCreate());
        // Passed on after the button is put right, so that the caller still learns of the failure.
        throw;
    }
}

void TForm1::ToolButton23Click() {
    Session->Save();
}

void TForm1::ToolButton24Click() {
    if (!Allows(SessionCommand::Cancel)) {
        // Cancel while browsing has no diagnosis to end, but it still stops the engine's Timer8.
        // In other states that refuse Cancel the click does nothing.
        if (Session && Session->State() == SessionState::Browsing && Engine)
            Engine->Timer8()->stop();
        return;
    }
    Session->Cancel();
}

void TForm1::ToolButton12Click() {
    if (!Allows(SessionCommand::DeleteDiagnosis)) return;
    // The question below reads the number and date of the current row, so there has to be one.
    if (!ADODataSet2->Active() || ADODataSet2->IsEmpty()) return;
    const QString which =
        QStringLiteral("Delete diagnosis ?\n\nDiagnosis %1 of %2")
            .arg(ADODataSet2->asInteger(QStringLiteral("Nomer_Izm")))
            .arg(QLocale().toString(ADODataSet2->asDate(QStringLiteral("Data_Izmer")),
                                    QLocale::ShortFormat));
    // The question names the diagnosis by its number and date, and nothing has been changed yet
    // when the answer is No.
    if (!AskDestructive(QStringLiteral("Deletion of diagnosis"), which, this)) return;
    Records->RemoveCurrent(CurrentCardIndex());
    // The list now stands on another diagnosis or on none, so the points, the bar and the caption
    // are brought up to date.
    Vivod_Conva();
    // After the last diagnosis is gone, Delete and the prompt have nothing to work on. New
    // diagnosis is seen to by ADODataSet2AfterDelete.
    if (ADODataSet2->IsEmpty()) {
        ToolButton12->setEnabled(false);
        ToolButton10->setEnabled(false);
    }
}

// ---------------------------------------------------------------- closing during a diagnosis

void TForm1::Save() {
    // The list and the notes are brought back to the front before anything is stored, so they are
    // on the page when the message appears.
    SetControlVisible("Panel1", false);
    DiagPage->DBGrid1->show();
    DiagPage->Label1->raise();
    DiagPage->Label1->show();
    DiagPage->DBMemo3->show();
    // The last measured value and the diagnosis row.
    Session->StoreAtClose();
    // Reached only when StoreAtClose returns: an exception from it skips both the message and the
    // unlocking that follows.
    ShowMessage(QStringLiteral("Diagnosis saved successfully"), this);
    SetPageTabVisible(TabSheet1, true);
    SetPageTabVisible(TabSheet3, true);
    ResetGauges(QString());
    ToolButton22->setEnabled(Records->CanCreate());
    ShowNoConnectionIfSilent(kNoConnection);
    N1->setEnabled(true);
    N2->setEnabled(true);
    ToolButton10->setChecked(false);
}

void TForm1::DiscardDiagnosis() {
    Session->DiscardAtClose();
}

// ---------------------------------------------------------------- the other tool buttons

void TForm1::ToolButton27Click() {
    // exec waits here until the dialog is closed. During a diagnosis ChooseRoute uses open
    // instead, which returns at once.
    if (m_windows.routes) m_windows.routes->exec();
}

void TForm1::ToolButton10Click() {
    Manual->ToolButton10Click();
}
void TForm1::ToolButton11Click() {
    Manual->ToolButton11Click();
}
