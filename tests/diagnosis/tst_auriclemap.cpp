// The auricle map: where the marker lands on each side, which picture lies in front, the
// picture selector with its failures, the blinking; the pictures and the point sound the build
// makes, and playing that sound without an audio device.
#include "base/commandboundary.h"
#include "base/virtualtime.h"
#include "diagnosis/auriclemap.h"
#include "diagnosis/pointsound.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSoundEffect>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <cmath>
#include <memory>

namespace {
// The build's output folder. init() makes it the working folder, because the picture names and
// izmer.wav are given relative to it. Tests that change the folder still reach the built files
// through this absolute path.
const QString kAppDir = QStringLiteral(KORVEX_APP_DIR);

// The page the map is built into, with a stand-in for the measurement table.
struct MapPage {
    // The page is held by value and is the parent of the widgets made with new below, so a MapPage
    // going out of scope takes the grid with it. The grid is handed to SetGrid so that a test can
    // see the focus arrive there.
    QWidget page;
    AuricleMap* map;
    QLineEdit* grid;
    MapPage() {
        page.resize(800, 600);
        map = new AuricleMap(&page);
        grid = new QLineEdit(&page);
        grid->setObjectName(QStringLiteral("DBGrid2"));
        grid->setGeometry(300, 0, 200, 30);
        map->SetGrid(grid);
    }
};

// True when a is drawn over its sibling b.
bool above(const QWidget* a, const QWidget* b) {
    // Qt paints sibling widgets in the order of their parent's child list, and raising a widget
    // moves it to the end, so the later index lies on top. Both widgets must share a parent: one
    // missing from the list gets index -1 and would count as lying below.
    const QObjectList& siblings = a->parent()->children();
    return siblings.indexOf(a) > siblings.indexOf(b);
}

// Both sides of a picture comparison go through the same conversion, here and in fromFile().
// QImage equality also looks at the pixel format, so equal pictures held in different formats
// could otherwise compare as different.
QImage shown(const QLabel* image) {
    return image->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
}
QImage fromFile(const QString& file) {
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

// How much a pixel looks like the navy of the point symbols (0: not at all). The drawing's
// own colours, the bluish greys of the cartilage included, stay at 0.
int navy(QRgb c) {
    // The result is the lead of blue over the stronger of red and green, less a margin of 45. Navy
    // (0, 0, 128) gives 128 - 0 - 45 = 83; a bluish grey (100, 100, 130) gives 30 - 45, which is
    // cut to 0.
    return std::max(0, qBlue(c) - std::max(qRed(c), qGreen(c)) - 45);
}

// x1 and y1 are the top left corner of the 9 x 9 marker on the left picture, not the middle of the
// point: callers add 4 to reach the centre pixel. back tells which of the two views of the auricle
// carries the point.
struct PointPlace {
    int number;
    int x1, y1;
    bool back;
};
// Reads the point positions from the template database itself, so the pictures are checked against
// the same data that places the markers. If the file cannot be opened or queried the list is
// empty, which the caller's check for 87 points catches.
QList<PointPlace> templatePoints() {
    QList<PointPlace> points;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("p"));
        db.setDatabaseName(kAppDir + QStringLiteral("/etalon.ett"));
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT Nomer_Toch, X1, Y1, Location FROM Table_Toch_Krv"));
        while (q.next())
            points << PointPlace{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(),
                                 q.value(3).toInt() != 0};
    }
    // The connection may be removed only when no QSqlDatabase or QSqlQuery uses it any more. The
    // inner block above ends their lives first; without it Qt warns that the connection is still
    // in use.
    QSqlDatabase::removeDatabase(QStringLiteral("p"));
    return points;
}

