#include "cards/cardlistmodel.h"
#include "base/commandboundary.h"
#include "base/korvexerror.h"
#include "db/connection.h"
#include "db/dataset.h"
#include "db/sqldialect.h"
#include "db/statements.h"

#include <QCoreApplication>
#include <QSet>
#include <QStringList>
#include <QElapsedTimer>
#include <QTimer>
#include <cstring>

namespace {
struct ShownColumn {
    const char* field;
    const char* title;
};
const ShownColumn kShown[CardListModel::ColumnCount] = {
    {"Number", QT_TRANSLATE_NOOP("CardListModel", "Number")},
    {"Famili", QT_TRANSLATE_NOOP("CardListModel", "Surname")},
    {"Name", QT_TRANSLATE_NOOP("CardListModel", "Firsname")},
    {"Otches", QT_TRANSLATE_NOOP("CardListModel", "Patronymic")},
    {"God", QT_TRANSLATE_NOOP("CardListModel", "Year of birth")},
    {"Adres", QT_TRANSLATE_NOOP("CardListModel", "Address")},
    {"Tel", QT_TRANSLATE_NOOP("CardListModel", "Telephone")},
    {"Prof", QT_TRANSLATE_NOOP("CardListModel", "Occupation")},
    {"Date", QT_TRANSLATE_NOOP("CardListModel", "Date")},
    {"Pol", QT_TRANSLATE_NOOP("CardListModel", "Sex")},
};

// The cell's type byte.
enum : char { Null = 0, Int = 1, Real = 2, Text = 3 };

// No card has this key (keys count from 1): the current card's data set is read again.
constexpr qint64 kNoKeyYet = -1;

// How long one turn of the event loop reads the rest of the list.
constexpr int kRestSliceMs = 15;

// The current row marker of the row indicator.
const QString kRowMarker = QStringLiteral("\u25B6");

bool isTextColumn(int column) {
    return column != CardListModel::Number && column != CardListModel::Year &&
           column != CardListModel::Date && column != CardListModel::Sex;
}
} // namespace

CardListModel::CardListModel(Connection* connection, DataSet* currentCard, QObject* parent)
    : CurrentRowModel(parent), m_conn(connection), m_current(currentCard) {
    std::fill(std::begin(m_columnIndex), std::end(m_columnIndex), -1);
    m_current->setCommandText(statements::CurrentCard());
    m_current->setParameter(QStringLiteral("Card"), qlonglong(0));
    // A write must not meet the list's statement half read: the rest is read first, so the
    // list shows the file as it was before the write, whole, until it is read again.
    CommandBoundary::Connect(connection, &Connection::BeforeWrite, this, [this] { fetchAll(); });
    CommandBoundary::Connect(connection, &Connection::BeforeDisconnect, this, [this] { close(); });
    // The current card stored or deleted: the list reads the file again.
    CommandBoundary::Connect(m_current, &DataSet::AfterPost, this, [this] { currentStored(); });
    CommandBoundary::Connect(m_current, &DataSet::AfterDelete, this, [this] { requery(); });
}

CardListModel::~CardListModel() {
    finish();
}

int CardListModel::columnOf(const QString& field) {
    for (int c = 0; c < ColumnCount; ++c)
        if (field.compare(QLatin1String(kShown[c].field), Qt::CaseInsensitive) == 0) return c;
    return -1;
}

void CardListModel::prepare() {
    if (!m_conn || !m_conn->Connected())
        throw KorvexError(QCoreApplication::translate(
            "DataSet", "%1: Operation is not allowed when the object is closed.")
                              .arg(QStringLiteral("CardList")));
    m_cursor = m_conn->select(listStatement(*m_conn, m_statement));
    std::fill(std::begin(m_columnIndex), std::end(m_columnIndex), -1);
    m_keyIndex = -1;
    for (int i = 0; i < m_cursor->columnCount(); ++i) {
        const QString name = m_cursor->columnName(i);
        if (name.compare(QLatin1String("index"), Qt::CaseInsensitive) == 0) m_keyIndex = i;
        const int c = columnOf(name);
        if (c >= 0 && m_columnIndex[c] < 0) m_columnIndex[c] = i;
    }
}

