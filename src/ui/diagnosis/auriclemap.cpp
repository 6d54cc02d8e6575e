/*
 * Shows two overlapping auricle pictures in one place of the page and marks a point on the one in
 * front. The constructor builds every control hidden, starts the blink timer and loads a first set
 * of pictures; after that the controls are only shown, restacked, moved or given new pictures.
 * Both loaders take their names from PictureFiles and depend on its order, but a missing picture
 * is passed over at the start and raises an error when the user has chosen it. Which side and
 * which picture is seen depends on the stacking order, so the order of the raise and lower calls
 * matters.
 */
#include "diagnosis/auriclemap.h"

#include "base/commandboundary.h"
#include "base/korvexerror.h"
#include "base/programfolder.h"
#include "base/timeservice.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <cmath>

namespace {
constexpr int kPictureWidth = 250;
constexpr int kPictureHeight = 391;
constexpr int kMirrorX = 240; // the right marker's left edge is kMirrorX - X1
constexpr int kMarkerSize = 9;
constexpr int kMarkerRing = 3;
constexpr int kLegendSize = 10;
constexpr int kLegendTop = 612;
constexpr int kLegendWidth = 252; // the notes box's width
constexpr int kLegendHeight = 22;
const QColor kNavy(0, 0, 128);

// The parent owns the panel. The object name is more than a label: the page's commands find panels
// with findChild by this name.
QFrame* makePanel(QWidget* parent, const char* name, QRect geometry, bool border) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setGeometry(geometry);
    if (border) {
        panel->setFrameShape(QFrame::Box);
        panel->setFrameShadow(QFrame::Plain);
        panel->setLineWidth(1);
    }
    return panel;
}

QLabel* makePicture(QWidget* parent, const char* name) {
    auto* image = new QLabel(parent);
    image->setObjectName(QLatin1String(name));
    image->setGeometry(0, 0, kPictureWidth, kPictureHeight);
    // Unscaled and aligned to the top left, a picture pixel is a label pixel, which the marker
    // positions rely on.
    image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    image->setScaledContents(false);
    return image;
}

// A picture file as the picture controls read it: by its extension.
QImage readPicture(const QString& file, QString* error) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = in.errorString();
        return {};
    }
    // With detection off, a file whose content does not match its extension fails to load instead
    // of being recognised by its content.
    QImageReader reader(&in, QFileInfo(file).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.isNull()) *error = reader.errorString();
    return image;
}
} // namespace

// ---------------------------------------------------------------- RingShape

RingShape::RingShape(QWidget* parent, int size, int ring, QColor outline, QColor centre)
    : QWidget(parent), m_ring(ring), m_outline(outline), m_centre(centre) {
    resize(size, size);
}

void RingShape::paintEvent(QPaintEvent*) {
    // Pixel by pixel, so the small circle looks the same everywhere: a pixel belongs to the
    // circle when its centre lies within the radius, to the outline when it lies within the
    // outer `ring` pixels of it.
    QPainter p(this);
    // For size 9 and ring 3, r is 4.5 and inner 1.5. Pixel (4, 4) has distance 0 and gets the
    // centre colour, (4, 2) has distance 2 and gets the outline, and the corner (0, 0) at about
    // 5.7 is skipped.
    const double r = width() / 2.0;
    const double inner = r - m_ring;
    for (int y = 0; y < height(); ++y)
        for (int x = 0; x < width(); ++x) {
            const double d = std::hypot(x + 0.5 - r, y + 0.5 - height() / 2.0);
            if (d > r) continue;
            p.fillRect(x, y, 1, 1, d > inner ? m_outline : m_centre);
        }
}

// ---------------------------------------------------------------- AuricleMap

void AuricleMap::placeLegend() {
    // Keeps the legend and 2 pixels below it on the page, but never above its top edge: a page 700
    // high gives 612, one 600 high gives 600 - 22 - 2 = 576.
    const int top = std::max(0, std::min(kLegendTop, m_page->height() - kLegendHeight - 2));
    Panel1->move(Panel1->x(), top);
}

// Only watches: the base class's result lets the page handle the event itself.
bool AuricleMap::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_page && event->type() == QEvent::Resize) placeLegend();
    return QObject::eventFilter(watched, event);
}

