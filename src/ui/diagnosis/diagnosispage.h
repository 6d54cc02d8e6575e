#pragma once
// The widgets of the diagnosis page that show records: the diagnosis list with its notes, the
// measurement table with its score bars, the level bar over the selected cell and the place of
// the point entry box. The lifecycle commands (new, save, cancel, delete) are DiagnosisCommands';
// they use these widgets and the diagnosis records.
#include <QImage>
#include <QObject>
#include <QPoint>

class DiagnosisListModel;
class PointTableModel;
class QFrame;
class QLabel;
class QLineEdit;
class QWidget;
class TDBMemo;
class TFieldGrid;
class AuricleMap;
class Frame;
struct DiagnosisControls;

class DiagnosisPage : public QObject {
    Q_OBJECT
public:
    // Builds the page's widgets into `page`. `list` is the diagnosis list, `points` the point
    // set of the shown diagnosis.
    DiagnosisPage(const DiagnosisControls& controls, DiagnosisListModel* list,
                  PointTableModel* points, QWidget* page);
    // The auricle pictures whose marker follows the table's selected point.
    void SetMap(AuricleMap* map) { m_map = map; }
    // The point marker on the auricle picture of the left (true) or right side, at the point
    // set's current point.
    void Draw_Shape1(bool left);

    // Grid columns of the measurement table (positions, hidden ones included).
    static constexpr int NameColumn = 0;
    static constexpr int LeftColumn = 4;  // Base_Left: the left auricle
    static constexpr int RightColumn = 5; // Base_Right: the right auricle

    // Draws the bar of `v` (a score or a live reading) into the level bar over what it holds.
    void DrawPanelCanvas(float v);
    // Fills the level bar with white.
    void ClearLevelBar();
    const QImage& levelBar() const { return m_level; }

    // Handlers of the list and the measurement table.
    void DBGrid1KeyDown(int key, bool& handled);
    void DBGrid1KeyUp(int key);
    void DBMemo3Exit();
    void DBGrid2CellClick(int column);
    void DBGrid2MouseDown();
    void DBGrid2KeyDown(int key);
    void DBGrid2KeyUp(int key);
    void ADODataSet4AfterScroll();

    // The grid paints a value cell (column 4 or 5) of `row` at `cell` (grid viewport pixels):
    // the level bar of the first left cell while a bar is pending, the overlays over the
    // selected cell.
    void valueCellPainted(int row, int column, const QRect& cell, bool selected);
    // Whether the list has a diagnosis and its point set has rows: what the bars need.
    bool haveRows() const;

    TFieldGrid* DBGrid1 = nullptr;
    QLabel* Label1 = nullptr; // "Notes"
    TDBMemo* DBMemo3 = nullptr;
    QFrame* Panel8 = nullptr;
    TFieldGrid* DBGrid2 = nullptr;
    QFrame* Panel5 = nullptr;
    QLabel* Image6 = nullptr;
    QFrame* Panel6 = nullptr;
    QLineEdit* Edit1 = nullptr;
    // While false, the first left value cell the table paints draws its bar into the level
    // bar; painting sets it, a click on a point name clears it.
    bool BarPending = false;

signals:
    // A diagnosis of the list was chosen (click, double click, arrow keys).
    void DiagnosisChosen();
    // Esc and Del in the list, and Esc released there (back to the card index).
    void ListEscape();
    void ListDelete();
    void ListLeft();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showLevelBar();
    // Puts the level bar's picture (shown while the point set has rows) and, when
    // `followSelection`, the overlays over the selected cell where the last paint found them.
    void placeOverlays(bool followSelection);
    void drawScoreOf(int column); // bar of the current row's value in `column`
    int score(int column) const;

    const DiagnosisControls& m_controls;
    AuricleMap* m_map = nullptr;
    DiagnosisListModel* m_list;
    PointTableModel* m_points;
    QImage m_level;
    QPoint m_overlayAt;            // the selected value cell's top left in Panel8
    bool m_overlaysQueued = false; // placeOverlays runs after the current paint
    bool m_escapePressed = false;  // Esc went down in the list
};
