/*
 * Presents the statistics comparison as a flat, read-only table of three columns. Row count and
 * point names are read from the StatsModel at each call and nothing is cached, so reload() has to
 * follow every rebuild of that model for the views to notice. The scores do not pass through
 * data().
 */
#include "stats/statstablemodel.h"

// Keeps the pointer without taking ownership; stats is dereferenced unchecked, so it must be
// non-null and outlive this object.
StatsTableModel::StatsTableModel(const StatsModel* stats, QObject* parent)
    : QAbstractTableModel(parent), m_stats(stats) {}

int StatsTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_stats->PointCount();
}

int StatsTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}

QVariant StatsTableModel::data(const QModelIndex& index, int role) const {
    // An index kept from before the model shrank can point past the last row; it yields an empty
    // value.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (index.column() == 0) {
        if (role == Qt::DisplayRole) return m_stats->point(index.row()).name;
        if (role == Qt::TextAlignmentRole) return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

QVariant StatsTableModel::headerData(int section, Qt::Orientation o, int role) const {
    static const char* const titles[3] = {QT_TR_NOOP("Point name"), QT_TR_NOOP("Left auricle"),
                                          QT_TR_NOOP("Right auricle")};
    // The titles are only marked for translation above; tr() looks them up at each call.
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 3)
        return tr(titles[section]);
    return QAbstractTableModel::headerData(section, o, role);
}

Qt::ItemFlags StatsTableModel::flags(const QModelIndex& index) const {
    // Read-only: cells can be selected one at a time, never edited.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void StatsTableModel::reload() {
    beginResetModel();
    endResetModel();
}

