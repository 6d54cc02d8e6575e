// The frame of the main window: the menu bar, the page tool bars, the hot keys and the small
// commands of the menus (help, settings, certificate, prompt and input toggles).
#include "base/commandboundary.h"
#include "base/korvexerror.h"
#include "base/settingsstore.h"
#include "db/databasefiles.h"
#include "db/dataset.h"
#include "device/portmenu.h"
#include "diagnosis/diagnosiscommands.h"
#include "diagnosis/diagnosislistmodel.h"
#include "diagnosis/diagnosisrecords.h"
#include "diagnosis/diagnosissession.h"
#include "reports/reportsettings.h"
#include "shell/frame.h"
#include "shell/helpwindow.h"
#include "shell/hotkeyshelp.h"
#include "shell/imagelist.h"
#include "shell/korvexapplication.h"
#include "shell/mainwindow.h"
#include "shell/prompts.h"
#include "shell/settingswindow.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <algorithm>

void TForm1::RunCommand(const std::function<void()>& command) {
    CommandBoundary::Run(command);
}

// ---------------------------------------------------------------- menu bar

namespace {
// Alt pressed and released alone puts the menu bar in keyboard mode (the first title
// highlighted, arrows to move, Enter or Down to open), as on the desktops the doctors know.
// Qt leaves that to the style; this one says yes for the menu bar only.
class MenuBarKeysStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == QStyle::SH_MenuBar_AltKeyNavigation) return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};
} // namespace

void TForm1::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    auto* keysStyle = new MenuBarKeysStyle;
    keysStyle->setParent(bar);
    bar->setStyle(keysStyle);

    // A top-level menu whose title also runs a command when it is clicked (before it opens).
    auto topMenu = [&](const char* name, const QString& caption, void (TForm1::*onTitle)()) {
        auto* menu = bar->addMenu(caption);
        menu->setObjectName(QLatin1String(name));
        menu->menuAction()->setObjectName(QLatin1String(name));
        if (onTitle)
            CommandBoundary::Connect(menu, &QMenu::aboutToShow, this,
                                     [this, onTitle] { (this->*onTitle)(); });
        return menu;
    };
    auto item = [&](QMenu* menu, const char* name, const QString& caption, int picture,
                    void (TForm1::*handler)()) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        if (picture >= 0) a->setIcon(ImageList1(picture));
        if (handler)
            CommandBoundary::Connect(a, &QAction::triggered, this,
                                     [this, handler] { (this->*handler)(); });
        return a;
    };
    auto separator = [&](QMenu* menu, const char* name) {
        QAction* a = menu->addSeparator();
        a->setObjectName(QLatin1String(name));
        return a;
    };

    QMenu* file = topMenu("N1", tr("&File"), &TForm1::N1Click);
    m_diagnosis.N1 = file->menuAction();
    item(file, "N11", tr("&New base"), 30, &TForm1::N11Click);
    item(file, "N4", tr("&Open"), 0, &TForm1::N4Click);
    item(file, "N5", tr("Save &as"), 2, &TForm1::N5Click);
    item(file, "NRestore", tr("Restore from &backup..."), -1, &TForm1::NRestoreClick);
    item(file, "NServer", tr("Clinic &server..."), -1, &TForm1::NServerClick);
    separator(file, "N6");
    item(file, "N38", tr("Settings of the &report"), -1, &TForm1::N38Click);
    separator(file, "N36");
    item(file, "N7", tr("E&xit"), -1, &TForm1::N7Click);

    QMenu* cards = topMenu("N15", tr("&Card index"), &TForm1::N15Click);
    m_diagnosis.N15 = cards->menuAction();
    item(cards, "N16", tr("&New card"), 75, &TForm1::ToolButton6Click);
    item(cards, "N17", tr("&Edit"), 77, &TForm1::ToolButton16Click);
    item(cards, "N19", tr("&Delete"), 5, &TForm1::ToolButton17Click);
    item(cards, "N20", tr("&alpthabetical"), 43, &TForm1::ToolButton18Click);
    item(cards, "N21", tr("N&umerical"), 44, &TForm1::ToolButton19Click);
    item(cards, "N22", tr("&By date"), 45, &TForm1::ToolButton20Click);
    item(cards, "N23", tr("&Search"), 13, &TForm1::ToolButton21Click);

    QMenu* diag = topMenu("N25", tr("KORVEX &diagnosis"), &TForm1::N25Click);
    m_diagnosis.N26 = item(diag, "N26", tr("&New diagnosis"), 73, &TForm1::ToolButton22Click);
    m_diagnosis.N27 = item(diag, "N27", tr("&Save"), 2, &TForm1::ToolButton23Click);
    m_diagnosis.N28 = item(diag, "N28", tr("&Delete"), 5, &TForm1::ToolButton12Click);
    m_diagnosis.N30 = item(diag, "N30", tr("&Cancel"), 15, &TForm1::ToolButton24Click);
    m_diagnosis.N31 = item(diag, "N31", tr("&Automatic mode"), 82, nullptr);
    m_diagnosis.N31->setCheckable(true);
    // A checkable action flips its own mark before it reports the trigger; N31Click flips
    // it itself, so undo Qt's flip first.
    CommandBoundary::Connect(m_diagnosis.N31, &QAction::triggered, this, [this] {
        m_diagnosis.N31->setChecked(!m_diagnosis.N31->isChecked());
        N31Click();
    });
    m_diagnosis.N32 = item(diag, "N32", tr("Show &promt"), 39, &TForm1::N32Click);
    m_diagnosis.N33 = item(diag, "N33", tr("&Manual input"), 81, &TForm1::N33Click);
    m_diagnosis.N34 = item(diag, "N34", tr("&Report"), 42, &TForm1::ToolButton15Click);

    QMenu* service = topMenu("N2", tr("&Service"), nullptr);
    m_diagnosis.N2 = service->menuAction();
    // Com11..Com81 come with the port menu's part (device/portmenu.h).
    m_portMenu = service->addMenu(tr("&Port selection"));
    m_portMenu->setObjectName(QStringLiteral("N10"));
    m_portMenu->menuAction()->setObjectName(QStringLiteral("N10"));
    m_diagnosis.N18 = item(service, "N18", tr("&Compress database"), -1, &TForm1::N18Click);
    m_diagnosis.J1 = item(service, "J1", tr("S&ettings"), -1, &TForm1::J1Click);

    QMenu* certificate = topMenu("N9", tr("Cer&tificate"), nullptr);
    item(certificate, "N35", tr("&Velmora PC certificate"), -1, &TForm1::N35Click);

    N29 = bar->addAction(QStringLiteral("Горячие клавиши"));
    N29->setObjectName(QStringLiteral("N29"));
    N29->setVisible(false);
    CommandBoundary::Connect(N29, &QAction::triggered, this, [this] { N29Click(); });
}

