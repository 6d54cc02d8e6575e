/*
 * Shows a record model as a read-only table that follows the model's current row through a
 * CurrentRowLink and keeps a fixed column layout. The layout is applied at construction and again
 * on each model reset, ahead of the link's own work. Moves of the current cell, key events and
 * mouse presses go out as signals; a listener can stop a key press from reaching the table. The
 * selection model must exist before it is connected, so the order of steps in the constructor
 * matters.
 */
#include "diagnosis/fieldgrid.h"
#include "base/commandboundary.h"
#include "db/currentrowlink.h"
#include "db/currentrowmodel.h"

#include <QHeaderView>
#include <QMouseEvent>

TFieldGrid::TFieldGrid(CurrentRowModel* model, const QVector<GridColumn>& columns,
                       QWidget* parent)
    : QTableView(parent), m_model(model), m_columns(columns) {
    // Installing a model gives the view a new selection model, so the currentChanged connection
    // below has to come after this call.
    setModel(model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(std::max(19, fontMetrics().height() + 4));
    verticalHeader()->setMinimumWidth(12);
    verticalHeader()->setHighlightSections(false);
    applyColumns();
    // The header forgets its sections on every reset: the layout is applied first, so that
    // the current cell lands on a shown column.
    connect(model, &QAbstractItemModel::modelReset, this, [this] { applyColumns(); });
    m_link = new CurrentRowLink(this, model);
    CommandBoundary::Connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
                             [this](const QModelIndex& current) {
                                 if (current.isValid())
                                     emit CurrentCellChanged(current.row(), current.column());
                             });
}

void TFieldGrid::applyColumns() {
    // The shorter of the two lists ends the loop: model columns without a layout entry keep the
    // header's defaults.
    for (int i = 0; i < m_columns.size() && i < m_model->columnCount(); ++i) {
        const GridColumn& c = m_columns[i];
        setColumnHidden(i, !c.visible);
        if (!c.visible) continue;
        // With a given width of 60, a title of 50 pixels fits (58 <= 60) and 60 stays; one of 55
        // needs 63, so the column becomes 71.
        const int title = horizontalHeader()->fontMetrics().horizontalAdvance(
            m_model->headerData(i, Qt::Horizontal).toString());
        // A given width was chosen for the English title; a translation that does not fit
        // in it gets the room it needs.
        setColumnWidth(i, c.width > 0 && title + 8 <= c.width ? c.width : title + 16);
    }
}

int TFieldGrid::SelectedIndex() const {
    const QModelIndex c = currentIndex();
    // With no current cell, as in an empty table, the column the link remembers is the answer.
    return c.isValid() ? c.column() : m_link->column();
}

void TFieldGrid::SetSelectedIndex(int column) {
    m_link->setColumn(column);
}

void TFieldGrid::showCurrentRow() {
    m_link->show();
}

void TFieldGrid::keyPressEvent(QKeyEvent* e) {
    bool handled = false;
    emit KeyDown(e->key(), handled);
    if (handled)
        e->accept();
    else
        QTableView::keyPressEvent(e);
}

void TFieldGrid::keyReleaseEvent(QKeyEvent* e) {
    QTableView::keyReleaseEvent(e);
    // Auto-repeat sends releases while a key is held; listeners get one KeyUp, when it is really
    // let go.
    if (!e->isAutoRepeat()) emit KeyUp(e->key());
}

void TFieldGrid::mousePressEvent(QMouseEvent* e) {
    // Sent before the table moves its current cell, so listeners still see the old one.
    emit MouseDown();
    QTableView::mousePressEvent(e);
}

bool TFieldGrid::focusNextPrevChild(bool next) {
    if (!tabKeyNavigation() || !isVisible() || !isEnabled())
        return QTableView::focusNextPrevChild(next);
    const QModelIndex current = currentIndex();
    if (current.isValid()) {
        const int step = next ? 1 : -1;
        for (int c = current.column() + step; c >= 0 && c < m_model->columnCount(); c += step)
            if (!isColumnHidden(c)) {
                setCurrentIndex(m_model->index(current.row(), c));
                return true;
            }
    }
    // The table's own version would wrap into the next row, so QWidget's is called to move the
    // focus on.
    return QWidget::focusNextPrevChild(next);
}