// What the point symbols add to the picture without points within 6 pixels of (x, y): the
// centre of the pixels they change clearly (more than the compression's own noise), and how
// much bluer than the picture they make those pixels on average.
struct Symbol {
    // The centre reported when no pixel changed. It lies far outside the picture, so a missing
    // symbol fails the test for being centred under its marker and passes the test for being
    // absent from the other view.
    QPointF centre{-100, -100};
    double bluer = 0;
};
// Averages the positions of the changed pixels in a 13 x 13 window, which gives the centre with a
// precision finer than one pixel. The two pictures must have the same size, since only the first
// one's bounds are checked.
Symbol symbolAround(const QImage& withPoints, const QImage& without, int x, int y) {
    double sx = 0, sy = 0, shift = 0;
    int n = 0;
    for (int j = y - 6; j <= y + 6; ++j)
        for (int i = x - 6; i <= x + 6; ++i) {
            if (!withPoints.rect().contains(i, j)) continue;
            const QRgb a = withPoints.pixel(i, j), b = without.pixel(i, j);
            const int dr = qRed(a) - qRed(b), dg = qGreen(a) - qGreen(b), db = qBlue(a) - qBlue(b);
            // The three channel changes are added up. A pixel that goes from white to navy changes
            // by 255 + 255 + 127 = 637 and counts; one that moves by 15 in each channel gives 45
            // and is left out.
            if (std::abs(dr) + std::abs(dg) + std::abs(db) <= 60) continue;
            sx += i;
            sy += j;
            // How far blue gained on the stronger of the other two channels. From white to navy db
            // is -127 while dr and dg are -255, so the pixel adds -127 + 255 = 128, although all
            // its channels became darker.
            shift += db - std::max(dr, dg);
            ++n;
        }
    // Leaves before the division when nothing changed and hands back the far-off default centre.
    if (n == 0) return {};
    return {QPointF(sx / n, sy / n), shift / n};
}

// The navy of the most navy pixel within 4 pixels of (x, y).
int navyAround(const QImage& image, int x, int y) {
    int most = 0;
    for (int j = y - 4; j <= y + 4; ++j)
        for (int i = x - 4; i <= x + 4; ++i)
            if (image.rect().contains(i, j)) most = std::max(most, navy(image.pixel(i, j)));
    return most;
}

// Mean difference per channel between the left picture and the right one read at column
// mirror - x.
double mirrorDifference(const QImage& left, const QImage& right, int mirror) {
    // The first and last columns of the left picture are left out. At width 250 and mirror 248, x
    // runs from 1 to 248 and rx from 247 down to 0. Neighbouring mirror values may step over the
    // edge, and those columns are skipped.
    double sum = 0;
    int n = 0;
    for (int y = 0; y < left.height(); ++y)
        for (int x = 1; x < left.width() - 1; ++x) {
            const int rx = mirror - x;
            if (rx < 0 || rx >= right.width()) continue;
            const QRgb a = left.pixel(x, y), b = right.pixel(rx, y);
            sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                   std::abs(qBlue(a) - qBlue(b));
            n += 3;
        }
    // n counts channels, three for each pixel, so the mean is on the 0 to 255 scale of one
    // channel. If a picture did not load, 0.0 / 0 gives NaN, and the caller's "exact < 3" is then
    // false, so the test fails rather than passes.
    return sum / n;
}

// Reads by byte offset, aligned or not, and does no bounds check. The caller first makes sure that
// the data is longer than the 44-byte header.
quint32 le32(const QByteArray& b, int at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}
quint16 le16(const QByteArray& b, int at) {
    return qFromLittleEndian<quint16>(b.constData() + at);
}
} // namespace

// QtTest calls init() and cleanup() around every test function and every data row, so each starts
// with a fresh virtual clock, the build's folder as working folder and an empty error list. Tests
// move time through m_time->advance() and read in m_errors what the command boundary reported.
class TstAuricleMap : public QObject {
    Q_OBJECT
private slots:
    void init() {
        m_time = std::make_unique<VirtualTime>();
        // The scope makes this clock the current time service, so it has to be in place before a
        // test builds an AuricleMap, whose blink timer then runs on it.
        m_scope = std::make_unique<TimeServiceScope>(*m_time);
        m_startDir = QDir::currentPath();
        QVERIFY(QDir::setCurrent(kAppDir));
        m_errors.clear();
        // The sink captures this test object. cleanup() replaces it with an empty one, so it does
        // not outlast the test that set it.
        CommandBoundary::SetErrorSink([this](const QString& m) { m_errors << m; });
    }
    void cleanup() {
        CommandBoundary::SetErrorSink({});
        QDir::setCurrent(m_startDir);
        // The scope refers to the clock and so goes first. The members are declared in the order
        // clock, scope for the same reason: they are destroyed in reverse.
        m_scope.reset();
        m_time.reset();
    }

    void markerLandsOnThePointOnEachSide_data();
    void markerLandsOnThePointOnEachSide();
    void theSideAndPictureOfThePointLieInFront();
    void choosingAKindKeepsTheSideInFrontAndReplacesAllPictures();
    void aPictureThatCannotBeLoadedStopsTheLoading_data();
    void aPictureThatCannotBeLoadedStopsTheLoading();
    void markersBlinkEveryHalfSecondAlsoWhileHidden();
    void selectorAndLegendAreAsDocumented();

