/*
 * Ties a table view's selection to its model's current row through signals. A move in the view
 * goes through viewMoved to the model; a change or reset of the model goes through show to the
 * view. m_syncing marks the moves show makes itself, so that they do not go back to the model. The
 * view needs its selection model before the link is made.
 */
#include "db/currentrowlink.h"
#include "base/commandboundary.h"
#include "db/currentrowmodel.h"

#include <QScopedValueRollback>
#include <QTableView>

CurrentRowLink::CurrentRowLink(QTableView* view, CurrentRowModel* model)
    : QObject(view), m_view(view), m_model(model) {
    // Moving to another row may store what is pending on the old one: it may fail like any
    // write, so the move runs as a command.
    CommandBoundary::Connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
                             [this](const QModelIndex& current) { viewMoved(current); });
    CommandBoundary::Connect(model, &CurrentRowModel::currentChanged, this, [this] { show(); });
    // A reset takes the view's selection away; the model's current row stays.
    CommandBoundary::Connect(model, &QAbstractItemModel::modelReset, this, [this] { show(); });
}

void CurrentRowLink::setColumn(int column) {
    m_column = column;
    show();
}

void CurrentRowLink::show() {
    const QScopedValueRollback syncing(m_syncing, true);
    QItemSelectionModel* selection = m_view->selectionModel();
    const int row = m_model->currentRow();
    if (row < 0 || row >= m_model->rowCount()) {
        selection->clear();
        return;
    }
    int column = m_column;
    const int columns = m_model->columnCount();
    // With column 0 hidden and 1 shown, a hidden or out-of-range choice ends on 1.
    if (column < 0 || column >= columns || m_view->isColumnHidden(column)) {
        column = 0;
        while (column < columns && m_view->isColumnHidden(column))
            ++column;
    }
    const QModelIndex idx = m_model->index(row, column);
    if (idx == m_view->currentIndex() && selection->isSelected(idx)) return;
    const bool rows = m_view->selectionBehavior() == QAbstractItemView::SelectRows;
    selection->setCurrentIndex(idx, rows ? QItemSelectionModel::ClearAndSelect |
                                               QItemSelectionModel::Rows
                                         : QItemSelectionModel::ClearAndSelect);
    m_view->scrollTo(idx);
}

void CurrentRowLink::viewMoved(const QModelIndex& current) {
    // The clear() in show arrives here as an invalid index; m_column is kept for the next row
    // shown.
    if (!current.isValid()) return;
    m_column = current.column();
    if (m_syncing || current.row() == m_model->currentRow()) return;
    try {
        m_model->setCurrentRow(current.row());
    } catch (...) {
        // The model has kept its old row, so the view returns there before the error goes on.
        show();
        throw;
    }
}
