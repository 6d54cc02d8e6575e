#include "shell/mainwindow.h"
#include "base/commandboundary.h"
#include "base/korvexerror.h"
#include "base/settingsstore.h"
#include "base/timeservice.h"
#include "cards/cardlistmodel.h"
#include "cards/cardpage.h"
#include "cards/historypage.h"
#include "db/databasefiles.h"
#include "device/deviceline.h"
#include "device/portmenu.h"
#include "diagnosis/diagnosiscommands.h"
#include "measure/manualinput.h"
#include "measure/measurementengine.h"
#include "reports/reportoptions.h"
#include "reports/statsreportoptions.h"
#include "routes/routedialog.h"
#include "routes/routeeditor.h"
#include "shell/frame.h"
#include "shell/korvexapplication.h"
#include "shell/prompts.h"
#include "shell/splash.h"
#include "shell/statusbar.h"
#include "stats/statspage.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

namespace {
// The folder part of a path, or "" when it has none.
QString folderPart(const QString& path) {
    const int slash =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return slash < 0 ? QString() : path.left(slash + 1);
}
} // namespace

// ---------------------------------------------------------------- TForm1

void TForm1::SetWindows(const Windows& windows) {
    m_windows = windows;
    Cards->SetDialogs(windows.newCard, windows.deleteCard, windows.search, windows.editCard);
    Diagnosis->SetRoutesWindow(windows.routes);
}

TForm1::TForm1(QWidget* parent, LinkFactory links) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form1"));
    InstallErrorMessages();
    setWindowTitle(QStringLiteral("Velmora-ПК-KORVEX"));
    m_startDir = QDir::currentPath();
    m_reg = std::make_unique<SettingsStore>();
    Reg = m_reg.get();
    buildFrame();
    buildPages(std::move(links));
    if (auto* database = findChild<QLabel*>(QStringLiteral("DatabaseName")))
        connect(Files->ADOConnection1, &Connection::AfterConnect, database, [this, database] {
            database->setText(Files->OnServer()
                                  ? tr("Server: %1").arg(Files->ShownName())
                                  : QDir::toNativeSeparators(Files->ADOConnection1->filePath()));
        });
    // The window sees every key before its controls (hot keys).
    qApp->installEventFilter(this);

    // The Utest entry and display panels sit at the top right of the diagnosis page.
    for (const char* name : {"Panel4", "Panel3"})
        if (auto* p = findChild<QWidget*>(QLatin1String(name))) p->move(704, 0);

    // First start: the main key holds no values of its own. A settings file that only
    // has a subkey (port names written by hand) or only the language (chosen by whoever
    // installed the program) is still a first start.
    if (!Reg->KeyHasValues(SettingsStore::MainKey, {QStringLiteral("Language")}))
        Reg->WriteFirstStartDefaults();

    // The database the doctor used last: a file, or the clinic's server.
    Reg->OpenKey(SettingsStore::MainKey, true);
    Files->Db_Path = Reg->ReadString(QStringLiteral("Path"));
    Files->Server = Connection::ServerOf(Reg->ReadString(QStringLiteral("Server")));

    // The card list opens in the order the doctor chose last, read when the file connects.
    Cards->Sort_Key = Reg->ReadString(QStringLiteral("SortMet"));
    Cards->PrepareCardList();

    // The card table is the first thing the doctor sees: until the window has been painted,
    // the card list reads only what it shows, and the rest waits (otherwise it is read in turns
    // of the event loop that the splash and the first showing of the window run).
    Files->CardList->holdRest(true);

    // A missing or unusable file falls back to default.vlm before anything reads it.
    Files->CheckDatabaseAtStart();

    // First start: the program's folder becomes WorkDir and Path a full path.
    Reg->OpenKey(SettingsStore::MainKey, true);
    if (Reg->ReadString(QStringLiteral("WorkDir")).isEmpty()) {
        const QString full =
            QFileInfo(QDir::current(), QStringLiteral("data.vlm")).absoluteFilePath();
        const QString workDir = folderPart(QDir::toNativeSeparators(full));
        Reg->WriteString(QStringLiteral("WorkDir"), workDir);
        // A path that is already absolute (a folder given in the settings) stays as it is.
        const QString& path = Files->Db_Path;
        Reg->WriteString(QStringLiteral("Path"),
                         QFileInfo(path).isAbsolute() ? path : workDir + path);
    }

    // The capture settings: stable samples that take a point, and the pause after it.
    m_state.StableThreshold = IntegerSetting(QStringLiteral("Porog"));
    // No point can be taken on fewer than one stable sample: a threshold of 0 or less would
    // take a point on every frame without contact.
    if (m_state.StableThreshold < 1 || m_state.StableThreshold > 10000) {
        Prompts::instance().message(
            this, Prompts::Kind::Warning, applicationTitle(),
            tr("The setting Porog = %1 is out of its range (1 to 10000): 70 is used.")
                    .arg(m_state.StableThreshold) +
                Reg->resetAdvice(),
            QMessageBox::Ok, QMessageBox::Ok);
        m_state.StableThreshold = 70;
    }
    m_state.PauseMs = IntegerSetting(QStringLiteral("Pause"));

    // Automatic mode and sound as they were left.
    DiagnosisControls& d = m_diagnosis;
    d.CheckBox1->setChecked(BooleanSetting(QStringLiteral("Auto")));
    d.ToolButton8->setChecked(d.CheckBox1->isChecked());
    d.N31->setChecked(d.ToolButton8->isChecked()); // the menu's mark starts with the button
    d.CheckBox3->setChecked(BooleanSetting(QStringLiteral("Sound")));
    Diagnosis->Engine->SetModesAtStart(d.CheckBox1->isChecked(), d.CheckBox3->isChecked());

    // File commands, the legend hidden until a diagnosis shows the map, date and version.
    for (const char* name : {"N4", "N5"})
        if (auto* a = findChild<QAction*>(QLatin1String(name))) a->setEnabled(true);
    if (auto* p = findChild<QWidget*>(QStringLiteral("Panel1"))) p->hide();
    StatusBar1->setPanelText(1, tr("Today ") +
                                    QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    StatusBar1->setPanelText(2,
                             tr("Ver %1.%2").arg(KORVEX_VERSION_MAJOR).arg(KORVEX_VERSION_MINOR));

    // The program opens on the card index, with no frame heard from the device yet.
    Shell->Select(Page::Cards);
    Line->SetLinkMarker(QStringLiteral("1"));

    // Availability scan, then the configured port number.
    Ports->Start_Prog();
    Reg->OpenKey(SettingsStore::MainKey, true);
    Ports->ComPortNumber = IntegerSetting(QStringLiteral("Com_Port"));

    Cards->OpenCardList();

    Ports->OpenConfiguredPort();

    // Relative paths (pictures, sound, temp.vlm) are the working folder's.
    Reg->OpenKey(SettingsStore::MainKey, true);
    const QString workDir = Reg->ReadString(QStringLiteral("WorkDir"));
    if (!workDir.isEmpty()) QDir::setCurrent(workDir);

    Routes->LoadRouteNames();

    ShowSplash();

    // Every page of the file is read once the window is up, on a worker thread.
    QTimer::singleShot(0, Files, &DatabaseFiles::StartPageCheck);
}