    void builtPicturesHaveTheirNamesAndSize();
    void everyPointLiesUnderItsMarkerOnBothSides_data();
    void everyPointLiesUnderItsMarkerOnBothSides();
    void rightPicturesMirrorTheLeftOnes();
    void sameSourcesGiveTheSamePictures();

    void soundIsAShortSoftPcmTone();
    void pointSoundPlaysWithoutAnAudioDevice();

private:
    std::unique_ptr<VirtualTime> m_time;
    std::unique_ptr<TimeServiceScope> m_scope;
    QString m_startDir;
    QStringList m_errors;
};

void TstAuricleMap::markerLandsOnThePointOnEachSide_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("x1");
    QTest::addColumn<int>("y1");
    QTest::addColumn<QPoint>("left");
    QTest::addColumn<QPoint>("right");
    // The right side is 240 - x1 with y unchanged: 240 - 100 = 140 here, 240 - 176 = 64 for the
    // back point, and 240 for a point stored at 0, 0, which is placed like any other.
    QTest::newRow("front point") << 1 << 100 << 334 << QPoint(100, 334) << QPoint(140, 334);
    QTest::newRow("back point") << 66 << 176 << 160 << QPoint(176, 160) << QPoint(64, 160);
    QTest::newRow("no position") << 7 << 0 << 0 << QPoint(0, 0) << QPoint(240, 0);
}

void TstAuricleMap::markerLandsOnThePointOnEachSide() {
    QFETCH(int, number);
    QFETCH(int, x1);
    QFETCH(int, y1);
    QFETCH(QPoint, left);
    QFETCH(QPoint, right);
    MapPage p;
    AuricleMap& m = *p.map;
    m.Draw_Shape1(true, number, x1, y1);
    m.Draw_Shape1(false, number, x1, y1);
    // Positions in picture pixels: each marker shares its pictures' origin.
    for (auto [shape, images] : {std::pair{m.Shape1, QList<QLabel*>{m.Image1, m.Image3}},
                                 std::pair{m.Shape2, QList<QLabel*>{m.Image2, m.Image4}}})
        for (QLabel* image : images) {
            // Sharing a parent and an origin of 0, 0 is what makes the marker's pos() a position
            // in picture pixels. Without this check the two comparisons below would prove little.
            QCOMPARE(image->parentWidget(), shape->parentWidget());
            QCOMPARE(image->geometry(), QRect(0, 0, 250, 391));
        }
    QCOMPARE(m.Shape1->pos(), left);
    QCOMPARE(m.Shape2->pos(), right);
    QCOMPARE(m.Shape1->size(), QSize(9, 9));
}

void TstAuricleMap::theSideAndPictureOfThePointLieInFront() {
    MapPage p;
    AuricleMap& m = *p.map;
    m.ComboBox2Select(1);
    m.ShowPanels();
    p.page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p.page));

    struct Step {
        bool left;
        int number;
        QLabel* seen;
    };
    // The steps bring each of the four pictures to the front. They change the picture alone (65 to
    // 1 on the right, 66 to 2 on the left) and the side together with the picture, and come back
    // to the right side at the end.
    const Step steps[] = {{false, 65, m.Image4},
                          {false, 1, m.Image2},
                          {true, 66, m.Image3},
                          {true, 2, m.Image1},
                          {false, 66, m.Image4}};
    for (const Step& s : steps) {
        const QPoint place(73, 106);
        m.Draw_Shape1(s.left, s.number, place.x(), place.y());
        const QString what =
            QStringLiteral("%1 side, point %2").arg(s.left ? "left" : "right").arg(s.number);
        QFrame* panel = s.left ? m.Panel13 : m.Panel14;
        QFrame* other = s.left ? m.Panel14 : m.Panel13;
        QLabel* hiddenPicture = s.seen == m.Image1   ? m.Image3
                                : s.seen == m.Image3 ? m.Image1
                                : s.seen == m.Image2 ? m.Image4
                                                     : m.Image2;
        RingShape* shape = s.left ? m.Shape1 : m.Shape2;
        QVERIFY2(above(panel, other), qPrintable(what));
        QVERIFY2(above(s.seen, hiddenPicture), qPrintable(what));
        QVERIFY2(above(shape, s.seen), qPrintable(what));

        // What the page shows at that place: the picture of the point, the red ring on it.
        const QImage screen = p.page.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The panel has a frame one pixel wide, so its picture starts one pixel in from the
        // panel's corner.
        const QPoint inside = panel->pos() + QPoint(1, 1); // the picture's origin on the page
        const QImage seen = shown(s.seen), hidden = shown(hiddenPicture);
        int telling = 0; // pixels where the two pictures differ, all showing the right one
        for (int y = 0; y < 391; y += 7)
            for (int x = 0; x < 250; x += 7) {
                // The marker covers the picture here, so its area and one pixel around it are left
                // out.
                if (QRect(shape->geometry()).adjusted(-1, -1, 1, 1).contains(x, y)) continue;
                if (seen.pixel(x, y) == hidden.pixel(x, y)) continue;
                ++telling;
                QVERIFY2(screen.pixel(inside + QPoint(x, y)) == seen.pixel(x, y), qPrintable(what));
            }
        // The two pictures agree in many places, and such pixels cannot tell which one is in
        // front. Requiring more than 50 telling pixels out of the 36 x 56 sampled keeps the loop
        // from passing without having compared anything.
        QVERIFY2(telling > 50, qPrintable(what));
        // The virtual clock stands still in this test, so the marker is still in the visible half
        // of its blink when the page is grabbed.
        const QPoint ring = inside + shape->pos();
        QCOMPARE(QColor(screen.pixel(ring + QPoint(1, 4))), QColor(Qt::red));
        QCOMPARE(QColor(screen.pixel(ring + QPoint(4, 4))), QColor(Qt::white));
        QCOMPARE(QColor(screen.pixel(ring + QPoint(7, 4))), QColor(Qt::red));
    }
}

