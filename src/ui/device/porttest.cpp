#include "device/porttest.h"
#include "base/delay.h"
#include "base/korvexerror.h"
#include "base/timeservice.h"
#include "device/commportlink.h"
#include "device/deviceline.h"
#include "device/devicelink.h"
#include "device/portmenu.h"
#include "shell/korvexapplication.h"
#include "shell/prompts.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadialGradient>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace {
ClockTimer* makeTimer(TimeService& time, QObject* owner, const char* name, int interval) {
    auto* t = time.createTimer(owner);
    t->setObjectName(QLatin1String(name));
    t->setInterval(interval);
    return t;
}

QFrame* makeSquare(QWidget* parent, const char* name, const QColor& colour) {
    auto* f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setFixedSize(10, 10);
    f->setAutoFillBackground(true);
    QPalette p = f->palette();
    p.setColor(QPalette::Window, colour);
    f->setPalette(p);
    return f;
}

void setTextColour(QLabel* l, const QColor& c) {
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, c);
    l->setPalette(p);
}

// The picture under the moving squares: the device's round face.
QPixmap devicePicture() {
    QPixmap pm(150, 150);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(60, 60, 90);
    g.setColorAt(0, QColor(70, 110, 170));
    g.setColorAt(1, QColor(10, 30, 70));
    p.setBrush(g);
    p.setPen(QPen(QColor(200, 200, 210), 3));
    p.drawEllipse(QRectF(4, 4, 142, 142));
    return pm;
}

const int kLineTop = 40;
const int kLineLeft = 210;
const int kBaseWidth = 420;
// Room a title bar takes besides the caption: the window icon and the frame's ends.
const int kTitleBarRoom = 90;
} // namespace

QColor TFInform::untriedColour() {
    return QColor(0, 0, 128); // dark blue: readable on the window's light background
}