TForm1::~TForm1() = default;

int TForm1::IntegerSetting(const QString& name) {
    try {
        return SettingsStore::ToInteger(name, Reg->ReadString(name));
    } catch (const KorvexError& e) {
        throw KorvexError(e.message() + Reg->resetAdvice());
    }
}

bool TForm1::BooleanSetting(const QString& name) {
    try {
        return SettingsStore::ToBoolean(name, Reg->ReadString(name));
    } catch (const KorvexError& e) {
        throw KorvexError(e.message() + Reg->resetAdvice());
    }
}

void TForm1::buildFrame() {
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setFocusPolicy(Qt::NoFocus);
    // Like the classic window, the frame can be made narrower than its pages: they are clipped
    // rather than holding the window open (the status bar follows the width down to 800 px).
    PageControl1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    const char* pageCaptions[5] = {QT_TR_NOOP("Card index"), QT_TR_NOOP("KORVEX diagnosis"),
                                   QT_TR_NOOP("Statistics"), QT_TR_NOOP("Past medical history"),
                                   QT_TR_NOOP("Routes")};
    for (int i = 0; i < 5; ++i) {
        TabSheet[i] = new QWidget(PageControl1);
        TabSheet[i]->setObjectName(QStringLiteral("TabSheet%1").arg(i + 1));
        PageControl1->addTab(TabSheet[i], tr(pageCaptions[i]));
    }
    setCentralWidget(PageControl1);

    StatusBar1 = new StatusBar(this);
    auto* sb = new QStatusBar(this);
    sb->setSizeGripEnabled(false); // the last panel needs the room; the window is maximised
    sb->addWidget(StatusBar1, 1);
    // Which database the program works on: the file, or the clinic's server.
    auto* database = new QLabel(sb);
    database->setObjectName(QStringLiteral("DatabaseName"));
    sb->addPermanentWidget(database);
    setStatusBar(sb);

    Shell = new Frame(*this, *PageControl1, *StatusBar1, this);
    CommandBoundary::Connect(Shell, &Frame::PageEntered, this, [this] { PageControl1Change(); });

    // One tool bar per page in the cool bar; each page's entry rule shows its own.
    buildToolBars();
    buildMenus();

    m_diagnosis.CheckBox1 = new QCheckBox(tr("Automatic mode"), TabSheet[1]);
    m_diagnosis.CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    m_diagnosis.CheckBox3 = new QCheckBox(tr("Sound"), TabSheet[1]);
    m_diagnosis.CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    // Both sit on the Utest panel, which stays hidden until a diagnosis measures.
    m_diagnosis.CheckBox1->hide();
    m_diagnosis.CheckBox3->hide();
}

