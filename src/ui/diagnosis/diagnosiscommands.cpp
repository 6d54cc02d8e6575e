// The diagnosis page's commands: the entry rule, New diagnosis, Save, Cancel and Delete, the
// close-time save or discard, and what the page shows at each state of the session. The rows
// are written by the diagnosis records; the session conducts the device and the waits.
#include "diagnosis/diagnosiscommands.h"
#include "base/commandboundary.h"
#include "base/runstate.h"
#include "base/timeservice.h"
#include "cards/dbcontrols.h"
#include "db/databasefiles.h"
#include "db/dataset.h"
#include "device/deviceline.h"
#include "diagnosis/auriclemap.h"
#include "diagnosis/diagnosislistmodel.h"
#include "diagnosis/diagnosispage.h"
#include "diagnosis/diagnosisrecords.h"
#include "diagnosis/fieldgrid.h"
#include "diagnosis/pointsound.h"
#include "diagnosis/pointtablemodel.h"
#include "measure/liveindicators.h"
#include "measure/manualinput.h"
#include "measure/measurementengine.h"
#include "routes/routedialog.h"
#include "shell/frame.h"
#include "shell/prompts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QToolButton>

namespace {
QString fullCaption() {
    return QCoreApplication::translate("Diagnosis", "KORVEX diagnosis (full examination)");
}

// On the time service current now: a test's virtual clock, if it installed one.
ClockTimer* makeTimer(QObject* owner, const char* name, int interval) {
    auto* t = TimeService::current().createTimer(owner);
    t->setObjectName(QLatin1String(name));
    t->setInterval(interval);
    return t;
}
} // namespace

DiagnosisCommands::DiagnosisCommands(Frame& frame, DatabaseFiles& database, DeviceLine& line,
                                     const DiagnosisControls& controls, QWidget* page,
                                     QToolBar* toolBar)
    : QObject(frame.Window()), m_frame(frame), m_database(database), m_line(line),
      m_controls(controls), m_page(page), m_toolBar(toolBar) {
    setObjectName(QStringLiteral("DiagnosisCommands"));
    Timer6 = makeTimer(frame.Window(), "Timer6", 6000);
    Timer8 = makeTimer(frame.Window(), "Timer8", 4000);

    Records =
        new DiagnosisRecords(database.ADOConnection1, database.ADODataSet2, database.ADODataSet4);
    DiagPage = new DiagnosisPage(m_controls, database.ADODataSet2, database.ADODataSet4, page);
    Map = new AuricleMap(page);
    Map->SetGrid(DiagPage->DBGrid2);
    DiagPage->SetMap(Map);
    Session = new DiagnosisSession(
        line.State(), *Records, *this, [this] { return m_line.Link(); }, this);
    Live = new LiveIndicators(frame, m_controls, *DiagPage, *Map, line, Timer6, page);
    Manual =
        new ManualInput(frame, m_controls, *DiagPage, *Map, *Session, database.ADODataSet4, page);
    m_output = new WindowOutput(line);
    // The session is the engine's point store: it says where each value goes.
    Engine = new MeasurementEngine(line.State(), *Live, Session->Store(), *m_output,
                                   MeasurementEngine::Timers{Timer6, Timer8}, this);
    Session->SetEngine(Engine);
    line.SetSession(Session);
    line.SetFrameHandler(
        [this](const DecodedFrame& frame, FrameUse& use) { Engine->HandleFrame(frame, use); });
    frame.SetSession(Session);

    // The table's selected cell is where the next value goes.
    CommandBoundary::Connect(DiagPage->DBGrid2, &TFieldGrid::CurrentCellChanged, this,
                             [this](int row, int column) {
                                 if (m_line.State().DiagnosisActive)
                                     Session->SelectPoint(row, SideOfColumn(column));
                             });
    // A diagnosis deleted: its curve goes, and there is room for a new one.
    CommandBoundary::Connect(database.ADODataSet2, &QAbstractItemModel::rowsRemoved, this, [this] {
        if (QObject* series = m_page->findChild<QObject*>(QStringLiteral("Series1")))
            QMetaObject::invokeMethod(series, "clear");
        m_controls.ToolButton22->setEnabled(Records->CanCreate());
    });
    CommandBoundary::Connect(DiagPage, &DiagnosisPage::DiagnosisChosen, this, [this] {
        if (m_frame.Allows(SessionCommand::ChooseDiagnosis)) Vivod_Conva();
    });
    CommandBoundary::Connect(DiagPage, &DiagnosisPage::ListEscape, this, [this] { listEscape(); });
    CommandBoundary::Connect(DiagPage, &DiagnosisPage::ListDelete, this, [this] { listDelete(); });
    CommandBoundary::Connect(DiagPage, &DiagnosisPage::ListLeft, this,
                             [this] { m_frame.Activate(Page::Cards); });

    // "Automatic mode": the engine's switch; releasing the mouse on it gives the table the
    // keyboard.
    CommandBoundary::Connect(m_controls.CheckBox1, &QCheckBox::clicked, this, [this](bool checked) {
        Engine->CheckBox1Click(checked);
        DiagPage->DBGrid2->setFocus();
    });
    CommandBoundary::Connect(m_controls.CheckBox3, &QCheckBox::toggled, this,
                             [this](bool checked) { Engine->CheckBox3Click(checked); });

    // The commands each state of the session refuses.
    frame.Guard(SessionCommand::NewDiagnosis, {m_controls.ToolButton22, m_controls.N26});
    frame.Guard(SessionCommand::Save, {m_controls.ToolButton23, m_controls.N27});
    frame.Guard(SessionCommand::Cancel, {m_controls.ToolButton24, m_controls.N30});
    frame.Guard(SessionCommand::DeleteDiagnosis, {m_controls.ToolButton12, m_controls.N28});
    frame.Guard(SessionCommand::ManualInput, {m_controls.ToolButton11, m_controls.N33});
    frame.Guard(SessionCommand::AutomaticMode, {m_controls.ToolButton8, m_controls.N31});
    frame.Guard(SessionCommand::Routes, {m_controls.ToolButton27});
    frame.Guard(SessionCommand::Report, {m_controls.ToolButton15, m_controls.N34});
    frame.Guard(SessionCommand::FileCommands, {m_controls.N1});
    frame.Guard(SessionCommand::ChangeCard, {m_controls.N15});
    connect(&frame, &Frame::CommandStateApplied, this, [this] { applyCommandState(); });

    CommandBoundary::Connect(&frame, &Frame::PageLeft, this, [this](Page p) {
        if (p == Page::Diagnosis) TabSheet2Hide();
    });
}