void TstAuricleMap::choosingAKindKeepsTheSideInFrontAndReplacesAllPictures() {
    MapPage p;
    AuricleMap& m = *p.map;
    m.ComboBox2Select(1);
    m.ShowPanels();
    p.page.show();
    // QApplication::focusWidget() is null unless a window of the program is active, so the focus
    // check at the end needs an active window and not just a visible one.
    p.page.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&p.page));
    m.Draw_Shape1(false, 1, 100, 334);
    m.ComboBox2->setFocus();

    m.ComboBox2->setCurrentIndex(2);
    // setCurrentIndex() does not emit activated(), which Qt sends only for a choice by the user,
    // so the test emits it itself.
    emit m.ComboBox2->activated(2); // as a choice in the list
    QVERIFY(m_errors.isEmpty());

    QVERIFY(above(m.Panel14, m.Panel13));
    QVERIFY(above(m.Image2, m.Image4));
    QVERIFY(above(m.Shape2, m.Image2));
    QCOMPARE(m.Shape2->pos(), QPoint(140, 334));
    const QStringList chosen = AuricleMap::PictureFiles(2);
    const QStringList before = AuricleMap::PictureFiles(1);
    // The labels in the order of PictureFiles(): left front, left back, right front, right back.
    // This is also the load order that the failure test relies on.
    const QList<QLabel*> images = {m.Image1, m.Image3, m.Image2, m.Image4};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(shown(images[i]), fromFile(chosen[i]));
        // Also different from the earlier kind, so a label that kept its old picture cannot pass.
        QVERIFY(shown(images[i]) != fromFile(before[i]));
    }
    QCOMPARE(QApplication::focusWidget(), p.grid);
}

void TstAuricleMap::aPictureThatCannotBeLoadedStopsTheLoading_data() {
    QTest::addColumn<int>("failing");        // index in the load order
    QTest::addColumn<QByteArray>("content"); // empty: the file is missing
    QTest::newRow("missing right front") << 2 << QByteArray();
    QTest::newRow("damaged left back") << 1 << QByteArray("\xff\xd8\xff\xe0 not a picture", 20);
    QTest::newRow("missing right back") << 3 << QByteArray();
}