void TForm1::buildPages(LinkFactory links) {
    Files = new DatabaseFiles(*Shell, *Reg, m_startDir, this);
    Line = new DeviceLine(m_state, *Shell, std::move(links), this);
    Line->Link();
    Ports = new PortMenu(*Line, *Shell, *Reg, m_portMenu);
    Cards = new CardPage(*Shell, *Files, *Line, TabSheet[0], ToolBar[1]);
    m_diagnosis.ToolButton21 = Cards->ToolButton21;
    History = new HistoryPage(*Shell, Files->ADODataSet1, TabSheet[3], ToolBar[0]);
    Diagnosis = new DiagnosisCommands(*Shell, *Files, *Line, m_diagnosis, TabSheet[1], ToolBar[2]);
    Stats = new StatsPage(*Shell, Files->ADODataSet1, Files->ADODataSet2, Files->ADOConnection1,
                          TabSheet[2], ToolBar[3]);
    Routes = new RouteEditor(*Shell, Files->ADODataSet3, Files->ADOConnection1, TabSheet[4], Reg,
                             ToolBar[4]);
}

void TForm1::ShowSplash() {
    auto* splash = new TForm9(nullptr);
    splash->Timer1->setInterval(TForm9::displayMs);
    splash->Timer1->start();
    splash->exec();
    delete splash;
}

void TForm1::FormCreate() {
    Reg->OpenKey(SettingsStore::MainKey, true);
    Files->Db_Path = Reg->ReadString(QStringLiteral("Path"));
    const QString workDir = Reg->ReadString(QStringLiteral("WorkDir"));
    if (!workDir.isEmpty()) QDir::setCurrent(workDir);
}

void TForm1::FormShow() {
    const int h = height();
    for (const char* name : {"Panel8", "Panel7"})
        if (auto* p = findChild<QWidget*>(QLatin1String(name)))
            p->setFixedHeight(std::max(0, h - 130));
    for (const char* name : {"ListBox1", "ListBox2"})
        if (auto* p = findChild<QWidget*>(QLatin1String(name)))
            p->setFixedHeight(std::max(0, h - 190));
    Line->Send('R');
}

void TForm1::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (!m_shownOnce) {
        m_shownOnce = true;
        // A window that is not painted (minimised) lets the rest of the card list go once its
        // event loop waits: the list's statement holds the file's read lock until it is read.
        CardListModel* list = Files->CardList;
        if (list->restHeld())
            connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                    list, [list] { list->holdRest(false); }, Qt::SingleShotConnection);
        FormShow();
        // The active page is shown for the first time: its entry rule runs.
        RunCommand([this] { PageControl1Change(); });
    }
}

void TForm1::paintEvent(QPaintEvent* e) {
    QMainWindow::paintEvent(e);
    // The first picture of the window is up, the card table in it: the rest of the list next.
    if (Files->CardList->restHeld()) Files->CardList->holdRest(false);
}

void TForm1::FormResize() {
    // Status panel 0 takes what the two fixed panels leave.
    StatusBar1->setPanelWidth(0, width() - 170);
}

void TForm1::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    FormResize();
}

void TForm1::closeEvent(QCloseEvent* e) {
    // The closing commands of Save or Cancel take a moment; the window closes after them.
    if (!m_closed && !Shell->Allows(SessionCommand::CloseWindow)) {
        e->ignore();
        return;
    }
    if (!m_closed) {
        FormClose();
        m_closed = true;
    }
    e->accept();
}