QString CardListModel::listStatement(Connection& connection, const QString& statement) {
    const QString translated = connection.translate(statement).text;
    // The statement as written, asked only for the columns the list shows: the engine then
    // sorts narrow rows, without the history texts (it folds the outer query into the
    // statement and keeps the statement's order). The file's engine names the columns
    // without running the statement; the server is asked for none of its rows.
    const std::unique_ptr<RowCursor> probe = connection.select(
        connection.backend() == Connection::Backend::Server
            ? QStringLiteral("SELECT * FROM (%1) AS list LIMIT 0").arg(translated)
            : translated);
    QSet<QString> names;
    for (int i = 0; i < probe->columnCount(); ++i)
        names.insert(probe->columnName(i).toLower());
    return shownColumnsOf(translated, names);
}

QString CardListModel::shownColumnsOf(const QString& statement, const QSet<QString>& columns) {
    QStringList shown;
    if (columns.contains(QStringLiteral("index"))) shown << QStringLiteral("\"index\"");
    for (const ShownColumn& c : kShown)
        if (columns.contains(QString::fromLatin1(c.field).toLower()))
            shown << QLatin1Char('"') + QLatin1String(c.field) + QLatin1Char('"');
    if (shown.isEmpty()) return statement;
    return QStringLiteral("SELECT %1 FROM (%2) AS list").arg(shown.join(QLatin1Char(',')), statement);
}

void CardListModel::finish() {
    m_cursor.reset(); // the read lock goes with the statement
}

int CardListModel::readRows(int max) {
    QVector<Row> rows;
    stepRows(max, rows);
    return appendRows(std::move(rows));
}

void CardListModel::stepRows(int max, QVector<Row>& read) {
    if (!m_cursor) return;
    RowCursor& row = *m_cursor;
    // The range rule of each shown column: a value the program cannot read is shown blank.
    const ColumnInfo* ranges[ColumnCount];
    for (int c = 0; c < ColumnCount; ++c)
        ranges[c] = m_conn ? m_conn->column(QLatin1String(kShown[c].field)) : nullptr;
    bool more = true;
    try {
        for (int n = 0; n < max && (more = row.next()); ++n) {
            Row r;
            r.key = m_keyIndex >= 0 ? row.integer(m_keyIndex) : 0;
            // Each cell's type first, and the row's size: the row is allocated once.
            char types[ColumnCount];
            QByteArrayView texts[ColumnCount];
            qsizetype size = 0;
            for (int c = 0; c < ColumnCount; ++c) {
                const int i = m_columnIndex[c];
                const RowCursor::Type type = i >= 0 ? row.type(i) : RowCursor::Type::Null;
                if (type == RowCursor::Type::Null || (ranges[c] && !row.inRange(*ranges[c], i))) {
                    types[c] = Null;
                    size += 1;
                } else if (isTextColumn(c)) {
                    types[c] = Text;
                    texts[c] = row.text(i);
                    size += 1 + sizeof(qint32) + texts[c].size();
                } else {
                    types[c] = type == RowCursor::Type::Integer ? Int : Real;
                    size += 1 + 8;
                }
            }
            r.cells.resize(size);
            char* p = r.cells.data();
            for (int c = 0; c < ColumnCount; ++c) {
                *p++ = types[c];
                if (types[c] == Text) {
                    const qint32 length = qint32(texts[c].size());
                    std::memcpy(p, &length, sizeof(qint32));
                    p += sizeof(qint32);
                    std::memcpy(p, texts[c].data(), size_t(length));
                    p += length;
                } else if (types[c] == Int) {
                    const qint64 v = row.integer(m_columnIndex[c]);
                    std::memcpy(p, &v, 8);
                    p += 8;
                } else if (types[c] == Real) {
                    const double v = row.real(m_columnIndex[c]);
                    std::memcpy(p, &v, 8);
                    p += 8;
                }
            }
            read.append(std::move(r));
        }
    } catch (const KorvexError&) {
        finish();
        throw;
    }
    if (!more) finish(); // the read lock goes with the statement
}

int CardListModel::appendRows(QVector<Row>&& read) {
    if (read.isEmpty()) return 0;
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + int(read.size()) - 1);
    m_rows.append(std::move(read));
    endInsertRows();
    return int(m_rows.size()) - first;
}

const char* CardListModel::cellOf(const Row& r, int column) {
    const char* p = r.cells.constData();
    for (int c = 0; c < column; ++c) {
        const char type = *p++;
        if (type == Int || type == Real) {
            p += 8;
        } else if (type == Text) {
            qint32 n;
            std::memcpy(&n, p, sizeof n);
            p += sizeof n + n;
        }
    }
    return p;
}

