#include "shell/mainwindow.h"
#include "base/commandboundary.h"
#include "base/delay.h"
#include "base/korvexerror.h"
#include "base/settingsstore.h"
#include "base/timeservice.h"
#include "cards/cardpage.h"
#include "db/connection.h"
#include "db/dataset.h"
#include "diagnosis/diagnosissession.h"
#include "measure/measurementengine.h"
#include "shell/korvexapplication.h"
#include "shell/prompts.h"
#include "shell/splash.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// On the time service current now: a test's virtual clock, if it installed one.
ClockTimer* makeTimer(QObject* owner, const char* name, int interval) {
    auto* t = TimeService::current().createTimer(owner);
    t->setObjectName(QLatin1String(name));
    t->setInterval(interval);
    return t;
}

// The folder part of a path, or "" when it has none.
QString folderPart(const QString& path) {
    const int slash =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return slash < 0 ? QString() : path.left(slash + 1);
}
} // namespace

// ---------------------------------------------------------------- StatusBar

StatusBar::StatusBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("StatusBar1"));
    // Panels sit side by side at their own widths, clipped at the right edge like the
    // classic status bar, rather than being squeezed by a layout.
    const int widths[3] = {620, 110, 70};
    const Qt::Alignment align[3] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignLeft};
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(this);
        m_panels[i]->setObjectName(
            QStringLiteral("StatusPanel%1").arg(i)); // not "PanelN": those are page panels
        m_panels[i]->setFrameShape(QFrame::Panel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        m_panels[i]->setAlignment(align[i] | Qt::AlignVCenter);
        m_panels[i]->resize(widths[i], 20);
        m_widths[i] = widths[i];
    }
    // The small status font of the classic desktop: "Today " and a date fit in 110 pixels.
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);
    setMinimumHeight(22);
    layoutPanels();
}

void StatusBar::layoutPanels() {
    // The last panel runs to the right edge, as in the classic status bar, so the version
    // stays readable whatever the first panel leaves.
    int x = 0;
    for (int i = 0; i < 3; ++i) {
        const int w = i == 2 ? std::max(0, width() - x) : m_widths[i];
        m_panels[i]->setGeometry(x, 1, w, std::max(18, height() - 2));
        x += w + 2;
    }
}

void StatusBar::resizeEvent(QResizeEvent*) {
    layoutPanels();
}

void StatusBar::setPanelText(int i, const QString& text) {
    m_panels[i]->setText(text);
}
QString StatusBar::panelText(int i) const {
    return m_panels[i]->text();
}
void StatusBar::setPanelWidth(int i, int width) {
    m_widths[i] = std::max(0, width);
    layoutPanels();
}
int StatusBar::panelWidth(int i) const {
    return m_widths[i];
}

// ---------------------------------------------------------------- TForm1

void TForm1::SetWindows(const Windows& windows) {
    m_windows = windows;
    Cards->SetDialogs(windows.newCard, windows.deleteCard, windows.search, windows.editCard);
}