void TstAuricleMap::aPictureThatCannotBeLoadedStopsTheLoading() {
    QFETCH(int, failing);
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Pics")));
    // The test works on a copy of the pictures, because it deletes or damages one of them and the
    // build's own must stay whole for the other tests.
    for (const QString& name : QDir(kAppDir + QStringLiteral("/Pics")).entryList(QDir::Files))
        QVERIFY(QFile::copy(kAppDir + QStringLiteral("/Pics/") + name,
                            dir.filePath(QStringLiteral("Pics/") + name)));
    const QStringList chosen = AuricleMap::PictureFiles(3);
    const QStringList before = AuricleMap::PictureFiles(0);
    const QString bad = dir.filePath(chosen[failing]);
    QVERIFY(QFile::remove(bad));
    if (!content.isEmpty()) {
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QVERIFY(QDir::setCurrent(dir.path()));

    MapPage p;
    AuricleMap& m = *p.map;
    // Loads a complete set first, so that the labels have known pictures to keep. Kinds 0 and 3
    // have no file in common, so the bad file does not disturb this step.
    m.ComboBox2Select(0);
    emit m.ComboBox2->activated(3);

    // Exactly one message: loading ends at the first bad file instead of reporting each one.
    QCOMPARE(m_errors.size(), 1);
    QVERIFY2(m_errors[0].contains(QStringLiteral("\"") + chosen[failing] + QStringLiteral("\"")),
             qPrintable(m_errors[0]));
    const QList<QLabel*> images = {m.Image1, m.Image3, m.Image2, m.Image4};
    // Pictures before the bad one are already replaced and the rest keep the old set. With failing
    // = 2 both left labels show kind 3 and both right labels still show kind 0.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(shown(images[i]), fromFile(i < failing ? chosen[i] : before[i]));
}

void TstAuricleMap::markersBlinkEveryHalfSecondAlsoWhileHidden() {
    MapPage p;
    AuricleMap& m = *p.map;
    // isVisible() would be false for as long as the panels are hidden. isVisibleTo() the parent
    // gives the marker's own state, which is what the blink switches.
    auto shownNow = [&](RingShape* s) { return s->isVisibleTo(s->parentWidget()); };
    QCOMPARE(m.Timer7->objectName(), QStringLiteral("Timer7"));
    // The panels are hidden at start; the timer runs all the same.
    QVERIFY(m.Panel13->isHidden() && m.Panel14->isHidden());
    const bool states[] = {true, false, true, false};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(shownNow(m.Shape1), states[i]);
        QCOMPARE(shownNow(m.Shape2), states[i]);
        // Stops one millisecond short and then takes the last one, which pins the change to
        // exactly 500 ms. After four rounds the clock is at 2000 and the markers are on again.
        m_time->advance(499);
        QCOMPARE(shownNow(m.Shape1), states[i]);
        m_time->advance(1);
    }
    m.ShowPanels();
    p.page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p.page));
    // Waiting for the window took real time, but the virtual clock still reads 2000, so the blink
    // phase is known here.
    QVERIFY(m.Shape1->isVisible() && m.Shape2->isVisible());
    m_time->advance(500);
    QVERIFY(!m.Shape1->isVisible() && !m.Shape2->isVisible());
    m.Draw_Shape1(true, 1, 10, 10); // placing a marker does not change the blink
    m_time->advance(500);
    QVERIFY(m.Shape1->isVisible() && m.Shape2->isVisible());
}

void TstAuricleMap::selectorAndLegendAreAsDocumented() {
    MapPage p;
    AuricleMap& m = *p.map;
    for (QWidget* w : {static_cast<QWidget*>(m.Panel13), static_cast<QWidget*>(m.Panel14),
                       static_cast<QWidget*>(m.Panel15), static_cast<QWidget*>(m.Panel1)}) {
        QCOMPARE(w->parentWidget(), &p.page);
        QVERIFY2(w->isHidden(), qPrintable(w->objectName()));
    }
    // The 250 x 391 picture plus one pixel of frame on each side. Both panels have the same place,
    // so the one in front covers the other.
    QCOMPARE(m.Panel13->geometry(), QRect(1, 0, 252, 393));
    QCOMPARE(m.Panel14->geometry(), QRect(1, 0, 252, 393));
    QCOMPARE(m.Panel13->frameShape(), QFrame::Box);
    QCOMPARE(m.Panel13->lineWidth(), 1);
    // The panels above cover rows 0 to 392, so this one begins on their last row and the two
    // borders share it.
    QCOMPARE(m.Panel15->geometry().topLeft(), QPoint(1, 392));
    QCOMPARE(m.Panel15->size(), QSize(252, 25));
    // Both entries on one line, as wide as the notes box above it.
    QCOMPARE(m.Panel1->size(), QSize(252, 22));
    QCOMPARE(m.ComboBox2->currentIndex(), -1);
    QCOMPARE(m.ComboBox2->isEditable(), false);
    const QStringList items = {" Auricle", " Auricle+points", " Cartilage + contour",
                               " Cartilage + contour+ Points"};
    QCOMPARE(m.ComboBox2->count(), items.size());
    m.ComboBox2->view()->resize(252, 200);
    for (int i = 0; i < items.size(); ++i) {
        QCOMPARE(m.ComboBox2->itemText(i), items[i]);
        QCOMPARE(m.ComboBox2->view()->sizeHintForRow(i), 22);
    }
    QStringList legend;
    // findChildren() returns the labels in child order, so the comparison of the texts below also
    // fixes their order.
    for (QLabel* l : m.Panel1->findChildren<QLabel*>()) {
        legend << l->text();
        QVERIFY2(l->fontMetrics().horizontalAdvance(l->text()) <= l->width(), // not cut off
                 qPrintable(l->text()));
        QVERIFY(m.Panel1->rect().contains(l->geometry()));
    }
    QCOMPARE(legend,
             (QStringList{QStringLiteral("Точка видна"), QStringLiteral("Точка не видна")}));
    const QList<RingShape*> marks = m.Panel1->findChildren<RingShape*>();
    QCOMPARE(marks.size(), 2);
    // 10 x 10 navy circles: a 3-pixel outline round a white centre, and a 6-pixel one.
    for (RingShape* mark : marks) {
        QCOMPARE(mark->size(), QSize(10, 10));
        QCOMPARE(mark->outline(), QColor(0, 0, 128));
    }
    const QImage thin = marks[0]->grab().toImage(), thick = marks[1]->grab().toImage();
    // Three pixels of outline on each side of a 10-pixel circle leave columns 3 to 6 white. A
    // 6-pixel outline is wider than the radius of 5 and fills the circle.
    QCOMPARE(QColor(thin.pixel(5, 5)), QColor(Qt::white));
    QCOMPARE(QColor(thin.pixel(2, 5)), QColor(0, 0, 128));
    QCOMPARE(QColor(thick.pixel(5, 5)), QColor(0, 0, 128));
    // The marker: a 3-pixel red ring round a white centre, its corners left unpainted.
    const QImage marker = m.Shape1->grab().toImage();
    // In the 9-pixel marker the ring takes columns 0 to 2 and 6 to 8 of the middle row, which
    // leaves a white centre of 3 x 3 pixels, from 3 to 5.
    QCOMPARE(QColor(marker.pixel(4, 4)), QColor(Qt::white));
    QCOMPARE(QColor(marker.pixel(3, 3)), QColor(Qt::white));
    QCOMPARE(QColor(marker.pixel(2, 4)), QColor(Qt::red));
    QCOMPARE(QColor(marker.pixel(0, 4)), QColor(Qt::red));
    QCOMPARE(QColor(marker.pixel(8, 4)), QColor(Qt::red));
    QVERIFY(QColor(marker.pixel(0, 0)) != QColor(Qt::red));
}

