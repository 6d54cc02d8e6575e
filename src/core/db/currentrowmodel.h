#pragma once
// A table model with a current row of its own: the card list's current card, the diagnosis
// list's current diagnosis, the measurement table's current point. Views follow it and move
// it; the model decides what moving means (storing what is pending first, reading the row's
// details), so a view never drives the data through its selection.
#include <QAbstractTableModel>

class CurrentRowModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // -1: none (an empty or closed model).
    virtual int currentRow() const = 0;
    // Makes `row` current. Throws KorvexError, leaving the current row as it was, when what
    // is pending on the current row cannot be stored.
    virtual void setCurrentRow(int row) = 0;

signals:
    // The current row changed, or was read again (previousRow == row).
    void currentChanged(int previousRow, int row);
};
