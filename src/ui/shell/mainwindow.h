#pragma once
// The main window: the frame of the program. It holds the menus, the page tool bars, the tabs
// and the status bar, builds the pages and the parts behind them (the open database, the line
// to the device, the port menu), and keeps the handlers under the names the menus know them
// by as one-line forwards to the part that owns each command. Pages get the frame service
// (shell/frame.h) and what they work on, never this window.
#include "base/runstate.h"
#include "device/linksource.h"
#include "diagnosis/diagnosiscontrols.h"

#include <QMainWindow>
#include <functional>
#include <memory>

class CardPage;
class DatabaseFiles;
class DeviceLine;
class DiagnosisCommands;
class Frame;
class HelpWindow;
class HistoryPage;
class PortMenu;
class QAction;
class QKeyEvent;
class QMenu;
class QTabWidget;
class QToolBar;
class QToolButton;
class RouteEditor;
class SettingsStore;
class StatsPage;
class StatusBar;
class TFileOption;
class TForm2;
class TForm3;
class TForm4;
class TForm5;
class TForm6;
class TForm7;
class TForm8;
class TRepStatW;
class TReportW;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // `links` makes the device link VaComm1 (empty: the serial link); construction already
    // opens it, so a test's simulated device is given here.
    explicit TForm1(QWidget* parent = nullptr, LinkFactory links = {});
    ~TForm1() override;

    // ---- the parts the frame builds; each owns its widgets and commands ----
    SettingsStore* Reg = nullptr;           // the main window's store handle
    Frame* Shell = nullptr;                 // caption, status panels, pages, command enabling
    DatabaseFiles* Files = nullptr;         // connection, data sets, file commands
    DeviceLine* Line = nullptr;             // link, decoder, link marker
    PortMenu* Ports = nullptr;              // the port menu and the port scan
    CardPage* Cards = nullptr;              // card index page
    HistoryPage* History = nullptr;         // medical history page
    DiagnosisCommands* Diagnosis = nullptr; // diagnosis page, session and engine
    StatsPage* Stats = nullptr;             // statistics page
    RouteEditor* Routes = nullptr;          // route editor page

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

    // Runs a command through the command boundary (base/commandboundary.h): an error shows its
    // message, a silent stop ends the command quietly.
    void RunCommand(const std::function<void()>& command);
    // The window's key preview; true when the key was consumed and must not reach the
    // focused control.
    bool FormKeyDown(QKeyEvent* key);
    // The frame's own keys, looked at before FormKeyDown: F10 to the menus, Ctrl+Tab and
    // Ctrl+Shift+Tab between the pages. True when consumed.
    bool FrameKeyDown(QKeyEvent* key);

public slots:
    // ---- window events ----
    void FormCreate();
    void FormShow();
    void FormResize();
    // Page entry rules (run each time a page becomes current).
    void PageControl1Change();

    // ---- menu and tool bar handlers under their documented names ----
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
    void N11Click(); // New base
    void N4Click();  // Open
    void N5Click();  // Save as
    void N18Click(); // Compress database

    // Restore from backup
    void NRestoreClick();
    // Clinic server...
    void NServerClick();

    void ShowHotKeysHelp();
    // The user manual at `chapter` ("routes.html", "card-index.html#history"), in its own
    // window beside this one.
    void ShowManual(const QString& chapter);
    // The manual's chapter of the current page.
    QString PageChapter() const;
    void TabSheet1Show();
    void TabSheet2Show();
    void TabSheet3Show();
    void TabSheet4Show();
    void TabSheet5Show();
    void ToolButton6Click();  // new card
    void ToolButton16Click(); // edit card
    void ToolButton17Click(); // delete card
    void ToolButton18Click(); // alphabetical order
    void ToolButton19Click(); // numerical order
    void ToolButton20Click(); // by date
    void ToolButton21Click(); // search
    void ReloadCardList();    // F9
    void ToolButton22Click(); // new diagnosis
    void ToolButton23Click(); // save
    void ToolButton12Click(); // delete diagnosis
    void ToolButton24Click(); // cancel
    void ToolButton8Click();  // automatic mode
    void ToolButton10Click(); // prompt picture
    void ToolButton11Click(); // manual input
    void ToolButton27Click(); // routes
    void ToolButton15Click(); // report
    void ToolButton4Click();  // statistics report
    void ComClick(int n);     // Com11Click..Com81Click
    void Com11Click() { ComClick(1); }
    void Com21Click() { ComClick(2); }
    void Com31Click() { ComClick(3); }
    void Com41Click() { ComClick(4); }
    void Com51Click() { ComClick(5); }
    void Com61Click() { ComClick(6); }
    void Com71Click() { ComClick(7); }
    void Com81Click() { ComClick(8); }

public:
protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void buildFrame();
    void buildMenus();
    void buildToolBars();
    void buildPages(LinkFactory links);
    void FormClose();
    void ShowSplash();
    // Setting readers of the start; a bad value ends the start with a message that says
    // where the settings are kept and how to reset them.
    int IntegerSetting(const QString& name);
    bool BooleanSetting(const QString& name);

    std::unique_ptr<SettingsStore> m_reg; // owns Reg, also when construction fails
    // The run-time state shared by the decoder, the port search, the engine and the session.
    RunState m_state;
    Windows m_windows;
    QString m_startDir; // the folder the program was started in
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet[5] = {};
    QToolBar* ToolBar[5] = {}; // ToolBar1 (history) .. ToolBar5 (routes)
    StatusBar* StatusBar1 = nullptr;
    QMenu* m_portMenu = nullptr;
    // The diagnosis tool bar, the diagnosis menu and the switches of the Utest panel.
    DiagnosisControls m_diagnosis;
    QToolButton* ToolButton4 = nullptr;
    QAction* N29 = nullptr;
    HelpWindow* m_help = nullptr; // made when the manual is first asked for
    bool m_shownOnce = false;
    bool m_closed = false;
};