void DiagnosisCommands::SetRoutesWindow(TForm8* routes) {
    m_routes = routes;
    if (routes) routes->installEventFilter(this);
}

bool DiagnosisCommands::eventFilter(QObject* watched, QEvent* event) {
    // A touch taken while the doctor chooses the route would go to a row of the full point
    // set, which the route then replaces: it would stay under the wrong point.
    if (watched == m_routes && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        Session->Store().SetHeld(event->type() == QEvent::Show);
    return QObject::eventFilter(watched, event);
}

DiagnosisCommands::~DiagnosisCommands() {
    delete m_output;
    delete Records;
}

// ---------------------------------------------------------------- small helpers

qint64 DiagnosisCommands::CurrentCardIndex() const {
    return m_database.CurrentCardIndex();
}

void DiagnosisCommands::SetDiagnosisCaption(const QString& caption) {
    m_frame.SetPageTitle(Page::Diagnosis, caption);
}

void DiagnosisCommands::gaugesToZero() {
    Live->CGauge1->setValue(0);
    Live->CGauge2->setValue(0);
}

void DiagnosisCommands::resetGauges(const QString& label2) {
    gaugesToZero();
    Live->Label2->setText(label2);
}

void DiagnosisCommands::setControlVisible(const char* name, bool visible) {
    if (auto* w = m_page->findChild<QWidget*>(QLatin1String(name))) w->setVisible(visible);
}

void DiagnosisCommands::showNoConnectionIfSilent(const QString& text) {
    if (m_line.State().NoFrameSinceStart()) m_frame.SetStatus(0, text);
}

void DiagnosisCommands::RelayoutDiagnosisGrids(int listWidth1, int listWidth2) {
    DiagPage->DBGrid1->resize(listWidth1, DiagPage->DBGrid1->height());
    DiagPage->DBGrid1->resize(listWidth2, DiagPage->DBGrid1->height());
    DiagPage->DBGrid2->resize(433, DiagPage->DBGrid2->height());
    DiagPage->DBGrid2->resize(434, DiagPage->DBGrid2->height());
    DiagPage->DBGrid1->viewport()->update();
    DiagPage->DBGrid2->viewport()->update();
}

void DiagnosisCommands::playAlarmSound() {
    // Heard whether or not the point sound is switched on: the doctor must notice.
    QApplication::beep();
    static QPointer<PointSound> sound;
    if (!sound) sound = new PointSound(this);
    sound->Play();
}

void DiagnosisCommands::listEscape() {
    if (m_frame.Allows(SessionCommand::Cancel)) {
        ToolButton24Click();
    } else if (m_frame.Allows(SessionCommand::ListReset)) {
        m_controls.ToolButton22->setEnabled(Records->CanCreate());
        m_frame.SetPageVisible(Page::Cards, true);
        m_frame.SetPageVisible(Page::Stats, true);
        resetGauges(QStringLiteral("0"));
    }
}

void DiagnosisCommands::listDelete() {
    // Only saved diagnoses are deleted, and only while none is starting or running.
    if (m_frame.Allows(SessionCommand::DeleteDiagnosis) && Records->Count() >= 1)
        ToolButton12Click();
}

void DiagnosisCommands::applyCommandState() {
    // Back from a start or a diagnosis: what it locked is free again.
    if (Session->State() == SessionState::Browsing) {
        for (QAction* a : {m_controls.N1, m_controls.N2, m_controls.N15})
            a->setEnabled(true);
        m_controls.ToolButton22->setEnabled(Records->CanCreate());
    }
    // The port can be chosen again while the device is lost; the rest of the Service menu
    // waits for the end of the diagnosis.
    const bool lost = Session->State() == SessionState::DeviceLost;
    if (m_frame.Allows(SessionCommand::PortChoice)) {
        if (lost) m_controls.N2->setEnabled(true);
        for (QAction* a : {m_controls.N18, m_controls.J1})
            a->setEnabled(!lost);
    } else {
        m_controls.N2->setEnabled(false);
    }
    DiagPage->DBGrid1->setEnabled(m_frame.Allows(SessionCommand::ChooseDiagnosis));
}

// ---------------------------------------------------------------- page entry and display

void DiagnosisCommands::TabSheet2Show() {
    // The maps and the list share the page's top left; the notes sit under the list.
    for (const char* name : {"Panel13", "Panel14"})
        if (auto* p = m_page->findChild<QWidget*>(QLatin1String(name))) p->move(1, 0);
    DiagPage->DBGrid1->move(1, 0);
    DiagPage->DBMemo3->setGeometry(DiagPage->DBMemo3->x(), 444, DiagPage->DBMemo3->width(), 161);
    // Browsing: the device reports its mode, and only the list's commands are offered.
    setControlVisible("Tok_Panel1", false);
    m_line.Send('R');
    setControlVisible("Panel4", false);
    DiagPage->DBGrid1->show();
    DiagPage->DBGrid1->setFocus();
    m_controls.ToolButton10->setChecked(false);
    m_controls.ToolButton11->setEnabled(false);
    gaugesToZero();
    for (QToolButton* b :
         {m_controls.ToolButton8, m_controls.ToolButton23, m_controls.ToolButton24})
        b->setEnabled(false);
    for (QAction* a : {m_controls.N27, m_controls.N31, m_controls.N30, m_controls.N33})
        a->setEnabled(false);
    m_line.State().UtestWhole = 0;
    // The patient's name in the caption.
    const auto text = [this](const char* f) {
        return m_database.ADODataSet1->Active() && !m_database.ADODataSet1->IsEmpty()
                   ? m_database.ADODataSet1->asString(QLatin1String(f))
                   : QString();
    };
    m_frame.SetCaption(tr("Velmora PC KORVEX      ") + text("Famili") + QLatin1Char(' ') +
                       text("Name") + QLatin1Char(' ') + text("Otches"));
    showNoConnectionIfSilent(tr("   No connection with the device "));
    Records->OpenList(CurrentCardIndex());
    // A card holds at most MaxDiagnoses diagnoses.
    const int count = Records->Count();
    m_controls.ToolButton22->setEnabled(count < DiagnosisRecords::MaxDiagnoses);
    m_controls.N26->setEnabled(count < DiagnosisRecords::MaxDiagnoses);
    // Delete, the prompt and the report need a diagnosis to act on.
    for (QObject* o : std::initializer_list<QObject*>{
             m_controls.ToolButton12, m_controls.ToolButton10, m_controls.N28, m_controls.N34})
        o->setProperty("enabled", count > 0);
    if (count == 0) DiagPage->ClearLevelBar();
    Vivod_Conva();
    m_frame.ShowToolBar(m_toolBar);
    // Both grids lay out again for the page's size.
    RelayoutDiagnosisGrids(251, 252);
}

void DiagnosisCommands::TabSheet2Hide() {
    SetDiagnosisCaption(tr("KORVEX diagnosis (Full examination)"));
}

void DiagnosisCommands::Vivod_Conva() {
    Records->ShowCurrent(CurrentCardIndex());
    // The first point selected on the left side, with its bar.
    if (Records->Count() > 0) {
        PointTableModel& points = Records->points();
        points.setCurrentRow(0);
        DiagPage->DBGrid2->SetSelectedIndex(DiagnosisPage::LeftColumn);
        DiagPage->DBMemo3->refresh();
        if (const int score = points.score(0, PointTableModel::Left); score != 0)
            DiagPage->DrawPanelCanvas(float(score));
    }
    SetDiagnosisCaption(fullCaption());
}

// ---------------------------------------------------------------- the session's view

void DiagnosisCommands::StateChanged(SessionState) {
    m_frame.ApplyCommandState();
}

void DiagnosisCommands::ShowSelectionView() {
    DiagPage->DBGrid1->show();
    m_controls.ToolButton22->setEnabled(false);
    if (QObject* series = m_page->findChild<QObject*>(QStringLiteral("Series1")))
        QMetaObject::invokeMethod(series, "clear");
    setControlVisible("Intan_Panel", true);
    setControlVisible("Panel2", true);
    gaugesToZero();
    // The running diagnosis stays the list's current one until it is saved or cancelled.
    DiagPage->DBGrid1->setEnabled(false);
    m_controls.N1->setEnabled(false);
    m_controls.N2->setEnabled(false);
    m_line.SetLinkMarker(QStringLiteral("1"));
    m_controls.N15->setEnabled(false);
    m_controls.ToolButton12->setEnabled(false);
}

void DiagnosisCommands::UndoStart() {
    m_controls.ToolButton23->setEnabled(false);
    m_controls.ToolButton24->setEnabled(false);
    m_controls.ToolButton22->setEnabled(Records->CanCreate());
    m_line.SetLinkMarker(QStringLiteral("1"));
    for (const char* name : {"Panel2", "Panel3", "Intan_Panel", "Tok_Panel1"})
        setControlVisible(name, false);
    for (QAction* a : {m_controls.N15, m_controls.N1, m_controls.N2})
        a->setEnabled(true);
    DiagPage->DBGrid1->setEnabled(true);
    if (Records->Count() > 0) Records->list().setCurrentRow(Records->Count() - 1);
    DiagPage->DBGrid1->setFocus();
    m_controls.ToolButton12->setEnabled(Records->Count() > 0);
}

void DiagnosisCommands::ShowStarted() {
    DiagPage->DBGrid2->SetSelectedIndex(DiagnosisPage::LeftColumn);
    SetDiagnosisCaption(fullCaption());
    m_controls.ToolButton11->setEnabled(true);
    m_controls.ToolButton24->setEnabled(true);
    m_controls.N26->setEnabled(false);
    m_controls.N30->setEnabled(true);
    m_controls.N28->setEnabled(false);
    m_controls.N34->setEnabled(false);
    m_controls.N33->setEnabled(true);
    m_controls.ToolButton22->setEnabled(false);
    for (Page page : {Page::Cards, Page::Stats, Page::History, Page::Routes})
        m_frame.SetPageVisible(page, false);
    DiagPage->DBGrid2->setFocus();
}

void DiagnosisCommands::ChooseRoute() {
    // Shown without a nested wait: the diagnosis goes on while the doctor chooses.
    if (TForm8* routes = m_routes) {
        routes->setWindowModality(Qt::ApplicationModal);
        routes->open();
    }
}

void DiagnosisCommands::ShowSaving() {
    for (const char* name : {"Label17", "Label2"})
        if (auto* l = m_page->findChild<QLabel*>(QLatin1String(name)))
            l->setText(QStringLiteral("0"));
}

void DiagnosisCommands::ShowSaved() {
    // The level bar held the live reading of a touch that was not taken: it shows what the
    // selected cell holds now.
    DiagPage->ADODataSet4AfterScroll();
    DiagPage->Edit1->clear();
    DiagPage->Panel6->hide();
    DiagPage->DBGrid1->setEnabled(true);
    for (Page page : {Page::Cards, Page::Stats, Page::History, Page::Routes})
        m_frame.SetPageVisible(page, true);
    m_controls.ToolButton12->setEnabled(true);
    m_controls.ToolButton8->setEnabled(false);
    m_controls.N27->setEnabled(false);
    m_controls.N30->setEnabled(false);
    for (const char* name : {"Panel3", "Panel2", "Tok_Panel1", "Intan_Panel", "Panel4"})
        setControlVisible(name, false);
    m_controls.N15->setEnabled(true);
    m_controls.ToolButton11->setChecked(false);
    m_controls.ToolButton11->setEnabled(false);
    for (const char* name : {"Panel13", "Panel14", "Panel15"})
        setControlVisible(name, false);
    m_controls.ToolButton22->setEnabled(Records->CanCreate());
    showNoConnectionIfSilent(DeviceLine::NoConnectionText());
    m_controls.N1->setEnabled(true);
    m_controls.N2->setEnabled(true);
    m_controls.ToolButton10->setChecked(false);
    m_controls.ToolButton23->setEnabled(false);
    m_controls.ToolButton24->setEnabled(false);
    DiagPage->DBGrid1->show();
}

void DiagnosisCommands::ShowCancelling() {
    for (const char* name : {"Panel13", "Panel14", "Panel15"})
        setControlVisible(name, false);
    for (const char* name : {"Label17", "Label2"})
        if (auto* l = m_page->findChild<QLabel*>(QLatin1String(name)))
            l->setText(QStringLiteral("0"));
    DiagPage->DBGrid1->setEnabled(true);
    DiagPage->Edit1->clear();
    DiagPage->Panel6->hide();
    setControlVisible("Panel1", false);
    DiagPage->DBGrid1->show();
    m_controls.ToolButton10->setChecked(false);
}

void DiagnosisCommands::ShowCancelled() {
    m_controls.ToolButton11->setChecked(false);
    m_controls.ToolButton11->setEnabled(false);
    m_controls.ToolButton23->setEnabled(false);
    m_controls.ToolButton24->setEnabled(false);
    for (QAction* a : {m_controls.N15, m_controls.N26, m_controls.N28, m_controls.N34})
        a->setEnabled(true);
    m_controls.N30->setEnabled(false);
    m_controls.N27->setEnabled(false);
    m_controls.ToolButton8->setEnabled(false);
    setControlVisible("Panel4", false);
    for (Page page : {Page::Cards, Page::Stats, Page::History, Page::Routes})
        m_frame.SetPageVisible(page, true);
    resetGauges(QString());
    for (const char* name : {"Panel2", "Panel3", "Tok_Panel1", "Intan_Panel"})
        setControlVisible(name, false);
    showNoConnectionIfSilent(DeviceLine::NoConnectionText());
    m_controls.N1->setEnabled(true);
    m_controls.N2->setEnabled(true);
    m_controls.ToolButton12->setEnabled(Records->Count() > 0);
    m_controls.ToolButton22->setEnabled(Records->CanCreate());
    Vivod_Conva();
}

void DiagnosisCommands::ShowDeviceLost(const QString& text) {
    m_frame.SetStatus(0, DeviceLine::NoConnectionText());
    playAlarmSound();
    m_frame.ApplyCommandState();
    // Said at once, but without a modal wait: the port is tried again meanwhile.
    ShowNotice(text, m_frame.Window());
}

void DiagnosisCommands::ShowDeviceBack(const QString& text) {
    m_frame.SetStatus(0, text);
    // The device selects Utest anew: the selection view until it has.
    Live->RestoreSelectionView();
    m_frame.ApplyCommandState();
}

void DiagnosisCommands::ShowTarget(int row) {
    Records->points().setCurrentRow(row);
}

void DiagnosisCommands::ShowAttention(const QString& text) {
    ::ShowAttention(text, m_frame.Window());
}

void DiagnosisCommands::ShowStoreFailed(int point, PointSide side, const QString& reason,
                                        bool first) {
    const QString sideText = side == PointSide::Left ? tr("left") : tr("right");
    m_frame.SetStatus(0, tr("   Point %1 (%2) not stored: %3").arg(point).arg(sideText, reason));
    if (!first) return;
    // Said once, without a modal wait: the device's frames go on arriving meanwhile. A file
    // fails for want of room; a server that cannot be reached is the doctor's to bring back.
    const QString advice =
        m_database.OnServer()
            ? tr("The points stored before are kept and the diagnosis stays open. The next "
                 "points are stored as soon as the server can be reached again, and Save "
                 "stores the diagnosis.")
            : tr("The points stored before are kept and the diagnosis stays "
                 "open. Make room on the disk: the next points are stored as "
                 "soon as that is possible, and Save stores the diagnosis.");
    ShowNotice(tr("Point %1 (%2 auricle) could not be stored in\n%3\n\n%4\n\n%5")
                   .arg(point)
                   .arg(sideText, QDir::toNativeSeparators(m_database.ShownName()), reason, advice),
               m_frame.Window());
}

void DiagnosisCommands::ShowRouteComplete() {
    m_frame.SetStatus(0, tr("   All points of the route are measured: press Save (F2)"));
}

void DiagnosisCommands::ShowStoredAgain() {
    m_frame.SetStatus(0, tr("   Points are stored again"));
}

bool DiagnosisCommands::AskCancel() {
    // The measured points are thrown away on Yes: Enter answers No.
    return AskDestructive(tr("cancellation of diagnosis"), tr("Cancel diagnosis ?"),
                          m_frame.Window());
}

// ---------------------------------------------------------------- new, save, cancel, delete

void DiagnosisCommands::ToolButton22Click() {
    if (!m_frame.Allows(SessionCommand::NewDiagnosis)) return;
    m_controls.ToolButton22->setEnabled(false);
    try {
        Session->New(CurrentCardIndex());
    } catch (...) {
        // The port did not open: the link's error is shown; New diagnosis can be tried again
        // once the port is put right.
        m_controls.ToolButton22->setEnabled(Records->CanCreate());
        throw;
    }
}

void DiagnosisCommands::ToolButton23Click() {
    Session->Save();
}

void DiagnosisCommands::ToolButton24Click() {
    if (!m_frame.Allows(SessionCommand::Cancel)) {
        if (Session && Session->State() == SessionState::Browsing && Engine)
            Engine->Timer8()->stop();
        return;
    }
    Session->Cancel();
}

void DiagnosisCommands::ToolButton12Click() {
    if (!m_frame.Allows(SessionCommand::DeleteDiagnosis)) return;
    const DiagnosisListModel& list = Records->list();
    if (list.currentRow() < 0) return;
    const DiagnosisListModel::Diagnosis& d = list.at(list.currentRow());
    const QString which = tr("Delete diagnosis ?\n\nDiagnosis %1 of %2")
                              .arg(d.number)
                              .arg(QLocale().toString(d.date.date(), QLocale::ShortFormat));
    if (!AskDestructive(tr("Deletion of diagnosis"), which, m_frame.Window())) return;
    Records->RemoveCurrent(CurrentCardIndex());
    Vivod_Conva();
    if (Records->Count() == 0) {
        m_controls.ToolButton12->setEnabled(false);
        m_controls.ToolButton10->setEnabled(false);
    }
}

// ---------------------------------------------------------------- closing during a diagnosis

void DiagnosisCommands::SaveAtClose() {
    setControlVisible("Panel1", false);
    DiagPage->DBGrid1->show();
    DiagPage->Label1->raise();
    DiagPage->Label1->show();
    DiagPage->DBMemo3->show();
    // The last measured value and the diagnosis row.
    Session->StoreAtClose();
    ShowMessage(tr("Diagnosis saved successfully"), m_frame.Window());
    m_frame.SetPageVisible(Page::Cards, true);
    m_frame.SetPageVisible(Page::Stats, true);
    resetGauges(QString());
    m_controls.ToolButton22->setEnabled(Records->CanCreate());
    showNoConnectionIfSilent(DeviceLine::NoConnectionText());
    m_controls.N1->setEnabled(true);
    m_controls.N2->setEnabled(true);
    m_controls.ToolButton10->setChecked(false);
}

void DiagnosisCommands::DiscardAtClose() {
    Session->DiscardAtClose();
}

void DiagnosisCommands::ToolButton8Click() {
    if (!m_frame.Allows(SessionCommand::AutomaticMode)) return;
    Engine->ToolButton8Click();
}
