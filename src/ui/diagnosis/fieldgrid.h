#pragma once
// A grid over a model with a current row (the diagnosis list, the measurement table) and a
// fixed column layout: the model's columns keep their positions, hidden ones included, and the
// grid's current row is the model's current row, both ways.
#include <QTableView>
#include <QVector>

class CurrentRowLink;
class CurrentRowModel;

struct GridColumn {
    int width = 0; // pixels; 0 = from the title
    bool visible = true;
};

class TFieldGrid : public QTableView {
    Q_OBJECT
public:
    // `columns` lays out the model's columns, in the model's order.
    TFieldGrid(CurrentRowModel* model, const QVector<GridColumn>& columns,
               QWidget* parent = nullptr);
    // The grid column of the current cell (the selected column).
    int SelectedIndex() const;
    // Makes `column` the current cell's column, on the model's current row.
    void SetSelectedIndex(int column);
    // Shows the model's current row as the grid's current row.
    void showCurrentRow();

signals:
    void KeyDown(int key, bool& handled);
    void KeyUp(int key);
    void MouseDown();
    // The current cell moved (by the doctor, or with the model's current row).
    void CurrentCellChanged(int row, int column);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    // Tab moves between the cells of the current row; past its last cell (first, with
    // Shift+Tab) the focus goes on to the next control instead of wrapping into the next row.
    bool focusNextPrevChild(bool next) override;

private:
    void applyColumns();

    CurrentRowModel* m_model;
    QVector<GridColumn> m_columns;
    CurrentRowLink* m_link;
};