TForm1::TForm1(QWidget* parent, LinkFactory links)
    : QMainWindow(parent), m_links(std::move(links)) {
    setObjectName(QStringLiteral("Form1"));
    InstallErrorMessages();
    setWindowTitle(QStringLiteral("Velmora-ПК-KORVEX"));
    StartDir = QDir::currentPath();
    m_reg = std::make_unique<SettingsStore>();
    Reg = m_reg.get();
    buildFrame();
    CreateDataSets();
    BuildCardPages();
    BuildDiagnosisPage();
    BuildMeasurement();
    BuildStatsPage();
    BuildRouteEditor();
    // The window sees every key before its controls (hot keys).
    qApp->installEventFilter(this);

    // The Utest entry and display panels sit at the top right of the diagnosis page.
    for (const char* name : {"Panel4", "Panel3"})
        if (auto* p = findChild<QWidget*>(QLatin1String(name))) p->move(704, 0);

    // First start: the main key holds no values of its own. A settings file that only
    // has a subkey (port names written by hand) is still a first start.
    if (!Reg->KeyHasValues(SettingsStore::MainKey)) Reg->WriteFirstStartDefaults();

    // The database the doctor used last.
    Reg->OpenKey(SettingsStore::MainKey, true);
    Db_Path = Reg->ReadString(QStringLiteral("Path"));

    // A missing or unusable file falls back to default.vlm before anything reads it.
    CheckDatabaseAtStart();

    // First start: the program's folder becomes WorkDir and Path a full path.
    Reg->OpenKey(SettingsStore::MainKey, true);
    if (Reg->ReadString(QStringLiteral("WorkDir")).isEmpty()) {
        const QString full =
            QFileInfo(QDir::current(), QStringLiteral("data.vlm")).absoluteFilePath();
        const QString workDir = folderPart(QDir::toNativeSeparators(full));
        Reg->WriteString(QStringLiteral("WorkDir"), workDir);
        // A path that is already absolute (a folder given in the settings) stays as it is.
        Reg->WriteString(QStringLiteral("Path"),
                         QFileInfo(Db_Path).isAbsolute() ? Db_Path : workDir + Db_Path);
    }

    // The capture settings: stable samples that take a point, and the pause after it.
    StableThreshold = IntegerSetting(QStringLiteral("Porog"));
    // No point can be taken on fewer than one stable sample: a threshold of 0 or less would
    // take a point on every frame without contact.
    if (StableThreshold < 1 || StableThreshold > 10000) {
        Prompts::instance().message(
            this, Prompts::Kind::Warning, applicationTitle(),
            QStringLiteral("The setting Porog = %1 is out of its range (1 to 10000): 70 is used.")
                    .arg(StableThreshold) +
                Reg->resetAdvice(),
            QMessageBox::Ok, QMessageBox::Ok);
        StableThreshold = 70;
    }
    PauseMs = IntegerSetting(QStringLiteral("Pause"));

    // The card list opens in the order the doctor chose last.
    Sort_Key = Reg->ReadString(QStringLiteral("SortMet"));

    // Automatic mode and sound as they were left.
    CheckBox1->setChecked(BooleanSetting(QStringLiteral("Auto")));
    ToolButton8->setChecked(CheckBox1->isChecked());
    N31->setChecked(ToolButton8->isChecked()); // the menu's mark starts in step with the button
    CheckBox3->setChecked(BooleanSetting(QStringLiteral("Sound")));
    Engine->SetModesAtStart(CheckBox1->isChecked(), CheckBox3->isChecked());

    // File commands, the legend hidden until a diagnosis shows the map, date and version.
    for (const char* name : {"N4", "N5"})
        if (auto* a = findChild<QAction*>(QLatin1String(name))) a->setEnabled(true);
    if (auto* p = findChild<QWidget*>(QStringLiteral("Panel1"))) p->hide();
    StatusBar1->setPanelText(1, QStringLiteral("Today ") +
                                    QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    StatusBar1->setPanelText(
        2, QStringLiteral("Ver %1.%2").arg(KORVEX_VERSION_MAJOR).arg(KORVEX_VERSION_MINOR));

    // The program opens on the card index, with no frame heard from the device yet.
    PageControl1->setCurrentWidget(TabSheet1);
    SetLinkMarker(QStringLiteral("1"));

    // Availability scan, then the configured port number.
    Start_Prog();
    Reg->OpenKey(SettingsStore::MainKey, true);
    ComPortNumber = IntegerSetting(QStringLiteral("Com_Port"));

    OpenCardList();

    OpenConfiguredPort();

    // Relative paths (pictures, sound, temp.vlm) are the working folder's.
    Reg->OpenKey(SettingsStore::MainKey, true);
    const QString workDir = Reg->ReadString(QStringLiteral("WorkDir"));
    if (!workDir.isEmpty()) QDir::setCurrent(workDir);

    LoadRouteNames();

    ShowSplash();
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
    const char* pageNames[5] = {"TabSheet1", "TabSheet2", "TabSheet3", "TabSheet4", "TabSheet5"};
    const char* pageCaptions[5] = {"Card index", "KORVEX diagnosis", "Statistics",
                                   "Past medical history", "Routes"};
    QWidget** pages[5] = {&TabSheet1, &TabSheet2, &TabSheet3, &TabSheet4, &TabSheet5};
    for (int i = 0; i < 5; ++i) {
        *pages[i] = new QWidget(PageControl1);
        (*pages[i])->setObjectName(QLatin1String(pageNames[i]));
        PageControl1->addTab(*pages[i], QString::fromUtf8(pageCaptions[i]));
    }
    setCentralWidget(PageControl1);
    CommandBoundary::Connect(PageControl1, &QTabWidget::currentChanged, this,
                             [this] { PageControl1Change(); });

    // One tool bar per page in the cool bar; each page's entry rule shows its own.
    buildToolBars();
    buildMenus();

    CheckBox1 = new QCheckBox(QStringLiteral("Automatic mode"), TabSheet2);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox3 = new QCheckBox(QStringLiteral("Sound"), TabSheet2);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    // Both sit on the Utest panel, which stays hidden until a diagnosis measures.
    CheckBox1->hide();
    CheckBox3->hide();

    ComboBox1 = new QComboBox(TabSheet5);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));

    Label3 = new QLabel(State.LinkMarker, this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->hide();

    StatusBar1 = new StatusBar(this);
    auto* sb = new QStatusBar(this);
    sb->setSizeGripEnabled(false); // the last panel needs the room; the window is maximised
    sb->addWidget(StatusBar1, 1);
    setStatusBar(sb);

    Timer2 = makeTimer(this, "Timer2", 1000);
    Timer5 = makeTimer(this, "Timer5", 1);
    Timer6 = makeTimer(this, "Timer6", 6000);
    Timer8 = makeTimer(this, "Timer8", 4000);
    TimerDelay = makeTimer(this, "TimerDelay", 1);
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
    Db_Path = Reg->ReadString(QStringLiteral("Path"));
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
    SendToDevice('R');
}