void TstAuricleMap::builtPicturesHaveTheirNamesAndSize() {
    const QList<QStringList> names = {
        {"Pics//UXO_Clear_2_L.jpg", "Pics//UXO_ClearBack_L_3.jpg", "Pics//UXO_Clear_2_R.jpg",
         "Pics//UXO_ClearBack_R_3.jpg"},
        {"Pics//Uho_points_Lg.jpg", "Pics//UXO_PointsBack_L_3.jpg", "Pics//Uho_points_Rg.jpg",
         "Pics//UXO_PointsBack_R_3.jpg"},
        {"Pics//Uho_points_hrjsh_L3g_Clear.jpg", "Pics//HRJSH_ClearBack_L_3.jpg",
         "Pics//Uho_points_hrjsh_R3g_Clear.jpg", "Pics//HRJSH_ClearBack_R_3.jpg"},
        {"Pics//Uho_points_hrjsh_L3g.jpg", "Pics//HRJSH_PointsBack_L_3.jpg",
         "Pics//Uho_points_hrjsh_R3g.jpg", "Pics//HRJSH_PointsBack_R_3.jpg"},
    };
    // Holds whole file contents, so two files with the same bytes would fall together and the
    // count would drop below 16.
    QSet<QByteArray> contents;
    for (int kind = 0; kind < AuricleMap::kKinds; ++kind) {
        QCOMPARE(AuricleMap::PictureFiles(kind), names[kind]);
        for (const QString& file : names[kind]) {
            QImageReader reader(file); // relative to the program's folder, as the page reads it
            QCOMPARE(reader.format(), QByteArray("jpeg"));
            QCOMPARE(reader.size(), QSize(250, 391));
            QVERIFY2(!reader.read().isNull(), qPrintable(file));
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            contents.insert(f.readAll());
        }
    }
    QCOMPARE(contents.size(), 16); // sixteen different pictures
}

void TstAuricleMap::everyPointLiesUnderItsMarkerOnBothSides_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("clearKind"); // the same pictures without points
    QTest::newRow("auricle with points") << 1 << 0;
    QTest::newRow("cartilage with points") << 3 << 2;
}

