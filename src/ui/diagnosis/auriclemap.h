#pragma once
// The auricle map of the diagnosis page: a picture of the left and of the right auricle with a
// blinking red ring on the point being measured, the selector of the kind of picture and the
// legend of the point symbols.
//
// Panel13 (left) and Panel14 (right) each hold a back picture, a front picture over it and the
// marker; the marker is placed in picture pixels. Point 65 and 66 lie on the back of the
// auricle and are shown on the back picture. The right pictures are the mirror images of the
// left ones, so the right marker goes to 240 - X1.
#include <QObject>
#include <QWidget>

class ClockTimer;
class QComboBox;
class QFrame;
class QLabel;

// A round mark of a fixed pixel pattern: an outline of `ring` pixels around a filled centre.
// The corners outside the circle are not painted.
class RingShape : public QWidget {
    Q_OBJECT
public:
    RingShape(QWidget* parent, int size, int ring, QColor outline, QColor centre);
    QColor outline() const { return m_outline; }
    QColor centre() const { return m_centre; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_ring;
    QColor m_outline;
    QColor m_centre;
};

class AuricleMap : public QObject {
    Q_OBJECT
public:
    // Builds the controls into `page`, all hidden: Panel13 and Panel14 at (1, 0), Panel15
    // under them at (1, 392), the legend Panel1 under the notes box (1, 612; higher on a
    // shorter page). The pictures shown
    // until a kind is chosen are those with points, from the program's folder (missing ones stay
    // blank). Timer7 is made on the current time service and runs from now on.
    explicit AuricleMap(QWidget* page);

    // The files of each kind of picture, relative to the working folder, in the order they are
    // loaded: left front, left back, right front, right back.
    static QStringList PictureFiles(int kind);
    static constexpr int kKinds = 4;

    // Shows point `pointNumber` (Ind_Toch) with its marker position (X1, Y1 of the point; a
    // point without position passes 0, 0) on the picture of the left (true) or right auricle,
    // and brings that side to the front. The back picture for points 65 and 66.
    void Draw_Shape1(bool left, int pointNumber, int x1, int y1);
    // Loads the four pictures of kind `item` (0 to 3) in the order of PictureFiles, then gives
    // the focus to the grid (SetGrid). A picture that cannot be loaded raises a KorvexError
    // naming the file; the pictures loaded before it stay.
    void ComboBox2Select(int item);
    // One blink: hides a shown marker and shows a hidden one, both sides alike.
    void Timer7Timer();

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The measurement table, which gets the focus after a kind of picture is chosen.
    void SetGrid(QWidget* grid) { m_grid = grid; }
    // Shows the two auricle panels and the selector, Panel13 and Panel15 in front; or hides them.
    void ShowPanels();
    void HidePanels();

    // The page's controls by their designer names.
    QFrame* Panel13 = nullptr; // left auricle
    QFrame* Panel14 = nullptr; // right auricle
    QLabel* Image1 = nullptr;  // left front
    QLabel* Image3 = nullptr;  // left back
    QLabel* Image2 = nullptr;  // right front
    QLabel* Image4 = nullptr;  // right back
    RingShape* Shape1 = nullptr;
    RingShape* Shape2 = nullptr;
    QFrame* Panel15 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QFrame* Panel1 = nullptr; // legend
    ClockTimer* Timer7 = nullptr;

private:
    void placeLegend();
    void LoadStoredPictures();

    QWidget* m_page;
    QWidget* m_grid = nullptr;
};
