#pragma once
// The comparison of a patient's diagnoses as an item model for the statistics grid: one row per
// point row of the page model, the point name in column 0; columns 1 (left auricle) and 2 (right
// auricle) carry no value of their own, the grid paints one bar per diagnosis there.
#include <QAbstractTableModel>

#include "stats/statsmodel.h"

class StatsTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit StatsTableModel(const StatsModel* stats, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    const StatsModel& stats() const { return *m_stats; }
    // The page model was rebuilt (or emptied): the grid takes it as a whole.
    void reload();

private:
    const StatsModel* m_stats;
};