void TForm1::N1Click() {
    Shell->Select(Page::Cards);
}

void TForm1::N15Click() {
    Shell->Select(Page::Cards);
}

void TForm1::N25Click() {
    Shell->Select(Page::Diagnosis);
}

void TForm1::N7Click() {
    close();
}

void TForm1::N38Click() {
    if (auto* f = m_windows.reportSettings) f->exec();
}

void TForm1::J1Click() {
    if (auto* f = m_windows.settings) f->exec();
}

void TForm1::N29Click() {
    ShowHotKeysHelp();
}

void TForm1::ShowHotKeysHelp() {
    if (auto* f = m_windows.hotKeys) f->exec();
}

void TForm1::N35Click() {
    // The shell opens the document with its own viewer. Where there is no such document (the
    // program folder of this platform has none), the user manual takes its place, at the
    // chapter of the page the doctor is on.
    Reg->OpenKey(SettingsStore::MainKey, true);
    const QString workDir = Reg->ReadString(QStringLiteral("WorkDir"));
    if (!workDir.isEmpty()) QDir::setCurrent(workDir);
    const QString document = QDir::current().absoluteFilePath(QStringLiteral("help.chm"));
    if (QFileInfo::exists(document))
        QDesktopServices::openUrl(QUrl::fromLocalFile(document));
    else
        ShowManual(PageChapter());
}

void TForm1::ShowManual(const QString& chapter) {
    if (!m_help) m_help = new HelpWindow(this);
    m_help->ShowChapter(chapter);
}

QString TForm1::PageChapter() const {
    switch (Shell->Current()) {
    case Page::Cards:
        return QStringLiteral("card-index.html");
    case Page::Diagnosis:
        return QStringLiteral("diagnosis.html");
    case Page::Stats:
        return QStringLiteral("statistics.html");
    case Page::History:
        return QStringLiteral("card-index.html#history");
    case Page::Routes:
        return QStringLiteral("routes.html");
    }
    return QStringLiteral("index.html");
}