AuricleMap::AuricleMap(QWidget* page) : QObject(page), m_page(page) {
    // Each auricle panel has a single border; its pictures and marker lie inside it, placed in
    // picture pixels.
    auto makeSide = [&](const char* panelName, const char* backName, const char* frontName,
                        const char* shapeName, QLabel** back, QLabel** front, RingShape** shape) {
        // The panel is 2 pixels larger each way than the picture, which leaves room for the
        // one-pixel border on every side.
        QFrame* panel =
            makePanel(page, panelName, QRect(1, 0, kPictureWidth + 2, kPictureHeight + 2), true);
        // This inner widget starts inside the border, so marker and pictures share one origin and
        // no border offset is needed in Draw_Shape1.
        auto* inside = new QWidget(panel);
        inside->setGeometry(1, 1, kPictureWidth, kPictureHeight);
        *back = makePicture(inside, backName);
        *front = makePicture(inside, frontName); // made later: over the back picture
        *shape = new RingShape(inside, kMarkerSize, kMarkerRing, Qt::red, Qt::white);
        (*shape)->setObjectName(QLatin1String(shapeName));
        // Hidden explicitly, since a child would otherwise appear together with its page.
        panel->hide();
        return panel;
    };
    Panel13 = makeSide("Panel13", "Image3", "Image1", "Shape1", &Image3, &Image1, &Shape1);
    Panel14 = makeSide("Panel14", "Image4", "Image2", "Shape2", &Image4, &Image2, &Shape2);

    // The auricle panels cover rows 0 to 392, so this panel shares their last row; ShowPanels
    // raises it over that border.
    Panel15 = makePanel(page, "Panel15", QRect(1, 392, kPictureWidth + 2, 25), false);
    ComboBox2 = new QComboBox(Panel15);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setGeometry(0, 0, kPictureWidth + 2, 25);
    ComboBox2->setEditable(false);
    ComboBox2->addItems({tr(" Auricle"), tr(" Auricle+points"), tr(" Cartilage + contour"),
                         tr(" Cartilage + contour+ Points")});
    for (int i = 0; i < ComboBox2->count(); ++i)
        ComboBox2->setItemData(i, QSize(0, 22), Qt::SizeHintRole);
    // No entry is selected at first, although LoadStoredPictures already shows the pictures of
    // kind 1.
    ComboBox2->setCurrentIndex(-1);
    Panel15->hide();
    // `activated` comes only from a choice by the user, so setting the index in code neither loads
    // files nor moves the focus. It also comes when the same entry is chosen again.
    CommandBoundary::Connect(ComboBox2, &QComboBox::activated, this,
                             [this](int item) { ComboBox2Select(item); });

    // The legend of the point symbols on the pictures with points: both entries on one line
    // under the notes box, as wide as the box, so that a page of a 768-pixel screen shows both.
    Panel1 = makePanel(page, "Panel1", QRect(1, kLegendTop, kLegendWidth, kLegendHeight), true);
    // On a mark of size 10, ring 3 leaves a white centre, while ring 6 exceeds the radius of 5 and
    // gives a solid disc.
    const struct {
        int ring;
        const char* text;
        int left;
    } legend[] = {{3, "Точка видна", 0}, {6, "Точка не видна", kLegendWidth / 2}};
    for (const auto& row : legend) {
        auto* mark = new RingShape(Panel1, kLegendSize, row.ring, kNavy, Qt::white);
        mark->move(row.left + 7, (kLegendHeight - kLegendSize) / 2);
        auto* text = new QLabel(QString::fromUtf8(row.text), Panel1);
        QFont small = text->font();
        small.setPointSize(8);
        text->setFont(small);
        text->setGeometry(row.left + 21, 1, kLegendWidth / 2 - 21 - 2, kLegendHeight - 2);
    }
    // A page shorter than its design lifts the legend so that it stays above the status bar.
    page->installEventFilter(this);
    // The filter reports later resizes only, so the first position is set here.
    placeLegend();
    Panel1->hide();

    Timer7 = TimeService::current().createTimer(this);
    Timer7->setObjectName(QStringLiteral("Timer7"));
    // Each tick flips the markers, so they are shown for half a second and hidden for half a
    // second.
    Timer7->setInterval(500);
    CommandBoundary::Connect(Timer7, &ClockTimer::timeout, this, [this] { Timer7Timer(); });
    Timer7->start();

    // Must come after the panels are made, because it fills their picture labels.
    LoadStoredPictures();
}

