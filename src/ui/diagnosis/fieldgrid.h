#pragma once
// A data-aware grid with a fixed column list: each grid column names a field of the data set,
// so the columns keep their positions (hidden ones included) whatever the statement selects.
// The grid's current row is the data set's current row, both ways.
#include <QAbstractTableModel>
#include <QPointer>
#include <QTableView>

class DataSet;

struct FieldColumn {
    QString field;
    QString title;
    int width = 0; // pixels; 0 = from the title
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool visible = true;
};

// The data set's rows seen through the column list.
class FieldColumnsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    FieldColumnsModel(DataSet* ds, const QVector<FieldColumn>& columns, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    const FieldColumn& column(int i) const { return m_columns[i]; }
    // The stored value of the grid cell (null for a field the statement lacks).
    QVariant value(int row, int column) const;

private:
    int fieldOf(int column) const;
    DataSet* m_ds;
    QVector<FieldColumn> m_columns;
};

class TFieldGrid : public QTableView {
    Q_OBJECT
public:
    TFieldGrid(DataSet* ds, const QVector<FieldColumn>& columns, QWidget* parent = nullptr);
    DataSet* dataSet() const { return m_ds; }
    FieldColumnsModel* fieldModel() const { return m_model; }
    // The grid column of the current cell (the selected column).
    int SelectedIndex() const;
    // Makes `column` the current cell's column, on the data set's current row.
    void SetSelectedIndex(int column);
    // Shows the data set's current row as the grid's current row.
    void showCurrentRow();

signals:
    void KeyDown(int key, bool& handled);
    void KeyUp(int key);
    void MouseDown();
    // The current cell moved (by the doctor, or with the data set's row).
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
    void viewCurrentChanged(const QModelIndex& current, const QModelIndex& previous);

    DataSet* m_ds;
    FieldColumnsModel* m_model;
    int m_column = 0;
    bool m_syncing = false;
};