void TstAuricleMap::everyPointLiesUnderItsMarkerOnBothSides() {
    QFETCH(int, kind);
    QFETCH(int, clearKind);
    QList<QImage> with, without; // left front, left back, right front, right back
    for (const QString& file : AuricleMap::PictureFiles(kind))
        with << QImage(file);
    for (const QString& file : AuricleMap::PictureFiles(clearKind))
        without << QImage(file);
    const QList<PointPlace> points = templatePoints();
    QCOMPARE(points.size(), 87);
    for (const PointPlace& pt : points) {
        // The marker's centre pixel on each side; the point's symbol must be centred there,
        // navy, and on the view of the auricle the point belongs to only.
        const int front = pt.back ? 1 : 0, other = pt.back ? 0 : 1;
        // For x1 = 100 the centre is at column 104 on the left and at 240 - 100 + 4 = 144 on the
        // right, which is also 248 - 104, the mirrored column.
        const QPoint left(pt.x1 + 4, pt.y1 + 4), right(240 - pt.x1 + 4, pt.y1 + 4);
        const Symbol onLeft = symbolAround(with[front], without[front], left.x(), left.y());
        // The lists hold left front, left back, right front, right back, so adding 2 goes from a
        // left picture to the right one of the same view.
        const Symbol onRight =
            symbolAround(with[front + 2], without[front + 2], right.x(), right.y());
        const QString what = QStringLiteral("point %1: left %2,%3 right %4,%5, bluer by %6, %7")
                                 .arg(pt.number)
                                 .arg(onLeft.centre.x())
                                 .arg(onLeft.centre.y())
                                 .arg(onRight.centre.x())
                                 .arg(onRight.centre.y())
                                 .arg(onLeft.bluer)
                                 .arg(onRight.bluer);
        for (auto [symbol, place] : {std::pair{onLeft, left}, std::pair{onRight, right}}) {
            QVERIFY2(std::abs(symbol.centre.x() - place.x()) < 0.5 &&
                         std::abs(symbol.centre.y() - place.y()) < 0.5,
                     qPrintable(what));
            QVERIFY2(symbol.bluer > 20, qPrintable(what)); // black or grey would be < 0
        }
        // The pictures without points must have no navy here. Otherwise a symbol drawn into both
        // sets would vanish from the difference or shift its centre.
        QVERIFY2(navyAround(without[front], left.x(), left.y()) == 0, qPrintable(what));
        QVERIFY2(navyAround(without[front + 2], right.x(), right.y()) == 0, qPrintable(what));
        // The other view may have a different point close by, whose symbol reaches into the
        // window. So the test asks for a centre more than 3 pixels away and not for an unchanged
        // picture.
        const Symbol elsewhere = symbolAround(with[other], without[other], left.x(), left.y());
        QVERIFY2(QLineF(elsewhere.centre, left).length() > 3, qPrintable(what));
    }
}

void TstAuricleMap::rightPicturesMirrorTheLeftOnes() {
    // Column x of a left picture is column 248 - x of the right one: then a marker at X1 on
    // the left and at 240 - X1 on the right covers the same place.
    for (int kind = 0; kind < AuricleMap::kKinds; ++kind) {
        const QStringList files = AuricleMap::PictureFiles(kind);
        for (int side : {0, 1}) {
            const QImage left(files[side]), right(files[side + 2]);
            const double exact = mirrorDifference(left, right, 248);
            const QString what = QStringLiteral("%1: %2 (one column off: %3, %4)")
                                     .arg(files[side])
                                     .arg(exact)
                                     .arg(mirrorDifference(left, right, 247))
                                     .arg(mirrorDifference(left, right, 249));
            QVERIFY2(exact < 3, qPrintable(what));
            // A drawing with large even areas differs little even when shifted, so a small value
            // alone would not prove the column. The right mirror must be at least twice as good as
            // its neighbours: with 1.2 here, both must exceed 2.4.
            QVERIFY2(exact * 2 < mirrorDifference(left, right, 247), qPrintable(what));
            QVERIFY2(exact * 2 < mirrorDifference(left, right, 249), qPrintable(what));
        }
    }
}

void TstAuricleMap::sameSourcesGiveTheSamePictures() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess tool;
    // The tool's error output goes straight to the test's own, so the cause of a failed run can be
    // read in the log.
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(QStringLiteral(MAKEPICS),
               {QStringLiteral(KORVEX_SOURCE_DIR "/data/auricle.svg"),
                kAppDir + QStringLiteral("/etalon.ett"),
                QStringLiteral(KORVEX_SOURCE_DIR "/data/hidden_points.txt"), dir.path()});
    // Also false when the tool could not be started, not only when it ran past the 60 seconds.
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitCode(), 0);
    const QStringList made = QDir(dir.path()).entryList(QDir::Files);
    QCOMPARE(made.size(), 16); // no temporary file left behind
    for (const QString& name : made) {
        QFile a(dir.filePath(name)), b(kAppDir + QStringLiteral("/Pics/") + name);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        // The comparison is byte by byte, so the tool must write nothing that varies between runs,
        // such as a time stamp or data in an unordered sequence.
        QVERIFY2(a.readAll() == b.readAll(), qPrintable(name));
    }
}

