/*
 * Holds one card's diagnoses in memory as table rows, with the index of the current row and one
 * unsaved notes text that belongs to that row. Reading and closing rebuild the rows inside a model
 * reset and announce the current row only afterwards, when the new state is complete. Unless their
 * row is removed or the connection is closed, the notes are written before the current row moves
 * or the rows are replaced, because the write takes its key from the current row.
 */
#include "diagnosis/diagnosislistmodel.h"
#include "base/korvexerror.h"
#include "db/connection.h"
#include "db/dataset.h"
#include "db/statementrows.h"
#include "db/statements.h"

#include <algorithm>
#include <QCoreApplication>
#include <QLocale>

DiagnosisListModel::DiagnosisListModel(Connection* connection, QObject* parent)
    : CurrentRowModel(parent), m_conn(connection) {
    // Pending notes reach the file before the connection goes.
    connect(connection, &Connection::BeforeDisconnect, this, [this] {
        try {
            close();
        } catch (...) {
            // Closing goes on: the connection is going whatever the notes' fate.
        }
    });
}

void DiagnosisListModel::read(qint64 card) {
    storePending();
    // Number 0 matches no diagnosis, so the fallback row 0 decides: the first row, or none when
    // the card has no diagnoses.
    load(card, 0, 0);
}

void DiagnosisListModel::requery() {
    storePending();
    // Number and row are passed by value before load clears them. With numbers 1, 2, 3 and 2
    // current, a list that comes back as 1, 3 falls back to row 1, which is number 3.
    load(m_card, currentNumber(), m_current);
}

void DiagnosisListModel::load(qint64 card, int keepNumber, int fallbackRow) {
    const int previous = m_current;
    beginResetModel();
    m_rows.clear();
    m_current = -1;
    m_open = false;
    m_card = card;
    m_memo.clear();
    m_memoPending = false;
    try {
        const StatementRows read =
            ReadStatementRows(*m_conn, statements::DiagnosesOfCard(card));
        const int key = read.column(QStringLiteral("index"));
        const int number = read.column(QStringLiteral("Nomer_Izm"));
        const int date = read.column(QStringLiteral("Data_Izmer"));
        const int utest = read.column(QStringLiteral("Utest"));
        const int memo = read.column(QStringLiteral("Memo"));
        for (const QVector<QVariant>& r : read.rows) {
            Diagnosis d;
            d.key = r[key].toLongLong();
            d.number = r[number].toInt();
            if (!r[date].isNull()) d.date = fromStoredDate(r[date].toDouble());
            d.utest = r[utest];
            d.memo = r[memo].toString();
            m_rows << d;
        }
        // A diagnosis being measured elsewhere is its card's newest.
        if (!m_rows.isEmpty() && card != 0 && !m_conn->CardsHeldElsewhere({card}).isEmpty())
            std::max_element(m_rows.begin(), m_rows.end(), [](const Diagnosis& a, const Diagnosis& b) {
                return a.number < b.number;
            })->inProgress = true;
        m_open = true;
    } catch (...) {
        // The reset has to be ended on failure too, or attached views would stay in the middle of
        // it. m_open is still false here, so a later close does nothing.
        endResetModel();
        if (previous >= 0) emit currentChanged(previous, -1);
        throw;
    }
    int row = -1;
    for (int i = 0; i < m_rows.size() && keepNumber > 0; ++i)
        if (m_rows[i].number == keepNumber) row = i;
    // The old row can lie past the new end: row 2 of a list now two long is clamped to row 1. An
    // empty list keeps -1.
    if (row < 0 && !m_rows.isEmpty()) row = std::clamp(fallbackRow, 0, int(m_rows.size()) - 1);
    m_current = row;
    endResetModel();
    // Sent even when the row index is unchanged, since the diagnosis behind it may be another one
    // or have new values.
    emit currentChanged(previous, m_current);
}

void DiagnosisListModel::removeNumber(int number) {
    int row = -1;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].number == number) row = i;
    if (row < 0) return;
    const int previous = m_current;
    // Cleared before the row goes, otherwise the next store would write these notes into the
    // diagnosis that takes its place.
    if (row == m_current) m_memoPending = false;
    beginRemoveRows({}, row, row);
    m_rows.remove(row);
    // With row 1 current, removing row 0 makes it row 0, and removing row 1 leaves the index on
    // the diagnosis that moved up. Removing the last row while it is current steps back one, to -1
    // when it was the only one.
    if (m_current > row || m_current >= m_rows.size()) --m_current;
    endRemoveRows();
    if (previous == row || m_current != previous) emit currentChanged(previous, m_current);
}

void DiagnosisListModel::close() {
    if (!m_open) return;
    if (m_conn && m_conn->Connected()) storePending();
    const int previous = m_current;
    beginResetModel();
    m_rows.clear();
    m_current = -1;
    m_open = false;
    m_card = 0;
    m_memoPending = false;
    endResetModel();
    if (previous >= 0) emit currentChanged(previous, -1);
}

void DiagnosisListModel::setCurrentRow(int row) {
    if (row < 0 || row >= m_rows.size() || row == m_current) return;
    storePending();
    const int previous = m_current;
    m_current = row;
    emit currentChanged(previous, row);
}

int DiagnosisListModel::currentNumber() const {
    return m_current >= 0 ? m_rows[m_current].number : 0;
}

bool DiagnosisListModel::setCurrentNumber(int number) {
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].number == number) {
            setCurrentRow(i);
            return true;
        }
    return false;
}

QString DiagnosisListModel::currentMemo() const {
    if (m_memoPending) return m_memo;
    return m_current >= 0 ? m_rows[m_current].memo : QString();
}

void DiagnosisListModel::setPendingMemo(const QString& text) {
    if (m_current < 0) return;
    m_memo = text;
    // Typing the stored text back in ends the pending state, so nothing is written for it.
    m_memoPending = text != m_rows[m_current].memo;
}

void DiagnosisListModel::storePending() {
    if (!m_memoPending || m_current < 0) return;
    Diagnosis& d = m_rows[m_current];
    m_conn->ExecutePrepared(statements::StoreDiagnosisMemo(), {m_memo, d.key});
    d.memo = m_memo;
    m_memoPending = false;
}

int DiagnosisListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DiagnosisListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DiagnosisListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) return {};
    const Diagnosis& d = m_rows[index.row()];
    if (role == Qt::TextAlignmentRole)
        return int(index.column() == Date ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    if (role == Qt::EditRole) {
        switch (index.column()) {
        case Number: return d.number;
        case Date: return d.date;
        case Utest: return d.utest;
        }
    }
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
    case Number:
        return QString::number(d.number);
    case Date:
        return d.date.isValid() ? shownDateTime(d.date) : QString();
    case Utest:
        if (d.inProgress) return tr("in progress");
        // Fifteen significant digits show a double such as 2.1 as 2.1, without the binary rounding
        // tail that seventeen would bring out.
        return d.utest.isNull() ? QString() : QLocale().toString(d.utest.toDouble(), 'g', 15);
    }
    return {};
}

QVariant DiagnosisListModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, o, role);
    switch (section) {
    case Number: return QCoreApplication::translate("DiagnosisPage", "Number");
    case Date: return QCoreApplication::translate("DiagnosisPage", "Date");
    case Utest: return QCoreApplication::translate("DiagnosisPage", "U test");
    }
    return {};
}
