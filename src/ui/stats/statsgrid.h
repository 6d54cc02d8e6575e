#pragma once
// The grid of the statistics page: one row per point row of the page model, the point name in
// the first column, and in the left and right auricle columns one small bar per diagnosis,
// stacked from the top in ascending diagnosis number.
//
// Geometry of a bar cell, with (Left, Top) its top left pixel: bar row k (1-based) lies on the
// lines Top + 4(k - 1) + 2 .. + 4, its spans start at Left (stubs at Left + 2). A row is 43
// pixels from one row to the next, the last line being the grid line, so ten bar rows fit
// (the tenth ends on Top + 40) and the drawing is clipped to the cell: an eleventh and later
// bar row is not visible. The header row holds "Point name", "Left auricle", "Right auricle".
#include <QStyledItemDelegate>
#include <QTableView>

#include "stats/statsmodel.h"
#include "stats/statstablemodel.h"

// Paints the bar cells (StringGrid2DrawCell).
class StatsBarDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

class TStatsGrid : public QTableView {
    Q_OBJECT
public:
    static constexpr int RowHeight = 43;
    static constexpr int ColumnWidths[3] = {305, 155, 177};
    static constexpr int GridWidth = 665;

    TStatsGrid(const StatsModel* stats, QWidget* parent = nullptr);
    StatsTableModel* table() const { return m_table; }

private:
    StatsTableModel* m_table;
};
