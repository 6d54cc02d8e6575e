/*
 * Reads a statement's rows into memory once and serves the view, the current point and the score
 * writes from that copy. Loading and closing replace the rows inside a model reset and emit
 * currentChanged only after it, so a listener finds the finished table. A score goes to the
 * database first and into the copy second, and only when the row belongs to the diagnosis the
 * caller names.
 */
#include "diagnosis/pointtablemodel.h"
#include "base/korvexerror.h"
#include "db/connection.h"
#include "db/statementrows.h"
#include "db/statements.h"

#include <QCoreApplication>

PointTableModel::PointTableModel(Connection* connection, QObject* parent)
    : CurrentRowModel(parent), m_conn(connection) {
    // Rows are dropped before the connection closes, so the table never shows rows of a database
    // that is gone.
    connect(connection, &Connection::BeforeDisconnect, this, [this] { close(); });
}

void PointTableModel::show(const QString& statement) {
    const int previous = m_current;
    beginResetModel();
    m_rows.clear();
    m_current = -1;
    m_open = false;
    try {
        const StatementRows read = ReadStatementRows(*m_conn, statement);
        const auto col = [&](const char* name) { return read.column(QLatin1String(name)); };
        const int name = col("Name_Toch"), key = col("Index"), card = col("Ind_kl"),
                  diagnosis = col("Ind_izmer"), left = col("Base_Left"),
                  right = col("Base_Right"), point = col("Ind_Toch"), flag = col("Flag_Izmer"),
                  x = col("X1"), y = col("Y1");
        // A column the statement does not select has a negative position and reads as null, giving
        // an empty name or the number 0.
        const auto at = [](const QVector<QVariant>& r, int c) { return c < 0 ? QVariant() : r[c]; };
        for (const QVector<QVariant>& r : read.rows) {
            Row row;
            row.name = at(r, name).toString();
            row.key = at(r, key).toLongLong();
            row.card = at(r, card).toLongLong();
            row.diagnosis = at(r, diagnosis).toInt();
            row.left = at(r, left);
            row.right = at(r, right);
            row.point = at(r, point).toInt();
            row.flag = at(r, flag);
            row.x = at(r, x).toInt();
            row.y = at(r, y).toInt();
            m_rows << row;
        }
        m_open = true;
    } catch (...) {
        // The reset begun above must be ended on failure too, or attached views would stay in the
        // middle of it.
        endResetModel();
        if (previous >= 0) emit currentChanged(previous, -1);
        throw;
    }
    m_current = m_rows.isEmpty() ? -1 : 0;
    endResetModel();
    // Emitted even when the number stays the same (0 to 0), because row 0 now holds other data.
    emit currentChanged(previous, m_current);
}

void PointTableModel::close() {
    if (!m_open) return;
    const int previous = m_current;
    beginResetModel();
    m_rows.clear();
    m_current = -1;
    m_open = false;
    endResetModel();
    if (previous >= 0) emit currentChanged(previous, -1);
}

void PointTableModel::setCurrentRow(int row) {
    // A row outside the table is ignored, so -1 cannot be used here to clear the current row.
    if (row < 0 || row >= m_rows.size() || row == m_current) return;
    const int previous = m_current;
    m_current = row;
    emit currentChanged(previous, row);
}

int PointTableModel::score(int row, int column) const {
    if (row < 0 || row >= m_rows.size()) return 0;
    // A null score converts to 0, so callers cannot tell it from a stored 0.
    return (column == Right ? m_rows[row].right : m_rows[row].left).toInt();
}

bool PointTableModel::storeScore(int row, int column, qint64 card, int number, int score) {
    if (row < 0 || row >= m_rows.size() || (column != Left && column != Right)) return false;
    Row& r = m_rows[row];
    if (r.card != card || r.diagnosis != number) return false;
    // The write comes before the change in memory: if it throws, the row keeps its old score and
    // no dataChanged is sent.
    m_conn->ExecutePrepared(
        column == Left ? statements::StoreLeftScore() : statements::StoreRightScore(),
        {score, r.key, card, number});
    (column == Left ? r.left : r.right) = score;
    emit dataChanged(index(row, column), index(row, column));
    return true;
}

QVariant PointTableModel::value(const Row& r, int column) const {
    switch (column) {
    case Name: return r.name;
    case Key: return r.key;
    case Card: return r.card;
    case Diagnosis: return r.diagnosis;
    case Left: return r.left;
    case Right: return r.right;
    case Point: return r.point;
    case Flag: return r.flag;
    }
    return {};
}

int PointTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PointTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PointTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) return {};
    const QVariant v = value(m_rows[index.row()], index.column());
    // The edit role hands out the raw value, null included; the display role turns null into empty
    // text.
    if (role == Qt::EditRole) return v;
    if (role != Qt::DisplayRole) return {};
    return v.isNull() ? QString() : v.toString();
}

QVariant PointTableModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, o, role);
    switch (section) {
    case Name: return QCoreApplication::translate("DiagnosisPage", "Point name");
    case Left: return QCoreApplication::translate("DiagnosisPage", "Left side");
    case Right: return QCoreApplication::translate("DiagnosisPage", "Rigth side");
    }
    return {};
}
