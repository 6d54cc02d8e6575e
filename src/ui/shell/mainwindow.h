#pragma once
// The main window: owner of the connection, the data sets, the serial link, the timers and the
// run-time state shared by the device link, the measurement and the diagnosis subsystems.
// It conducts; the logic lives in the plain classes of each subsystem. Handlers keep their
// names the menus and tests know them by and may be defined in the subsystem's own file.
#include "base/runstate.h"
#include "device/linksource.h"

#include <QByteArray>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <exception>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QKeyEvent;
class QMenu;
class QTabWidget;
class QTableView;
class ClockTimer;
class QToolButton;
class QToolBar;
class Command;
class CardPage;
class AuricleMap;
class DiagnosisPage;
class ManualInput;
class LiveIndicators;
class MeasurementEngine;
class DiagnosisRecords;
class DiagnosisSession;
enum class SessionCommand;
class TForm8;
class Connection;
class DataSet;
class DeviceLink;
class FrameDecoder;
class SettingsStore;
struct DecodedFrame;
struct FrameUse;
class StatusBar;
class StatsPage;
class TStatsGrid;
class RouteEditor;
class TCardGrid;
class TDBMemo;
class TDBText;
class TFileOption;
class TReportW;
class TRepStatW;
class TForm2;
class TForm3;
class TForm4;
class TForm5;
class TForm6;
class TForm7;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // `links` makes the device link VaComm1 (empty: the serial link); construction already
    // opens it, so a test's simulated device is given here.
    explicit TForm1(QWidget* parent = nullptr, LinkFactory links = {});
    ~TForm1() override;

    // ---- process-wide state ----
    QString Db_Path = QStringLiteral("data.vlm");
    QString Sort_Key;
    SettingsStore* Reg = nullptr; // the main window's store handle

    // The run-time state shared with the decoder, the port search, the measurement engine and
    // the diagnosis lifecycle: they are given this object. The names below are the state's own
    // fields under the names the handlers use, not copies.
    RunState State;
    bool& DiagnosisActive = State.DiagnosisActive;
    bool& DeviceHeard = State.DeviceHeard;
    QChar& DeviceMode = State.DeviceMode;
    QChar& ShownMode = State.ShownMode;
    bool& PointPhase = State.PointPhase;
    bool& ResumePending = State.ResumePending;
    int& UtestWhole = State.UtestWhole;
    int& StableThreshold = State.StableThreshold;
    int& PauseMs = State.PauseMs;
    FrameBuffer& FrameBytes = State.FrameBytes;
    // Port number read from the settings at start-up (1..8, COM1..COM8).
    int ComPortNumber = 1;

    // ---- owned components ----
    Connection* ADOConnection1 = nullptr;
    DataSet* ADODataSet1 = nullptr;
    DataSet* ADODataSet2 = nullptr;
    DataSet* ADODataSet3 = nullptr;
    DataSet* ADODataSet4 = nullptr;
    DataSet* ADODataSet5 = nullptr;
    Command* ADOCommand1 = nullptr; // DELETE of a diagnosis's measurement rows

    // Made on the time service current at construction (a test's virtual clock, if installed).
    ClockTimer* Timer2 = nullptr;
    ClockTimer* Timer5 = nullptr;
    ClockTimer* Timer6 = nullptr;
    ClockTimer* Timer7 = nullptr;
    ClockTimer* Timer8 = nullptr;
    ClockTimer* TimerDelay = nullptr;

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QWidget* TabSheet3 = nullptr;
    QWidget* TabSheet4 = nullptr;
    QWidget* TabSheet5 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QToolBar* ToolBar2 = nullptr;
    QToolBar* ToolBar3 = nullptr;
    QToolBar* ToolBar4 = nullptr;
    QToolBar* ToolBar5 = nullptr;
    StatusBar* StatusBar1 = nullptr;
    // Hidden label showing the link marker State.LinkMarker; both change through SetLinkMarker.
    QLabel* Label3 = nullptr;
    void SetLinkMarker(const QString& marker);
    QCheckBox* CheckBox1 = nullptr;     // "Automatic mode"
    QCheckBox* CheckBox3 = nullptr;     // "Sound"
    QToolButton* ToolButton8 = nullptr; // "Mode"
    QComboBox* ComboBox1 = nullptr;     // route names of the Routes page

    // The folder the program was started in (the program's folder on a first start).
    QString StartDir;

    // ---- main window frame: menu bar, cool bar, hot keys ----
    // Menu items keep their designer names; a top-level menu's title is its menuAction(), so
    // N1->setEnabled(false) disables the whole "File" menu.
    QAction *N1 = nullptr, *N11 = nullptr, *N4 = nullptr, *N5 = nullptr, *N6 = nullptr,
            *N38 = nullptr, *N36 = nullptr, *N7 = nullptr;
    QAction *N15 = nullptr, *N16 = nullptr, *N17 = nullptr, *N19 = nullptr, *N20 = nullptr,
            *N21 = nullptr, *N22 = nullptr, *N23 = nullptr;
    QAction *N25 = nullptr, *N26 = nullptr, *N27 = nullptr, *N28 = nullptr, *N30 = nullptr,
            *N31 = nullptr, *N32 = nullptr, *N33 = nullptr, *N34 = nullptr;
    QAction *N2 = nullptr, *N10 = nullptr, *N18 = nullptr, *J1 = nullptr;
    QAction *N9 = nullptr, *N35 = nullptr, *N29 = nullptr;
    // Submenu of "Port selection" (N10); the serial link fills it with Com11..Com81.
    QMenu* PortMenu = nullptr;
    // Diagnosis tool bar ToolBar3 (ToolButton8 above) and statistics tool bar ToolBar4.
    QToolButton *ToolButton22 = nullptr, *ToolButton23 = nullptr, *ToolButton12 = nullptr,
                *ToolButton24 = nullptr, *ToolButton10 = nullptr, *ToolButton11 = nullptr,
                *ToolButton27 = nullptr, *ToolButton15 = nullptr, *ToolButton4 = nullptr;

    // Shows `bar` and hides the other page tool bars; every page entry rule calls it.
    void ShowPageToolBar(QToolBar* bar);
    // Makes `page` the active page and runs its entry rule exactly once (also when it was
    // already active).
    void ActivatePage(QWidget* page);
    // Runs a command through the command boundary (base/commandboundary.h): an error shows its
    // message, a silent stop ends the command quietly. Handlers that Qt calls are connected
    // with CommandBoundary::Connect; this serves the window's own calls (key preview, page
    // entry at the first show).
    void RunCommand(const std::function<void()>& command);

    // The windows the commands of this window show; CreateForms hands them over once they
    // are made (a window missing here is simply not shown).
    struct Windows {
        TForm2* newCard = nullptr;
        TForm3* deleteCard = nullptr;
        TForm4* search = nullptr;
        TForm5* editCard = nullptr;
        TForm6* settings = nullptr;
        TForm7* hotKeys = nullptr;
        TFileOption* reportSettings = nullptr;
        TForm8* routes = nullptr;
        TReportW* reportOptions = nullptr;
        TRepStatW* statsReportOptions = nullptr;
    };
    void SetWindows(const Windows& windows);
    const Windows& windows() const { return m_windows; }
    // The window's key preview; true when the key was consumed and must not reach the
    // focused control.
    bool FormKeyDown(QKeyEvent* key);
    // The frame's own keys, looked at before FormKeyDown: F10 to the menus, Ctrl+Tab and
    // Ctrl+Shift+Tab between the pages. True when consumed.
    bool FrameKeyDown(QKeyEvent* key);
    void N1Click();  // "File" title: card index page
    void N15Click(); // "Card index" title: card index page
    void N25Click(); // "KORVEX diagnosis" title: diagnosis page
    void N7Click();  // Exit
    void N38Click(); // report settings
    void J1Click();  // settings window
    void N29Click(); // hot-keys help
    void N35Click(); // certificate document
    void N31Click(); // automatic mode
    void N32Click(); // show / hide the prompt picture
    void N33Click(); // manual input
    void ShowHotKeysHelp();

    // ---- window events ----
    void FormCreate();
    void FormShow();
    void FormResize();

    // ---- database (Part of the database subsystem) ----
    void CreateDataSets();
    void CheckDatabaseAtStart(); // the file checked before anything reads it
    // Close, connection string for Db_Path, open (the after-connect step included). On any
    // error the connection is left closed, never half open on the file.
    void OpenCurrentDatabase();
    // Makes `file` the current database all or nothing: the file is checked before the
    // connection leaves the current one; on any error after that the previous file is
    // reconnected. Afterwards Db_Path, the setting Path and the connection name one file.
    void SwitchDatabase(const QString& file);
    void ADOConnection1AfterConnect();
    void OpenCardList(); // the card list, in the remembered order

    // ---- device link ----
    void Start_Prog(); // availability scan of COM1..COM8
    // The availability scan again, each time the port menu opens: ports plugged in since
    // become selectable, ports gone since are disabled. The open port keeps its item.
    void RescanPorts();
    void OpenConfiguredPort(); // the port of the settings, said when absent
    void VaComm1_Close();
    void SendToDevice(char c);
    void VaComm1_Open();
    void VaComm1Close();           // the port closed (deliberately or because it was lost)
    void VaComm1RxChar(int count); // one received-data notification: runs the decoder
    // A decoded 4- or 8-byte frame, once per notification that completed one. The measurement
    // engine's frame handling goes here; it marks in `use` the frames it takes, and the decoder
    // then switches its validation off.
    void HandleFrame(const DecodedFrame& frame, FrameUse& use);
    // Puts the items "Com1".."Com8" (Com11..Com81) into the "Port selection" submenu.
    void BuildPortMenu(QMenu* n10);
    QAction* PortMenuItem(int n) const; // n = 1..8
    void ComClick(int n);               // Com11Click..Com81Click
    void Com11Click() { ComClick(1); }
    void Com21Click() { ComClick(2); }
    void Com31Click() { ComClick(3); }
    void Com41Click() { ComClick(4); }
    void Com51Click() { ComClick(5); }
    void Com61Click() { ComClick(6); }
    void Com71Click() { ComClick(7); }
    void Com81Click() { ComClick(8); }
    DeviceLink* VaComm1 = nullptr; // made by the link factory given at construction
    FrameDecoder* Decoder = nullptr;
    bool PortAvailable[8] = {};
    QString PortProblem[8]; // the system's reason a port was not available ("" = absent)

    // ---- diagnosis ----
    void Save();             // close-time save of an unfinished diagnosis
    void DiscardDiagnosis(); // close-time discard (as Cancel)
    // The running diagnosis from New diagnosis to Save or Cancel, and the commands each of its
    // states allows.
    DiagnosisSession* Session = nullptr;
    void BuildDiagnosisSession();
    bool Allows(SessionCommand command) const;
    // Disables the commands the session's state refuses.
    void ApplySessionState();
    // The sound of a lost connection (the point sound, when the speaker is on or not).
    void PlayAlarmSound();
    // The diagnosis page's list, notes and measurement table, and the data work behind them.
    DiagnosisPage* DiagPage = nullptr;
    ManualInput* Manual = nullptr; // typed Utest and point values, the prompt toggle
    AuricleMap* Map = nullptr; // the auricle pictures with the point marker (its Timer7 blinks)
    DiagnosisRecords* Records = nullptr;
    void BuildDiagnosisPage();
    // Measurement: the engine over the live indicators, the point set and the link.
    MeasurementEngine* Engine = nullptr;
    LiveIndicators* Live = nullptr;
    void BuildMeasurement();
    // Shows the diagnosis list's current diagnosis: all its points, its notes, its first bar.
    void Vivod_Conva();
    void TabSheet2Hide();
    void ADODataSet2AfterDelete();
    // The point marker on the auricle picture of the left (true) or right side, at the point
    // set's current point.
    void Draw_Shape1(bool left);
    void DrawPanelCanvas(float v);
    // The current card's index (0 without a card).
    qint64 CurrentCardIndex() const;
    void SetDiagnosisCaption(const QString& caption); // the diagnosis page's tab
    void SetPageTabVisible(QWidget* page, bool visible);
    // Both gauges to 0 (and the Utest readout Label2 to `label2`).
    void GaugesToZero();
    void ResetGauges(const QString& label2);
    // Makes both grids of the diagnosis page lay out again (the list through two widths).
    void RelayoutDiagnosisGrids(int listWidth1, int listWidth2);
    // The "No connection with the device" status when no frame came since the marker was set.
    void ShowNoConnectionIfSilent(const QString& text);
    // Shows or hides a control of the measurement panels by its name (they come with the live
    // indicators; a missing one is skipped).
    void SetControlVisible(const char* name, bool visible);
    bool NewDiagnosisRunning = false; // New diagnosis is waiting for the device

    // ---- routes ----
    void LoadRouteNames(); // the five individual routes' names from the settings
    void TabSheet5Show();
    // The route editor page; built by BuildRouteEditor (at the latest on the page's first show).
    RouteEditor* Routes = nullptr;
    void BuildRouteEditor();

    // ---- page entry rules (run each time a page becomes visible) ----
    void PageControl1Change();

    // ---- card index (card tool bar, card menu) ----
    // The page owns the widgets and the commands; the handlers and widget names below are
    // the window's names for them.
    CardPage* Cards = nullptr;
    void TabSheet1Show();
    void TabSheet4Show();
    void ToolButton6Click();  // new card
    void ToolButton16Click(); // edit card
    void ToolButton17Click(); // delete card
    void ToolButton18Click(); // alphabetical order
    void ToolButton19Click(); // numerical order
    void ToolButton20Click(); // by date
    void ToolButton21Click(); // search
    // Builds the card index page, its tool bar and context menu, and the history page.
    void BuildCardPages();
    // F9: the whole card list again, in the remembered order.
    void ReloadCardList();
    void DBGrid4DblClick();
    bool DBGrid4KeyDown(int key);  // true when the key was used
    void ADODataSet1AfterInsert(); // numbering of a new card
    void ADODataSet1AfterPost();
    // Opens the diagnosis page for the current card (double click, Enter).
    void OpenPatientDiagnoses();
    // Deletes the current card, its diagnoses and their measurements as one change.
    void DeleteCurrentCard();
    int Last_Number = 0; // card number used by the last insertion
    TCardGrid* DBGrid4 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* N14 = nullptr; // "New Card" of the context menu
    QAction* N12 = nullptr; // "Edit"
    QAction* N13 = nullptr; // "Delete"
    QToolButton* ToolButton6 = nullptr;
    QToolButton* ToolButton16 = nullptr;
    QToolButton* ToolButton17 = nullptr;
    QToolButton* ToolButton18 = nullptr;
    QToolButton* ToolButton19 = nullptr;
    QToolButton* ToolButton20 = nullptr;
    QToolButton* ToolButton21 = nullptr;

    // ---- medical history page ----
    void TabSheet4Exit();
    // Stores the history texts still being typed (the program is closing).
    void StoreHistoryTexts();
    TDBMemo* DBMemo1 = nullptr; // Anam
    TDBMemo* DBMemo4 = nullptr; // Zakl
    TDBMemo* DBMemo2 = nullptr; // Recom
    TDBText* DBText1 = nullptr; // Famili ... DBText8 Date
    TDBText* DBText2 = nullptr;
    TDBText* DBText3 = nullptr;
    TDBText* DBText4 = nullptr;
    TDBText* DBText5 = nullptr;
    TDBText* DBText6 = nullptr;
    TDBText* DBText7 = nullptr;
    TDBText* DBText8 = nullptr;

    // ---- database file commands ----
    void N11Click(); // New base
    void N4Click();  // Open
    void N5Click();  // Save as
    void N18Click(); // Compress database

    // ---- diagnosis tool bar ----
    void TabSheet2Show();
    void ToolButton22Click(); // new diagnosis
    void ToolButton23Click(); // save
    void ToolButton12Click(); // delete diagnosis
    void ToolButton24Click(); // cancel
    void ToolButton8Click();  // automatic mode
    void ToolButton10Click(); // prompt picture
    void ToolButton11Click(); // manual input
    void ToolButton27Click(); // routes
    void ToolButton15Click(); // report

    // ---- statistics ----
    void TabSheet3Show();
    void ToolButton4Click(); // statistics report
    // The statistics page and its widgets; built by BuildStatsPage (at the latest on the
    // page's first show).
    StatsPage* Stats = nullptr;
    TStatsGrid* StringGrid2 = nullptr;
    QTableView* DBGrid3 = nullptr;
    void BuildStatsPage();

    void Delay(int ms);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void buildFrame();
    void buildMenus();
    void buildToolBars();
    void FormClose();
    void ShowSplash();
    std::unique_ptr<SettingsStore> m_reg; // owns Reg, also when construction fails
    // The start on default.vlm of the program's folder when the configured file is missing
    // (`reason` empty) or cannot be used (`reason` says why); the message comes first.
    void OpenDefaultDatabase(const QString& configured, const QString& reason);
    // Setting readers of the start; a bad value ends the start with a message that says
    // where the settings are kept and how to reset them.
    int IntegerSetting(const QString& name);
    bool BooleanSetting(const QString& name);
    std::exception_ptr m_afterConnectError; // raised inside the after-connect step
    void ensureDeviceLink();
    LinkFactory m_links;
    Windows m_windows;
    QAction* m_portItems[8] = {};
    bool m_shownOnce = false;
    bool m_diagnosisPageShown = false;
    bool m_closed = false;
    bool m_closing = false; // the window is closing: the port closes on purpose
};

// The status bar with the product's three fixed panels.
class StatusBar : public QWidget {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);
    QLabel* panel(int i) const { return m_panels[i]; }
    void setPanelText(int i, const QString& text);
    QString panelText(int i) const;
    void setPanelWidth(int i, int width);
    int panelWidth(int i) const;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void layoutPanels();
    QLabel* m_panels[3];
    int m_widths[3];
};