void TForm1::N31Click() {
    ToolButton8Click();
    m_diagnosis.ToolButton8->setChecked(!m_diagnosis.ToolButton8->isChecked());
    m_diagnosis.N31->setChecked(!m_diagnosis.N31->isChecked());
}

void TForm1::N32Click() {
    if (!m_diagnosis.ToolButton10->isChecked()) {
        m_diagnosis.ToolButton10->setChecked(true);
        m_diagnosis.N32->setText(tr("Show a &promt"));
    } else {
        m_diagnosis.ToolButton10->setChecked(false);
        m_diagnosis.N32->setText(tr("Hide the &promt "));
    }
    ToolButton10Click();
}

void TForm1::N33Click() {
    m_diagnosis.ToolButton11->setChecked(!m_diagnosis.ToolButton11->isChecked());
    ToolButton11Click();
}

// ---------------------------------------------------------------- tool bars

void TForm1::buildToolBars() {
    for (int i = 0; i < 5; ++i) {
        ToolBar[i] = new QToolBar(this);
        ToolBar[i]->setObjectName(QStringLiteral("ToolBar%1").arg(i + 1));
        ToolBar[i]->setMovable(false);
        ToolBar[i]->setFloatable(false);
        ToolBar[i]->setIconSize(QSize(24, 24));
        addToolBar(Qt::TopToolBarArea, ToolBar[i]);
        Shell->AddToolBar(ToolBar[i]);
    }

    auto button = [&](QToolBar* bar, const char* name, int picture, const QString& hint, bool check,
                      void (TForm1::*handler)()) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QLatin1String(name));
        b->setIcon(ImageList1(picture));
        b->setToolTip(hint);
        b->setCheckable(check);
        b->setFixedWidth(33);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        CommandBoundary::Connect(b, &QToolButton::clicked, this,
                                 [this, handler] { (this->*handler)(); });
        bar->addWidget(b);
        return b;
    };

    m_diagnosis.ToolButton22 = button(ToolBar[2], "ToolButton22", 73, tr("New diagnosis (F5)"),
                                      false, &TForm1::ToolButton22Click);
    m_diagnosis.ToolButton23 =
        button(ToolBar[2], "ToolButton23", 2, tr("Save (F2)"), false, &TForm1::ToolButton23Click);
    m_diagnosis.ToolButton12 = button(ToolBar[2], "ToolButton12", 5, tr("Delete (Del)"), false,
                                      &TForm1::ToolButton12Click);
    m_diagnosis.ToolButton24 = button(ToolBar[2], "ToolButton24", 79, tr("Cancel (Esc)"), false,
                                      &TForm1::ToolButton24Click);
    ToolBar[2]->addSeparator();
    m_diagnosis.ToolButton8 =
        button(ToolBar[2], "ToolButton8", 82, tr("Mode"), true, &TForm1::ToolButton8Click);
    m_diagnosis.ToolButton10 =
        button(ToolBar[2], "ToolButton10", 86, tr("Show promt"), true, &TForm1::ToolButton10Click);
    m_diagnosis.ToolButton11 = button(ToolBar[2], "ToolButton11", 81, tr("Manual input mode"), true,
                                      &TForm1::ToolButton11Click);
    ToolBar[2]->addSeparator();
    m_diagnosis.ToolButton27 =
        button(ToolBar[2], "ToolButton27", 85, tr("Routes"), false, &TForm1::ToolButton27Click);
    ToolBar[2]->addSeparator();
    m_diagnosis.ToolButton15 =
        button(ToolBar[2], "ToolButton15", 42, tr("Report"), false, &TForm1::ToolButton15Click);

    ToolButton4 =
        button(ToolBar[3], "ToolButton4", 42, QString(), false, &TForm1::ToolButton4Click);

    // The card page is the first one shown.
    Shell->ShowToolBar(ToolBar[1]);
}

