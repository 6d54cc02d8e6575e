#include "diagnosis/fieldgrid.h"
#include "base/commandboundary.h"
#include "db/dataset.h"

#include <QHeaderView>
#include <QMouseEvent>

FieldColumnsModel::FieldColumnsModel(DataSet* ds, const QVector<FieldColumn>& columns,
                                     QObject* parent)
    : QAbstractTableModel(parent), m_ds(ds), m_columns(columns) {
    // The data set's own model announces every change; pass each one on with its rows.
    QAbstractItemModel* src = ds->model();
    connect(src, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(src, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
    connect(src, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex&, int a, int b) { beginInsertRows({}, a, b); });
    connect(src, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
    connect(src, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int a, int b) { beginRemoveRows({}, a, b); });
    connect(src, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(src, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& a, const QModelIndex& b) {
                emit dataChanged(index(a.row(), 0), index(b.row(), columnCount() - 1));
            });
}

int FieldColumnsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_ds->Active() ? 0 : m_ds->RecordCount();
}
int FieldColumnsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

int FieldColumnsModel::fieldOf(int column) const {
    return m_ds->Active() ? m_ds->FieldIndex(m_columns[column].field) : -1;
}

QVariant FieldColumnsModel::value(int row, int column) const {
    const int f = fieldOf(column);
    if (f < 0 || row < 0 || row >= rowCount()) return {};
    return m_ds->valueAt(row, f);
}

QVariant FieldColumnsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::TextAlignmentRole) return int(m_columns[index.column()].alignment);
    const int f = fieldOf(index.column());
    if (f < 0) return {};
    // The data set's model formats the value as the program shows it (dates, numbers).
    return m_ds->model()->data(m_ds->model()->index(index.row(), f), role);
}

QVariant FieldColumnsModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section < columnCount())
        return m_columns[section].title;
    return QAbstractTableModel::headerData(section, o, role);
}

// ---------------------------------------------------------------- TFieldGrid

TFieldGrid::TFieldGrid(DataSet* ds, const QVector<FieldColumn>& columns, QWidget* parent)
    : QTableView(parent), m_ds(ds), m_model(new FieldColumnsModel(ds, columns, this)) {
    setModel(m_model);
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
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyColumns();
        showCurrentRow();
    });
    CommandBoundary::Connect(
        selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex& c, const QModelIndex& p) { viewCurrentChanged(c, p); });
    for (auto signal : {&DataSet::AfterScroll, &DataSet::AfterPost, &DataSet::AfterDelete})
        connect(m_ds, signal, this, [this] { showCurrentRow(); });
    applyColumns();
}

void TFieldGrid::applyColumns() {
    for (int i = 0; i < m_model->columnCount(); ++i) {
        const FieldColumn& c = m_model->column(i);
        setColumnHidden(i, !c.visible);
        if (!c.visible) continue;
        const int title = horizontalHeader()->fontMetrics().horizontalAdvance(c.title);
        // A given width was chosen for the English title; a translation that does not fit
        // in it gets the room it needs.
        setColumnWidth(i, c.width > 0 && title + 8 <= c.width ? c.width : title + 16);
    }
}

int TFieldGrid::SelectedIndex() const {
    const QModelIndex c = currentIndex();
    return c.isValid() ? c.column() : m_column;
}

void TFieldGrid::SetSelectedIndex(int column) {
    m_column = column;
    showCurrentRow();
}

void TFieldGrid::showCurrentRow() {
    const int row = m_ds->Active() ? m_ds->RecNo() : -1;
    if (row < 0 || row >= m_model->rowCount()) return;
    int column = m_column;
    if (column < 0 || column >= m_model->columnCount() || isColumnHidden(column)) {
        column = 0;
        while (column < m_model->columnCount() && isColumnHidden(column))
            ++column;
    }
    const QModelIndex idx = m_model->index(row, column);
    if (idx == currentIndex()) return;
    m_syncing = true;
    const auto flags = selectionBehavior() == QAbstractItemView::SelectRows
                           ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                           : QItemSelectionModel::ClearAndSelect;
    selectionModel()->setCurrentIndex(idx, flags);
    m_syncing = false;
    scrollTo(idx);
}

void TFieldGrid::viewCurrentChanged(const QModelIndex& current, const QModelIndex&) {
    if (!current.isValid()) return;
    m_column = current.column();
    emit CurrentCellChanged(current.row(), current.column());
    if (m_syncing || !m_ds->Active() || current.row() == m_ds->RecNo()) return;
    try {
        m_ds->MoveTo(current.row());
    } catch (...) {
        showCurrentRow();
        throw;
    }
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
    if (!e->isAutoRepeat()) emit KeyUp(e->key());
}

void TFieldGrid::mousePressEvent(QMouseEvent* e) {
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
    return QWidget::focusNextPrevChild(next);
}
