#pragma once
// Keeps a table view's current row and its model's current row the same, both ways: the view
// shows the model's current row, and moving in the view moves the model. The model may refuse
// (what is pending on its current row could not be stored): the view then goes back.
#include <QObject>

class CurrentRowModel;
class QModelIndex;
class QTableView;

class CurrentRowLink : public QObject {
    Q_OBJECT
public:
    CurrentRowLink(QTableView* view, CurrentRowModel* model);

    // The column of the view's current cell on the model's current row (the first shown
    // column when it is hidden); moving in the view sets it too.
    int column() const { return m_column; }
    void setColumn(int column);
    // Shows the model's current row in the view (no current row: no selection).
    void show();

private:
    void viewMoved(const QModelIndex& current);

    QTableView* m_view;
    CurrentRowModel* m_model;
    int m_column = 0;
    bool m_syncing = false;
};
