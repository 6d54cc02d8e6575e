#pragma once
// The measurement rows of the shown diagnosis joined with their points, in the order of the
// statement that chose them (all points, or a route), as an item model for the measurement
// table, and the current point.
//
// The columns are the table's column list, hidden ones included, so a column number means the
// same to the model, the view and the measurement: 4 is the left auricle, 5 the right one. A
// score is written by its command, into the row's own key, and the model keeps what the file
// holds.
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVector>

#include "db/currentrowmodel.h"

class Connection;

class PointTableModel : public CurrentRowModel {
    Q_OBJECT
public:
    enum Column { Name, Key, Card, Diagnosis, Left, Right, Point, Flag, ColumnCount };
    struct Row {
        QString name;        // Name_Toch
        qint64 key = 0;      // "Index" of the measurement row
        qint64 card = 0;     // Ind_kl
        int diagnosis = 0;   // Ind_izmer
        QVariant left;       // Base_Left; null when empty or out of range
        QVariant right;      // Base_Right
        int point = 0;       // Ind_Toch
        QVariant flag;       // Flag_Izmer
        int x = 0, y = 0;    // X1, Y1: the point's place on the auricle picture
    };

    explicit PointTableModel(Connection* connection, QObject* parent = nullptr);

    // Reads the rows of `statement` (a point-set text of the catalog or of a route); the first
    // becomes current. Throws KorvexError with the engine's message, leaving the table empty.
    void show(const QString& statement);
    void close();
    bool isOpen() const { return m_open; }

    int count() const { return int(m_rows.size()); }
    const Row& at(int row) const { return m_rows[row]; }
    int currentRow() const override { return m_current; }
    void setCurrentRow(int row) override;
    // The current row's score on a side (column Left or Right); 0 without one.
    int score(int row, int column) const;

    // Writes `score` into side `column` (Left or Right) of row `row`, which must be a row of
    // diagnosis (card, number): false, with nothing written, otherwise. Throws KorvexError
    // with the engine's message when the write fails; the row keeps what the file holds.
    bool storeScore(int row, int column, qint64 card, int number, int score);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

private:
    QVariant value(const Row& r, int column) const;

    QPointer<Connection> m_conn;
    bool m_open = false;
    QVector<Row> m_rows;
    int m_current = -1;
};