void TForm1::FormClose() {
    // History texts typed on the page that still has the focus are the doctor's work.
    History->StoreHistoryTexts();
    Line->SetClosing();
    DiagnosisSession* session = Diagnosis->Session;
    // A start still waiting for the device simply ends: nothing of it is stored yet.
    if (session->State() == SessionState::DeviceCheck ||
        session->State() == SessionState::DataCheck)
        session->Cancel();
    Line->Close();
    if (session->HasDiagnosis()) {
        if (AskYesNo(tr("Saving of results"), tr("Save measured parameteres?"), this))
            Diagnosis->SaveAtClose();
        else
            Diagnosis->DiscardAtClose();
    }
    Files->BackupAtClose();
    // The settings the next start reads; Porog always goes back to the program's own 70.
    Reg->OpenKey(SettingsStore::MainKey, true);
    Reg->WriteString(QStringLiteral("Porog"), QStringLiteral("70"));
    Reg->WriteString(QStringLiteral("Pause"), QString::number(m_state.PauseMs));
    Reg->WriteString(QStringLiteral("SortMet"), Cards->Sort_Key);
    Reg->WriteString(QStringLiteral("Com_Port"), QString::number(Ports->ComPortNumber));
    Reg->WriteString(QStringLiteral("Auto"), m_diagnosis.CheckBox1->isChecked()
                                                 ? QStringLiteral("1")
                                                 : QStringLiteral("0"));
    Reg->WriteString(QStringLiteral("Sound"), m_diagnosis.CheckBox3->isChecked()
                                                  ? QStringLiteral("1")
                                                  : QStringLiteral("0"));
    Reg->CloseKey();
    if (auto* p = findChild<QWidget*>(QStringLiteral("Tok_Panel1"))) p->hide();
}

void TForm1::PageControl1Change() {
    switch (Shell->Current()) {
    case Page::Cards:
        TabSheet1Show();
        break;
    case Page::Diagnosis:
        TabSheet2Show();
        break;
    case Page::Stats:
        TabSheet3Show();
        break;
    case Page::History:
        TabSheet4Show();
        break;
    case Page::Routes:
        TabSheet5Show();
        break;
    }
}

// ---------------------------------------------------------------- forwards to the pages

void TForm1::TabSheet1Show() {
    Cards->Show();
}
void TForm1::TabSheet2Show() {
    Diagnosis->TabSheet2Show();
}
void TForm1::TabSheet3Show() {
    Stats->Show();
}
void TForm1::TabSheet4Show() {
    History->TabSheet4Show();
}
void TForm1::TabSheet5Show() {
    Routes->TabSheet5Show();
}
void TForm1::ToolButton6Click() {
    Cards->NewCard();
}
void TForm1::ToolButton16Click() {
    Cards->EditCard();
}
void TForm1::ToolButton17Click() {
    Cards->DeleteCard();
}
void TForm1::ToolButton18Click() {
    Cards->SortAlphabetical();
}
void TForm1::ToolButton19Click() {
    Cards->SortByNumber();
}
void TForm1::ToolButton20Click() {
    Cards->SortByDate();
}
void TForm1::ToolButton21Click() {
    Cards->Search();
}
void TForm1::ReloadCardList() {
    Cards->Reload();
}
void TForm1::N11Click() {
    Files->N11Click();
}
void TForm1::N4Click() {
    Files->N4Click();
}
void TForm1::N5Click() {
    Files->N5Click();
}
void TForm1::NRestoreClick() {
    Files->NRestoreClick();
}
void TForm1::NServerClick() {
    Files->NServerClick();
}
void TForm1::N18Click() {
    Files->N18Click();
}
void TForm1::ToolButton22Click() {
    Diagnosis->ToolButton22Click();
}
void TForm1::ToolButton23Click() {
    Diagnosis->ToolButton23Click();
}
void TForm1::ToolButton12Click() {
    Diagnosis->ToolButton12Click();
}
void TForm1::ToolButton24Click() {
    Diagnosis->ToolButton24Click();
}
void TForm1::ToolButton8Click() {
    Diagnosis->ToolButton8Click();
}
void TForm1::ToolButton10Click() {
    Diagnosis->Manual->ToolButton10Click();
}
void TForm1::ToolButton11Click() {
    Diagnosis->Manual->ToolButton11Click();
}
void TForm1::ToolButton27Click() {
    if (m_windows.routes) m_windows.routes->exec();
}
void TForm1::ToolButton15Click() {
    if (auto* f = m_windows.reportOptions) f->exec();
}
void TForm1::ToolButton4Click() {
    if (auto* f = m_windows.statsReportOptions) f->exec();
}
void TForm1::ComClick(int n) {
    Ports->ComClick(n);
}