void TForm1::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (!m_shownOnce) {
        m_shownOnce = true;
        FormShow();
        // The active page is shown for the first time: its entry rule runs.
        RunCommand([this] { PageControl1Change(); });
    }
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
    if (!m_closed && !Allows(SessionCommand::CloseWindow)) {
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
    StoreHistoryTexts();
    m_closing = true;
    // A start still waiting for the device simply ends: nothing of it is stored yet.
    if (Session && (Session->State() == SessionState::DeviceCheck ||
                    Session->State() == SessionState::DataCheck))
        Session->Cancel();
    VaComm1_Close();
    if (Session && Session->HasDiagnosis()) {
        if (AskYesNo(QStringLiteral("Saving of results"),
                     QStringLiteral("Save measured parameteres?"), this))
            Save();
        else
            DiscardDiagnosis();
    }
    // The settings the next start reads; Porog always goes back to the program's own 70.
    Reg->OpenKey(SettingsStore::MainKey, true);
    Reg->WriteString(QStringLiteral("Porog"), QStringLiteral("70"));
    Reg->WriteString(QStringLiteral("Pause"), QString::number(PauseMs));
    Reg->WriteString(QStringLiteral("SortMet"), Sort_Key);
    Reg->WriteString(QStringLiteral("Com_Port"), QString::number(ComPortNumber));
    Reg->WriteString(QStringLiteral("Auto"),
                     CheckBox1->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    Reg->WriteString(QStringLiteral("Sound"),
                     CheckBox3->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    Reg->CloseKey();
    if (auto* p = findChild<QWidget*>(QStringLiteral("Tok_Panel1"))) p->hide();
}

void TForm1::PageControl1Change() {
    QWidget* page = PageControl1->currentWidget();
    if (page == TabSheet1)
        TabSheet1Show();
    else if (page == TabSheet2)
        TabSheet2Show();
    else if (page == TabSheet3)
        TabSheet3Show();
    else if (page == TabSheet4)
        TabSheet4Show();
    else if (page == TabSheet5)
        TabSheet5Show();
}

void TForm1::Delay(int ms) {
    ::Delay(ms);
}
