/*
 * Draws the statistics table: the delegate paints the point name in column 0 and a stack of score
 * bars in the other two columns, and the grid sets the row height and column widths that this
 * drawing is measured for. Scores are read at paint time from the table model behind the index, so
 * the delegate keeps no data of its own.
 */
#include "stats/statsgrid.h"

#include "diagnosis/scorebar.h"

#include <QHeaderView>
#include <QPainter>

// ---------------------------------------------------------------- StatsBarDelegate

void StatsBarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    if (index.column() == 0) {
        // The point name stands in the fixed first column, on the fixed cells' background.
        if (!(option.state & QStyle::State_Selected))
            painter->fillRect(option.rect, option.palette.button());
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The index has to come straight from a StatsTableModel; with a proxy model in between the
    // cast gives null and the cell stays unpainted.
    const auto* table = qobject_cast<const StatsTableModel*>(index.model());
    if (!table) return;
    const StatsModel& stats = table->stats();
    const StatsModel::Side side =
        index.column() == 1 ? StatsModel::Side::Left : StatsModel::Side::Right;
    const QRect cell = option.rect;

    painter->save();
    painter->setClipRect(cell, Qt::IntersectClip);
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillRect(cell, selected ? option.palette.highlight() : option.palette.base());
    for (int k = 0; k < stats.DiagnosisCount(); ++k) {
        // In a cell 42 pixels high, k = 10 still gets past the test below at offset 40, but its
        // lines from 42 on are clipped; k = 11, at 44, ends the loop.
        const int top = cell.top() + 4 * k;
        if (top > cell.bottom()) break; // clipped away: later bar rows are not visible
        const int score = stats.score(side, index.row(), k);
        // A missing score leaves its bar row blank but keeps its place, so later bars still match
        // their legend lines.
        if (score == StatsModel::NoScore) continue;
        scorebar::paintSpans(*painter, cell.left(), top + 2, top + 4,
                             scorebar::screenSpans(score, 2));
    }
    painter->restore();
}

// ---------------------------------------------------------------- TStatsGrid

TStatsGrid::TStatsGrid(const StatsModel* stats, QWidget* parent)
    : QTableView(parent), m_table(new StatsTableModel(stats, this)) {
    setObjectName(QStringLiteral("StringGrid2"));
    setModel(m_table);
    setItemDelegate(new StatsBarDelegate(this));

    QFont f = font();
    f.setFamily(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    f.setBold(true);
    setFont(f);

    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setShowGrid(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);

    // The header row is the grid's fixed row 0; the point rows scroll under it.
    QHeaderView* rows = verticalHeader();
    rows->hide();
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(RowHeight);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* columns = horizontalHeader();
    columns->setMinimumSectionSize(1);
    columns->setSectionResizeMode(QHeaderView::Fixed);
    columns->setHighlightSections(false);
    columns->setFixedHeight(RowHeight);
    for (int c = 0; c < 3; ++c)
        setColumnWidth(c, ColumnWidths[c]);
    // The columns take 305 + 155 + 177 = 637 pixels; the other 28 leave room for the frame and the
    // vertical scroll bar.
    setFixedWidth(GridWidth);
}