// ---------------------------------------------------------------- hot keys

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        // A key event travels from the focused control up to the window; the window looks
        // at it once, on its first stop, before any control of this window sees it.
        auto* w = static_cast<QWidget*>(watched);
        QWidget* focus = QApplication::focusWidget();
        const bool focusHere = focus && focus->window() == this;
        const bool firstStop = focusHere ? w == focus : w == this;
        if (firstStop && w->window() == this && isEnabled()) {
            bool consumed = FrameKeyDown(static_cast<QKeyEvent*>(event));
            if (!consumed)
                RunCommand([&] { consumed = FormKeyDown(static_cast<QKeyEvent*>(event)); });
            if (consumed) return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TForm1::FrameKeyDown(QKeyEvent* key) {
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    // F1 alone is the hot-keys help (FormKeyDown); with Shift it is the manual's chapter of
    // the page.
    if (key->key() == Qt::Key_F1 && mods == Qt::ShiftModifier) {
        RunCommand([this] { ShowManual(PageChapter()); });
        return true;
    }
    if (key->key() == Qt::Key_F10 && mods == Qt::NoModifier) {
        // F10 opens the first menu that can be used now (during a diagnosis "File" is not).
        for (QAction* title : menuBar()->actions())
            if (title->isVisible() && title->isEnabled() && title->menu()) {
                menuBar()->setActiveAction(title);
                return true;
            }
        return true;
    }
    // Ctrl+Tab and Ctrl+Shift+Tab step through the pages whose tabs are shown, whichever
    // control has the focus (a grid would otherwise take the Tab for its cells).
    const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    if (tab && (mods & Qt::ControlModifier) && !(mods & (Qt::AltModifier | Qt::MetaModifier))) {
        const bool back = key->key() == Qt::Key_Backtab || (mods & Qt::ShiftModifier);
        const int n = PageControl1->count();
        int page = PageControl1->currentIndex();
        for (int step = 1; step < n; ++step) {
            page = (page + (back ? n - 1 : 1)) % n;
            if (PageControl1->isTabVisible(page) && PageControl1->isTabEnabled(page)) {
                RunCommand([&] { PageControl1->setCurrentIndex(page); });
                break;
            }
        }
        return true;
    }
    return false;
}

bool TForm1::FormKeyDown(QKeyEvent* key) {
    const int k = key->key();
    if (k == Qt::Key_F1) {
        ShowHotKeysHelp();
        return true;
    }
    const Page page = Shell->Current();
    if (page == Page::Cards) {
        switch (k) {
        case Qt::Key_F3:
            ToolButton21Click();
            return true;
        case Qt::Key_F4:
            ToolButton16Click();
            return true;
        case Qt::Key_F5:
            ToolButton6Click();
            return true;
        case Qt::Key_F6:
            ToolButton18Click();
            return true;
        // The card tool bar's hints and the hot-keys help promise these three.
        case Qt::Key_F7:
            ToolButton19Click();
            return true;
        case Qt::Key_F8:
            ToolButton20Click();
            return true;
        case Qt::Key_F9:
            ReloadCardList();
            return true;
        default:
            return false;
        }
    }
    if (page == Page::Diagnosis) {
        // Each key asks the diagnosis session's table first: a key whose command the state
        // refuses does nothing (and is not passed on to the focused control either).
        switch (k) {
        case Qt::Key_F4:
            if (!Shell->Allows(SessionCommand::ManualInput)) return true;
            m_diagnosis.ToolButton11->setChecked(!m_diagnosis.ToolButton11->isChecked());
            ToolButton11Click();
            return true;
        case Qt::Key_F5:
            // The key is the window's even when the command it starts fails.
            RunCommand([this] {
                if (!Shell->Allows(SessionCommand::NewDiagnosis)) return;
                if (Files->ADODataSet2->count() >= DiagnosisRecords::MaxDiagnoses)
                    ShowMessage(tr("Number of diagnoses is greater than 10"), this);
                else
                    ToolButton22Click();
            });
            return true;
        case Qt::Key_Escape:
            if (Diagnosis->Session->State() != SessionState::Browsing) {
                // During a start or a diagnosis Esc is Cancel, and nothing else.
                RunCommand([this] { ToolButton24Click(); });
                return true;
            }
            // The diagnosis list reacts to Esc after the window has had it.
            ToolButton24Click();
            return false;
        case Qt::Key_F2:
            if (!Shell->Allows(SessionCommand::Save)) return false;
            RunCommand([this] { ToolButton23Click(); });
            return true;
        default:
            return false;
        }
    }
    return false;
}