QStringList AuricleMap::PictureFiles(int kind) {
    static const char* const files[kKinds][4] = {
        {"Pics//UXO_Clear_2_L.jpg", "Pics//UXO_ClearBack_L_3.jpg", "Pics//UXO_Clear_2_R.jpg",
         "Pics//UXO_ClearBack_R_3.jpg"},
        {"Pics//Uho_points_Lg.jpg", "Pics//UXO_PointsBack_L_3.jpg", "Pics//Uho_points_Rg.jpg",
         "Pics//UXO_PointsBack_R_3.jpg"},
        {"Pics//Uho_points_hrjsh_L3g_Clear.jpg", "Pics//HRJSH_ClearBack_L_3.jpg",
         "Pics//Uho_points_hrjsh_R3g_Clear.jpg", "Pics//HRJSH_ClearBack_R_3.jpg"},
        {"Pics//Uho_points_hrjsh_L3g.jpg", "Pics//HRJSH_PointsBack_L_3.jpg",
         "Pics//Uho_points_hrjsh_R3g.jpg", "Pics//HRJSH_PointsBack_R_3.jpg"},
    };
    // An unknown kind, such as the -1 of an empty selection, gives an empty list, which
    // ComboBox2Select takes as nothing to do.
    if (kind < 0 || kind >= kKinds) return {};
    QStringList list;
    for (const char* f : files[kind])
        list << QLatin1String(f);
    return list;
}

void AuricleMap::LoadStoredPictures() {
    // The auricle with its points, from the program's folder, whatever the working folder is
    // while the window is made.
    const QDir folder(QCoreApplication::applicationDirPath());
    const QStringList files = PictureFiles(1);
    // Matches the order of PictureFiles: left front, left back, right front, right back. A change
    // to one order must be made in the other and in ComboBox2Select, or pictures land on the wrong
    // label.
    QLabel* const images[] = {Image1, Image3, Image2, Image4};
    for (int i = 0; i < 4; ++i) {
        QString error;
        const QImage image = readPicture(folder.filePath(files[i]), &error);
        // A picture that fails leaves its label blank and its error text is dropped, so the page
        // can still be built.
        if (!image.isNull()) images[i]->setPixmap(QPixmap::fromImage(image));
    }
}

void AuricleMap::Draw_Shape1(bool left, int pointNumber, int x1, int y1) {
    QLabel* back = left ? Image3 : Image4;
    RingShape* shape = left ? Shape1 : Shape2;
    QFrame* panel = left ? Panel13 : Panel14;
    // The back picture lies either over the front one or under it; nothing is hidden or loaded.
    if (pointNumber == 65 || pointNumber == 66)
        back->raise();
    else
        back->lower();
    // Must follow the raise above, which would otherwise leave the marker covered by the back
    // picture.
    shape->raise();
    // Both auricle panels occupy the same place, so raising one is what makes its side visible.
    panel->raise();
    // On the right, x1 = 100 goes to 240 - 100 = 140. At x1 = 0 the 9-pixel marker starts at 240
    // and still fits the picture's width of 250.
    shape->move(left ? x1 : kMirrorX - x1, y1);
}

void AuricleMap::ComboBox2Select(int item) {
    const QStringList files = PictureFiles(item);
    if (files.isEmpty()) return;
    QLabel* const images[] = {Image1, Image3, Image2, Image4};
    for (int i = 0; i < 4; ++i) {
        QString error;
        const QImage image = readPicture(ProgramFolder::locate(files[i]), &error);
        if (image.isNull())
            throw KorvexError(tr("Cannot open file \"%1\". %2").arg(files[i], error));
        // The labels change one by one: if the third file fails, the left side already shows the
        // new kind, the right side keeps the old one, and the focus does not move.
        images[i]->setPixmap(QPixmap::fromImage(image));
    }
    if (m_grid) m_grid->setFocus();
}

void AuricleMap::Timer7Timer() {
    // isVisibleTo asks for the marker's own state even while its panel is hidden. isVisible would
    // be false there, and every tick would switch the marker on instead of blinking it.
    for (RingShape* shape : {Shape1, Shape2})
        shape->setVisible(!shape->isVisibleTo(shape->parentWidget()));
}

// Leaves the left auricle in front with the selector above it; the right one stays covered until
// Draw_Shape1 raises it. The legend Panel1 is not touched here or in HidePanels.
void AuricleMap::ShowPanels() {
    Panel13->show();
    Panel14->show();
    Panel15->show();
    Panel13->raise();
    Panel15->raise();
}

// Timer7 keeps running, so the markers go on changing state behind the hidden panels.
void AuricleMap::HidePanels() {
    Panel13->hide();
    Panel14->hide();
    Panel15->hide();
}
