/*
 * Shows a frameless, modal picture window that centres itself on the screen and closes on a timer
 * tick. The constructor sets the timer's interval without starting it. The picture is drawn by
 * code into a pixmap on the first paint and reused for later ones, so its size and the window's
 * fixed size must stay equal.
 */
#include "shell/splash.h"
#include "base/timeservice.h"
#include "base/commandboundary.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

// In milliseconds. Read once in the constructor, so a change affects only windows made afterwards.
int TForm9::displayMs = 3000;

TForm9::TForm9(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog) {
    setObjectName(QStringLiteral("Form9"));
    setFixedSize(504, 403);
    setModal(true);
    Timer1 = TimeService::current().createTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(false);
    Timer1->setInterval(displayMs);
    CommandBoundary::Connect(Timer1, &ClockTimer::timeout, this, [this] { Timer1Timer(); });
}

void TForm9::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Uses the area free of panels and taskbars. On a free area of 1920 x 1040 at the origin the
    // centres are (959, 519) and (251, 201), so the window goes to (708, 318).
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void TForm9::Timer1Timer() {
    // The timer repeats, so without this it would go on ticking after the window has closed.
    Timer1->stop();
    close();
}

QPixmap TForm9::picture() {
    QPixmap pm(504, 403);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 0, 403);
    bg.setColorAt(0, QColor(18, 58, 104));
    bg.setColorAt(1, QColor(6, 22, 44));
    // A new pixmap has undefined content; the gradient must cover all of it before anything else
    // is drawn.
    p.fillRect(pm.rect(), bg);

    // A stylised auricle outline with a few measuring points.
    QPainterPath ear;
    ear.moveTo(330, 80);
    ear.cubicTo(420, 70, 455, 170, 420, 240);
    ear.cubicTo(400, 280, 380, 290, 380, 330);
    ear.cubicTo(380, 370, 330, 375, 315, 340);
    ear.cubicTo(300, 300, 270, 270, 280, 200);
    // Ends at the starting point (330, 80), which closes the outline. No brush is set yet, so both
    // curves are drawn as lines only.
    ear.cubicTo(285, 130, 290, 85, 330, 80);
    p.setPen(QPen(QColor(200, 225, 255, 200), 4));
    p.drawPath(ear);
    QPainterPath inner;
    inner.moveTo(335, 120);
    inner.cubicTo(395, 115, 405, 200, 370, 240);
    inner.cubicTo(345, 265, 320, 240, 330, 210);
    p.setPen(QPen(QColor(200, 225, 255, 140), 3));
    p.drawPath(inner);
    p.setPen(Qt::NoPen);
    const QPointF pts[] = {{352, 150}, {380, 190}, {340, 228}, {360, 300}, {318, 180}};
    for (const QPointF& pt : pts) {
        p.setBrush(QColor(255, 90, 60));
        p.drawEllipse(pt, 6, 6);
    }

    p.setPen(QColor(235, 242, 255));
    QFont f = p.font();
    // Sizes are in pixels, not points, so the text keeps its proportion to the fixed rectangles at
    // any screen resolution. The painter copies the font, so each change to f needs another
    // setFont().
    f.setPixelSize(44);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(28, 120, 260, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("KORVEX"));
    f.setPixelSize(20);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(30, 180, 260, 30), Qt::AlignLeft | Qt::AlignVCenter, tr("Velmora PC"));
    f.setPixelSize(14);
    p.setFont(f);
    p.drawText(QRect(30, 215, 260, 60), Qt::AlignLeft | Qt::TextWordWrap,
               tr("Electropuncture diagnosis of auricular points"));
    p.drawText(QRect(30, 350, 200, 24), Qt::AlignLeft | Qt::AlignVCenter,
               tr("Ver %1.%2").arg(KORVEX_VERSION_MAJOR).arg(KORVEX_VERSION_MINOR));
    return pm;
}

void TForm9::paintEvent(QPaintEvent*) {
    // Made on the first paint, when the application object a pixmap needs exists, and shared by
    // all windows of this class. The translated texts stay in the language active at that moment.
    static const QPixmap pm = picture();
    QPainter p(this);
    p.drawPixmap(rect(), pm);
}