QVariant CardListModel::cell(const Row& r, int column) const {
    const char* p = cellOf(r, column);
    switch (*p++) {
    case Int: {
        qint64 v;
        std::memcpy(&v, p, sizeof v);
        return qlonglong(v);
    }
    case Real: {
        double v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    case Text: {
        qint32 n;
        std::memcpy(&n, p, sizeof n);
        return QString::fromUtf8(p + sizeof n, n);
    }
    default:
        return {};
    }
}

int CardListModel::shownSize(int row, int column) const {
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= ColumnCount) return 0;
    const char* p = cellOf(m_rows[row], column);
    switch (*p++) {
    case Int: {
        qint64 v;
        std::memcpy(&v, p, sizeof v);
        int digits = v < 0 ? 2 : 1;
        for (quint64 u = v < 0 ? 0 - quint64(v) : quint64(v); u >= 10; u /= 10)
            ++digits;
        return digits;
    }
    case Real: {
        double v;
        std::memcpy(&v, p, sizeof v);
        return v == double(qint64(v)) ? 10 : 16;
    }
    case Text: {
        qint32 n;
        std::memcpy(&n, p, sizeof n);
        return n;
    }
    default:
        return 0;
    }
}

void CardListModel::storePending() {
    const auto state = m_current->state();
    if (state == DataSet::State::Edit || state == DataSet::State::Insert) m_current->Post();
}

void CardListModel::open() {
    // What is pending on the current card is stored before the list it belongs to goes.
    storePending();
    finish();
    const int previous = m_currentRow;
    beginResetModel();
    m_rows.clear();
    m_open = false;
    m_currentRow = -1;
    try {
        startReading(kBatch);
    } catch (...) {
        m_rows.clear();
        endResetModel();
        m_currentKey = 0;
        if (previous >= 0) emit currentChanged(previous, -1);
        throw;
    }
    endResetModel();
    scheduleRest();
    m_currentKey = kNoKeyYet; // the first row's card is read whatever was current
    setCurrentRow(m_rows.isEmpty() ? -1 : 0);
}

void CardListModel::startReading(int atLeast) {
    prepare();
    m_open = true;
    // The rows the views show first, and as many more as a slice of time allows: a list
    // that is read whole here is laid out and painted once. While the rest is held, the
    // views are still to be shown: the rows they show first are all they wait for.
    QElapsedTimer spent;
    spent.start();
    QVector<Row> rows;
    stepRows(atLeast, rows);
    while (m_cursor && !m_restHeld && spent.elapsed() < m_firstReadMs)
        stepRows(kBatch, rows);
    m_rows = std::move(rows);
}

void CardListModel::close() {
    finish();
    const bool was = m_open || !m_rows.isEmpty();
    if (was) beginResetModel();
    m_rows.clear();
    m_open = false;
    const int previous = m_currentRow;
    m_currentRow = -1;
    m_currentKey = 0;
    if (was) endResetModel();
    m_current->Close();
    if (previous >= 0) emit currentChanged(previous, -1);
}

void CardListModel::requery() {
    if (!m_open) return;
    const qint64 key = m_currentKey;
    const int keptRow = m_currentRow;
    const int wanted = std::max(int(m_rows.size()), kBatch);
    finish();
    beginResetModel();
    m_rows.clear();
    m_currentRow = -1;
    try {
        startReading(wanted);
    } catch (...) {
        m_rows.clear();
        m_open = false;
        endResetModel();
        throw;
    }
    endResetModel();
    scheduleRest();
    int row = key ? rowOfKey(key) : -1;
    if (row >= 0) {
        // The same card, read again with what was stored.
        m_currentRow = row;
        readCurrentCard();
        emit headerDataChanged(Qt::Vertical, row, row);
        emit currentChanged(-1, row);
        return;
    }
    // The card is gone: the one that took its place becomes current.
    while (m_cursor && keptRow >= int(m_rows.size()))
        readRows(kBatch);
    row = m_rows.isEmpty() ? -1 : std::min(std::max(keptRow, 0), int(m_rows.size()) - 1);
    m_currentKey = kNoKeyYet;
    setCurrentRow(row);
}

void CardListModel::fetchAll() {
    QVector<Row> rows;
    while (m_cursor)
        stepRows(kBatch * 8, rows);
    appendRows(std::move(rows));
}

int CardListModel::cardCount() {
    fetchAll();
    return int(m_rows.size());
}

void CardListModel::holdRest(bool held) {
    m_restHeld = held;
    if (!held) scheduleRest();
}