// A tool window with a caption and no title-bar buttons: it closes itself when the search ends.
TFInform::TFInform(QWidget* parent, PortLinkSource links)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_time(TimeService::current()), m_links(std::move(links)) {
    if (!m_links) {
        // The program's one raw port, for every number in turn.
        auto* port = new CommPortLink(this);
        m_links = [port](int) { return port; };
    }
    setObjectName(QStringLiteral("FInform"));
    setWindowTitle(tr("Test of connection between the Velmora PC and the computer"));
    setModal(true);
    // Wide enough for the whole caption; the content keeps its place in the middle.
    QFont captionFont = font();
    captionFont.setBold(true);
    const int captionWidth =
        QFontMetrics(captionFont).horizontalAdvance(windowTitle()) + kTitleBarRoom;
    const int windowWidth = std::max(kBaseWidth, captionWidth);
    const int shift = (windowWidth - kBaseWidth) / 2;
    setFixedSize(windowWidth, 260);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(shift + 20, 50, 150, 150);
    Image1->setPixmap(devicePicture());
    Shape1 = makeSquare(this, "Shape1", Qt::yellow);
    Shape2 = makeSquare(this, "Shape2", Qt::cyan);
    Shape3 = makeSquare(this, "Shape3", Qt::green);

    Label1 = new QLabel(tr("Port test"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setGeometry(0, 8, width(), 22);
    QFont bold = font();
    bold.setBold(true);
    Label1->setFont(bold);

    for (int n = 1; n <= 8; ++n) {
        auto* l = new QLabel(QStringLiteral(">COM%1").arg(n), this);
        l->setObjectName(QStringLiteral("Label%1").arg(n + 2));
        l->setFont(bold);
        l->setGeometry(shift + kLineLeft, kLineTop + 24 * (n - 1), 200, 20);
        PortLines[n - 1] = l;
    }
    Label11 = new QLabel(QStringLiteral("=>"), this);
    Label11->setObjectName(QStringLiteral("Label11"));
    Label11->setFont(bold);
    Label11->adjustSize();
    Label11->hide();

    // The doctor can always stop the search (a port that hangs, or simply the wrong moment):
    // everything is put back as it was before.
    Button1 = new QPushButton(tr("Cancel"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(width() - 90, height() - 30, 80, 24);
    Button1->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &TFInform::CancelSearch);

    TimerStart = makeTimer(m_time, this, "TimerStart", 1000);
    Timer1 = makeTimer(m_time, this, "Timer1", 50);
    Timer2 = makeTimer(m_time, this, "Timer2", 25);
    CommTimer = makeTimer(m_time, this, "CommTimer", 1);
    connect(TimerStart, &ClockTimer::timeout, this, &TFInform::TimerStartTimer);
    connect(Timer1, &ClockTimer::timeout, this, &TFInform::Timer1Timer);
    connect(Timer2, &ClockTimer::timeout, this, &TFInform::Timer2Timer);
    connect(CommTimer, &ClockTimer::timeout, this, &TFInform::CommTimerTimer);
    Timer1Timer(); // squares at their starting places
    AnimationAngle = 0;
}

PortMenu* TFInform::portMenu() const {
    if (m_ports) return m_ports;
    // By default the port menu of the window this one belongs to.
    return parentWidget() ? parentWidget()->findChild<PortMenu*>(QStringLiteral("PortMenu"))
                          : nullptr;
}

RunState& TFInform::state() {
    PortMenu* main = portMenu();
    return main ? main->Line().State() : m_ownState;
}

bool TFInform::openPort(int n) {
    DeviceLink* link = m_links(n);
    if (!link) return false;
    CommPort = link;
    if (link->Active()) return true;
    link->SetPortNum(n);
    try {
        link->Open();
    } catch (const KorvexError&) {
        return false; // missing, or taken by another program: not available
    }
    return link->Active();
}

void TFInform::closePort() {
    if (CommPort && CommPort->Active()) CommPort->Close();
}

void TFInform::Run(PortMenu* main) {
    if (main) setPortMenu(main);
    main = portMenu();
    rememberState();
    if (main) {
        main->Line().Close();
        while (main->Line().Link()->Active())
            QCoreApplication::processEvents();
    }
    exec();
}

void TFInform::rememberState() {
    m_before = SavedState();
    m_remembered = true;
    PortMenu* main = portMenu();
    if (!main) return;
    for (int n = 1; n <= 8; ++n)
        if (const QAction* item = main->PortMenuItem(n)) {
            m_before.enabled[n - 1] = item->isEnabled();
            m_before.checked[n - 1] = item->isChecked();
        }
    m_before.mainOpen = main->Line().Link()->Active();
    m_before.mainPort = main->Line().Link()->PortNum();
}

void TFInform::restoreState() {
    PortMenu* main = portMenu();
    if (!main || !m_remembered) return;
    for (int n = 1; n <= 8; ++n)
        if (QAction* item = main->PortMenuItem(n)) item->setChecked(false);
    for (int n = 1; n <= 8; ++n)
        if (QAction* item = main->PortMenuItem(n)) {
            item->setEnabled(m_before.enabled[n - 1]);
            item->setChecked(m_before.checked[n - 1]);
        }
    if (m_before.mainOpen) {
        main->Line().Link()->SetPortNum(m_before.mainPort);
        main->Line().Open();
        main->Line().Send('R'); // the mode report puts the status bar right again
    }
}

void TFInform::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    m_closing = false;
    m_failed = false;
    m_searching = true;
    // Shown without "Search" (no state remembered yet): what is there now is what comes back.
    if (!m_remembered) rememberState();
    // Activated once the window is up.
    m_time.callLater(0, this, [this] { FormActivate(); });
}

void TFInform::keyPressEvent(QKeyEvent* e) {
    // Esc is the Cancel button: it stops the search and puts everything back (a plain dialog
    // would only close the window, leaving the search running underneath).
    if (e->key() == Qt::Key_Escape) {
        CancelSearch();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TFInform::CancelSearch() {
    if (!m_searching || m_failed) return;
    fail(nullptr);
}

void TFInform::setLineColour(int n, const QColor& c) {
    setTextColour(PortLines[n - 1], c);
}

void TFInform::FormActivate() {
    ArrowOffset = 20;
    Label1->setText(tr("Port test"));
    Label11->hide();
    setTextColour(Label11, Qt::red);
    for (int n = 1; n <= 8; ++n) {
        PortLines[n - 1]->setText(QStringLiteral(">COM%1").arg(n));
        setLineColour(n, untriedColour());
    }
    Prompts::instance().message(this, Prompts::Kind::Warning, tr("Attention"),
                                tr("Check connection of device to the computer.\nThe "
                                   "device must be turned on.\nTo commence "
                                   "verification, press the button"),
                                QMessageBox::Ok, QMessageBox::Ok);
    CommTimer->start();
    Timer1->start();
    TimerStart->start();
}

void TFInform::TimerStartTimer() {
    TimerStart->stop();
    try {
        search();
        wait(500);
    } catch (...) {
        fail(std::current_exception());
        return;
    }
    m_searching = false;
    close();
}

void TFInform::wait(int ms) {
    Delay(ms);
    if (m_failed) throw SilentStop{};
}

void TFInform::pump() {
    QCoreApplication::processEvents();
    if (m_failed) throw SilentStop{};
}

void TFInform::fail(std::exception_ptr error) {
    if (m_failed) return; // the search has already stopped and said why
    // The search may still be waiting further down the stack: its next wait sees m_failed and
    // ends it quietly.
    m_failed = true;
    TimerStart->stop();
    Timer2->stop();
    CommTimer->stop();
    Label11->hide();
    try {
        closePort();
    } catch (...) {
    }
    m_searching = false;
    close();                            // FormClose puts the port menu and the main port back
    if (error) ShowEscapedError(error); // none when the doctor cancelled
}

void TFInform::search() {
    // Nothing from an earlier search counts.
    for (int& s : PortState)
        s = 0;
    closePort();

    // Which ports can be opened at all.
    for (int n = 1; n <= 8; ++n) {
        ArrowPort = n;
        Label11->show();
        Timer2->start();
        wait(10);
        if (openPort(n)) {
            PortState[n - 1] = 1;
            for (int i = 0; i < 2000; ++i) {
                CommPort->WriteChar('i');
                pump();
            }
            CommPort->Close();
        } else {
            wait(500);
        }
        if (PortState[n - 1] > 0) {
            PortLines[n - 1]->setText(PortLines[n - 1]->text() + tr(" - Available"));
            setLineColour(n, Qt::black);
        } else {
            setLineColour(n, Qt::gray);
        }
    }

    // Between the two rounds: the arrow goes, the animation starts over.
    Label11->hide();
    Timer2->stop();
    Timer1->stop();
    Timer1->start();
    wait(1000);
    AvailableCount = 0;
    FoundPort = 0;
    setTextColour(Label11, Qt::green);
    Label1->setText(tr("Device search"));

    // Which available port answers "R" with a mode report.
    QString answer;
    for (int n = 1; n <= 8; ++n) {
        ArrowPort = n;
        Timer2->start();
        Label11->show();
        if (PortState[n - 1] > 0) {
            pump();
            state().FrameBytes.clear();
            CommTimer->start();
            // A port that was free a moment ago may have been taken since: no answer there.
            if (openPort(n)) {
                wait(5);
                CommPort->PurgeReadWrite();
                // Only a report that answers this "R" counts; a device that streams frames
                // has replaced it in FrameBytes by the time the wait is over, so the
                // receiver's record of it is what is looked at.
                Receiver.ModeReport = 0;
                CommPort->WriteChar('R');
                wait(400);
                const QByteArray fb = state().FrameBytes;
                const bool inFrameBytes =
                    fb.size() >= 2 && fb[0] == 'R' && fb[1] >= '0' && fb[1] <= '6';
                if (Receiver.ModeReport != 0 || inFrameBytes) {
                    PortState[n - 1] = 2;
                    answer = tr("Connection to  => COM") + QString::number(n);
                    wait(200);
                    Timer1->stop();
                }
                CommPort->Close();
            }
            CommTimer->stop();
            wait(100);
        }
        if (PortState[n - 1] == 1) {
            ++AvailableCount;
        } else if (PortState[n - 1] == 2) {
            ++AvailableCount;
            FoundPort = n;
            PortLines[n - 1]->setText(answer);
        }
    }

    Label11->hide();
    Timer2->stop();
    CommTimer->stop();
    wait(500);

    QString report;
    if (AvailableCount == 0) {
        report = tr("No Available port in you computer\n\r");
    } else {
        report = tr("Found in your computer :\n\r") + tr("Available ports - ") +
                 QString::number(AvailableCount) + QStringLiteral(" \n\r");
        if (FoundPort > 0)
            report += tr("Device Connected to => COM_") + QString::number(FoundPort) +
                      QStringLiteral(" \n\r") +
                      tr("Perform necessary settings in the program.\n\r");
        else
            report += tr("Device not found\n\r");
    }
    Prompts::instance().message(this, Prompts::Kind::Warning, tr("Attention"), report,
                                QMessageBox::Ok, QMessageBox::Ok);

    closePort();
    if (CommPort) CommPort->SetPortNum(0);

    // Without a device the animation runs on a little longer before the window closes.
    if (FoundPort == 0) {
        wait(2000);
        Timer1->stop();
    }
}

void TFInform::closeEvent(QCloseEvent* e) {
    // No way out from outside while the search runs.
    if (m_searching) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
    if (e->isAccepted() && !m_closing) {
        m_closing = true;
        try {
            FormClose();
        } catch (...) {
            ShowEscapedError(std::current_exception());
        }
    }
}

void TFInform::FormClose() {
    TimerStart->stop();
    Timer1->stop();
    Timer2->stop();
    CommTimer->stop();
    if (m_failed) {
        restoreState();
        m_remembered = false;
        return;
    }
    m_remembered = false;
    PortMenu* main = portMenu();
    if (!main) return;
    for (int n = 1; n <= 8; ++n)
        if (QAction* item = main->PortMenuItem(n)) item->setChecked(false);
    for (int n = 1; n <= 8; ++n) {
        QAction* item = main->PortMenuItem(n);
        if (!item) continue;
        if (PortState[n - 1] > 0) {
            item->setEnabled(true);
            if (n == FoundPort) main->ComClick(n);
        } else {
            item->setEnabled(false);
            item->setChecked(false);
        }
    }
}

void TFInform::Timer1Timer() {
    const double L = Image1->x(), T = Image1->y(), W = Image1->width(), H = Image1->height();
    const double rad = M_PI / 180.0;
    const double a = AnimationAngle;
    Shape3->move(int(std::sin(a * rad) * W / 2 + L + W / 2 - 5),
                 int(std::cos(a * rad) * H / 4 + T + H / 2 - 20));
    Shape2->move(int(std::sin((1.5 * a + 180) * rad) * W / 8 + L + W / 2 - 5 +
                     std::sin(1.5 * a * rad) * W / 2),
                 int(std::cos((1.5 * a - 80) * rad) * H / 4 + T + H / 2 - 20 +
                     std::cos(1.5 * a * rad) * H / 4));
    Shape1->move(int(std::sin((2 * a / 3 - 180) * rad) * W / 8 + L + W / 2 - 5 +
                     std::sin(2 * a / 3 * rad) * W / 2),
                 int(std::cos((2 * a / 3 + 80) * rad) * H / 4 + T + H / 2 - 20 +
                     std::cos(2 * a / 3 * rad) * H / 4));
    AnimationAngle += 10;
    if (AnimationAngle > 1430) AnimationAngle = 0;
}

void TFInform::Timer2Timer() {
    const QLabel* first = PortLines[0];
    Label11->move(first->x() - ArrowOffset - 11, first->y() + 24 * ArrowPort - 26);
    --ArrowOffset;
    if (ArrowOffset <= 0) ArrowOffset = 20;
}

void TFInform::CommTimerTimer() {
    CommTimer->stop();
    if (!CommPort || !CommPort->Active()) return;
    DeviceLink* port = CommPort;
    try {
        Receiver.tick(
            *port, [port] { port->PurgeReadWrite(); }, state().FrameBytes);
    } catch (...) {
        // The search waits in a message loop meanwhile: it sees the failure when it wakes.
        fail(std::current_exception());
        return;
    }
    CommTimer->start();
}