void TstAuricleMap::soundIsAShortSoftPcmTone() {
    QFile f(QStringLiteral("izmer.wav"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray w = f.readAll();
    QVERIFY(w.size() > 44);
    QCOMPARE(w.left(4), QByteArray("RIFF"));
    // The RIFF size counts what follows the first 8 bytes. With a format block of 16 bytes the
    // data header stands at 36 and the samples begin at 44, which the fixed offsets below depend
    // on.
    QCOMPARE(le32(w, 4), quint32(w.size() - 8));
    QCOMPARE(w.mid(8, 8), QByteArray("WAVEfmt "));
    QCOMPARE(le32(w, 16), 16u);
    QCOMPARE(le16(w, 20), 1); // PCM
    QCOMPARE(le16(w, 22), 1); // mono
    const quint32 rate = le32(w, 24);
    QCOMPARE(le16(w, 34), 16); // bits
    // One channel of 16 bits takes 2 bytes a sample, hence a byte rate of twice the sample rate
    // and a block size of 2.
    QCOMPARE(le32(w, 28), rate * 2);
    QCOMPARE(le16(w, 32), 2);
    QCOMPARE(w.mid(36, 4), QByteArray("data"));
    const quint32 bytes = le32(w, 40);
    QCOMPARE(bytes, quint32(w.size() - 44));
    QList<int> s;
    for (quint32 i = 0; i < bytes; i += 2)
        s << qFromLittleEndian<qint16>(w.constData() + 44 + i);
    const double seconds = double(s.size()) / rate;
    QVERIFY2(seconds > 0.1 && seconds < 0.3, qPrintable(QString::number(seconds)));
    int peak = 0, crossings = 0;
    for (int i = 0; i < s.size(); ++i) {
        peak = std::max(peak, std::abs(s[i]));
        // Zero counts as positive, so a wave that touches zero on its way through is counted once
        // and not twice.
        if (i > 0 && (s[i - 1] < 0) != (s[i] < 0)) ++crossings;
    }
    // Loud enough to hear, never clipped; starts and ends in silence (no click).
    QVERIFY2(peak > 8000 && peak < 30000, qPrintable(QString::number(peak)));
    QVERIFY(std::abs(s.first()) < 300 && std::abs(s.last()) < 300);
    // The rise is soft: the first millisecond stays well below the peak.
    for (int i = 0; i < int(rate / 1000); ++i)
        QVERIFY(std::abs(s[i]) < peak / 4);
    // A tone near 880 Hz: two zero crossings a period (the octave above adds a few).
    const double pitch = crossings / 2.0 / seconds;
    QVERIFY2(pitch > 800 && pitch < 1000, qPrintable(QString::number(pitch)));
}

void TstAuricleMap::pointSoundPlaysWithoutAnAudioDevice() {
    PointSound sound;
    // The effect is made by the first Play(), so a PointSound that has not been played holds no
    // player.
    QVERIFY(!sound.effect());
    sound.Play();
    QVERIFY(sound.effect());
    QCOMPARE(sound.effect()->source(),
             QUrl::fromLocalFile(QDir(kAppDir).absoluteFilePath(QStringLiteral("izmer.wav"))));
    // The file is read by the sound player itself: it must accept it.
    QTRY_VERIFY(sound.effect()->status() != QSoundEffect::Loading);
    QCOMPARE(sound.effect()->status(), QSoundEffect::Ready);
    sound.Play(); // again, while perhaps still playing

    // Another working folder without the file: nothing to hear, nothing else happens.
    QTemporaryDir dir;
    QVERIFY(QDir::setCurrent(dir.path()));
    // The same object follows the change of folder, since Play() works out the file's path from
    // the current working folder each time and not just once.
    sound.Play();
    QCOMPARE(sound.effect()->source(),
             QUrl::fromLocalFile(QDir(dir.path()).absoluteFilePath(QStringLiteral("izmer.wav"))));
    QTRY_VERIFY(sound.effect()->status() != QSoundEffect::Loading);
    QVERIFY(sound.effect()->status() != QSoundEffect::Ready);
    QVERIFY(m_errors.isEmpty());
}

// QTEST_MAIN creates the QApplication that the widgets need. The moc file is included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TstAuricleMap)
#include "tst_auriclemap.moc"