void CardListModel::scheduleRest() {
    if (!m_cursor || m_restScheduled || m_restHeld) return;
    m_restScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_restScheduled = false;
        if (m_restHeld) return;
        // Batches for about a frame's time, then the views get their turn: every batch
        // makes them lay out again, so fewer and larger batches cost less.
        QElapsedTimer spent;
        spent.start();
        CommandBoundary::Run([&] {
            QVector<Row> rows;
            while (m_cursor && spent.elapsed() < kRestSliceMs)
                stepRows(64, rows); // small steps: the time is looked at often
            appendRows(std::move(rows));
        });
        scheduleRest();
    });
}

qint64 CardListModel::keyAt(int row) const {
    return row >= 0 && row < m_rows.size() ? m_rows[row].key : 0;
}

int CardListModel::rowOfKey(qint64 key) {
    for (int from = 0;;) {
        for (int r = from; r < m_rows.size(); ++r)
            if (m_rows[r].key == key) return r;
        from = int(m_rows.size());
        if (!m_cursor || readRows(kBatch * 8) == 0) return -1;
    }
}

void CardListModel::setCurrentRow(int row) {
    if (row >= int(m_rows.size())) row = -1;
    const qint64 key = row >= 0 ? m_rows[row].key : 0;
    if (row == m_currentRow && key == m_currentKey && m_current->Active()) return;
    // What is pending on the card that is left is stored with it; a failure keeps it current.
    storePending();
    const int previous = m_currentRow;
    m_currentRow = row;
    m_currentKey = key;
    readCurrentCard();
    if (previous >= 0 && previous < m_rows.size())
        emit headerDataChanged(Qt::Vertical, previous, previous);
    if (row >= 0) emit headerDataChanged(Qt::Vertical, row, row);
    emit currentChanged(previous, row);
}

bool CardListModel::setCurrentKey(qint64 key) {
    const int row = rowOfKey(key);
    if (row < 0) return false;
    setCurrentRow(row);
    return true;
}

bool CardListModel::locate(int column, const QString& prefix) {
    if (column < 0 || column >= ColumnCount) return false;
    for (int r = 0;; ++r) {
        if (r >= m_rows.size() && (!m_cursor || readRows(kBatch * 8) == 0)) return false;
        const QVariant v = cell(m_rows[r], column);
        if (!v.isNull() && v.toString().startsWith(prefix, Qt::CaseSensitive)) {
            setCurrentRow(r);
            return true;
        }
    }
}

void CardListModel::readCurrentCard() {
    m_current->Close();
    if (!m_conn || !m_conn->Connected()) return;
    m_current->setParameter(QStringLiteral("Card"), qlonglong(m_currentKey));
    m_current->Open();
}

void CardListModel::currentStored() {
    // A new card stored becomes the current one.
    if (m_current->Active() && !m_current->IsEmpty())
        m_currentKey = m_current->value(QStringLiteral("index")).toLongLong();
    requery();
}

int CardListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CardListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_open ? 0 : ColumnCount;
}

QVariant CardListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= ColumnCount)
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    const QVariant v = cell(m_rows[index.row()], index.column());
    switch (index.column()) {
    case Date: {
        if (v.isNull()) return role == Qt::EditRole ? QVariant() : QVariant(QString());
        const QDateTime dt = fromStoredDate(v.toDouble());
        return role == Qt::EditRole ? QVariant(dt) : QVariant(shownDateTime(dt));
    }
    case Sex:
        if (role == Qt::EditRole) return v.isNull() ? QVariant() : QVariant(v.toDouble() != 0);
        return v.isNull() ? QString()
               : v.toDouble() != 0 ? QCoreApplication::translate("SexColumnDelegate", "Male")
                                   : QCoreApplication::translate("SexColumnDelegate", "Female");
    default:
        if (role == Qt::EditRole) return v;
        return v.isNull() ? QString() : shownLine(v.toString());
    }
}

QVariant CardListModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, o, role);
    if (o == Qt::Horizontal)
        return section >= 0 && section < ColumnCount
                   ? QCoreApplication::translate("CardListModel", kShown[section].title)
                   : QVariant();
    return section == m_currentRow ? kRowMarker : QString();
}

bool CardListModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && m_cursor != nullptr;
}

void CardListModel::fetchMore(const QModelIndex& parent) {
    // Called by the views from inside Qt: an error reading stops here.
    if (!parent.isValid()) CommandBoundary::Run([this] { readRows(kBatch); });
}
