#include "db/databasetransfer.h"

#include <QCoreApplication>
#include <QLocale>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <optional>

#include "base/korvexerror.h"
#include "db/serverschema.h"

namespace {

// Rows per INSERT statement: one round trip to the server for each; into a file, well under the
// engine's limit on the values of one statement (32766).
constexpr int kRowsPerStatement = 200;

bool isServer(const QSqlDatabase& db) {
    return db.driverName() == QLatin1String("QPSQL");
}

// Quoted and lower-case, a name means the same table or column in both engines: SQLite
// compares names case-insensitively, the server created them unquoted, hence lower-case.
QString sqlName(const QString& name) {
    return u'"' + name.toLower() + u'"';
}

// `table` empty: a step for all tables.
[[noreturn]] void fail(const QString& table, const QString& why) {
    if (table.isEmpty())
        throw KorvexError(
            QCoreApplication::translate("Database", "Copying the database failed: %1").arg(why));
    throw KorvexError(
        QCoreApplication::translate("Database", "Copying the table %1 failed: %2").arg(table, why));
}

void exec(QSqlQuery& q, const QString& table, const QString& sql = {}) {
    if (!(sql.isEmpty() ? q.exec() : q.exec(sql))) fail(table, q.lastError().text());
}

// A transaction that is rolled back unless it was committed, so that every way out of the
// copy (an error, a cancel) leaves the database as it was.
class Transaction {
public:
    explicit Transaction(QSqlDatabase db) : m_db(std::move(db)) {
        if (!m_db.transaction())
            throw KorvexError(
                QCoreApplication::translate("Database", "Cannot begin a transaction: %1")
                    .arg(m_db.lastError().text()));
    }
    ~Transaction() {
        if (!m_done) m_db.rollback();
    }
    void commit() {
        m_done = true;
        if (!m_db.commit())
            throw KorvexError(QCoreApplication::translate("Database", "Cannot commit the copy: %1")
                                  .arg(m_db.lastError().text()));
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    QSqlDatabase m_db;
    bool m_done = false;
};

// An INSERT of `rows` rows into `table` with a placeholder for each value.
QString insertStatement(const QString& table, const QStringList& columns, int rows) {
    const QString row = u'(' + QStringList(columns.size(), QStringLiteral("?")).join(u',') + u')';
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(sqlName(table), columns.join(u','), QStringList(rows, row).join(u','));
}

// The server takes a batch as one array per column: parsing arrays costs it a fraction of
// parsing the same values as rows of literals (a quarter of the time for the measurements).
// The arrays are of the widest type of each kind; the server converts on insert and refuses
// what does not fit the column, as for any insert.
QString serverInsertStatement(const QString& table, const QList<ColumnInfo>& columns) {
    QStringList names, arrays;
    for (const ColumnInfo& c : columns) {
        names << sqlName(c.name);
        switch (c.kind) {
        case FieldKind::Text:
        case FieldKind::Memo:
            arrays << QStringLiteral("?::text[]");
            break;
        case FieldKind::Float:
        case FieldKind::DateTime:
            arrays << QStringLiteral("?::float8[]");
            break;
        default:
            arrays << QStringLiteral("?::bigint[]");
            break;
        }
    }
    return QStringLiteral("INSERT INTO %1 (%2) SELECT * FROM unnest(%3)")
        .arg(sqlName(table), names.join(u','), arrays.join(u','));
}

// One value as an element of a server array literal: texts quoted, doubles in their shortest
// exact form.
QString arrayElement(const QVariant& v) {
    if (v.isNull()) return QStringLiteral("NULL");
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    if (v.typeId() != QMetaType::QString && v.canConvert<qlonglong>()) return v.toString();
    QString text = v.toString();
    text.replace(u'\\', QLatin1String("\\\\")).replace(u'"', QLatin1String("\\\""));
    return u'"' + text + u'"';
}

// The rows of one table, written in batches. The server frees its prepared statements when
// the object goes: it must outlive a failed transaction's rollback, since a server refuses
// every command of a failed transaction but the rollback.
class TableCopy {
public:
    TableCopy(const QSqlDatabase& destination, const QString& table,
              const QList<ColumnInfo>& columns)
        : m_table(table), m_server(isServer(destination)), m_full(destination),
          m_last(destination) {
        for (const ColumnInfo& c : columns)
            m_columns << sqlName(c.name);
        if (!m_full.prepare(m_server ? serverInsertStatement(table, columns)
                                     : insertStatement(table, m_columns, kRowsPerStatement)))
            fail(table, m_full.lastError().text());
        m_values.reserve(kRowsPerStatement * m_columns.size());
    }
    // Adds a row; returns the rows written to the destination by this call.
    int add(const QSqlQuery& source) {
        for (int i = 0; i < m_columns.size(); ++i)
            m_values << source.value(i);
        return m_values.size() == kRowsPerStatement * m_columns.size() ? flush() : 0;
    }
    // Writes the rows still held; returns how many.
    int flush() {
        const int columns = m_columns.size();
        const int rows = m_values.size() / columns;
        if (rows == 0) return 0;
        if (m_server) {
            for (int c = 0; c < columns; ++c) {
                QStringList elements;
                for (int r = 0; r < rows; ++r)
                    elements << arrayElement(m_values.at(r * columns + c));
                m_full.bindValue(c, u'{' + elements.join(u',') + u'}');
            }
            exec(m_full, m_table);
        } else {
            QSqlQuery& q = rows == kRowsPerStatement ? m_full : m_last;
            if (&q == &m_last && !m_last.prepare(insertStatement(m_table, m_columns, rows)))
                fail(m_table, m_last.lastError().text());
            for (int i = 0; i < m_values.size(); ++i)
                q.bindValue(i, m_values.at(i));
            exec(q, m_table);
        }
        m_values.clear();
        return rows;
    }

private:
    QString m_table;
    bool m_server;
    QStringList m_columns;
    QSqlQuery m_full;
    QSqlQuery m_last; // the rows of the last, shorter batch (a file)
    QVariantList m_values;
};

} // namespace

bool CopyDatabase(const QSqlDatabase& source, const QSqlDatabase& destination,
                  const TransferProgress& progress) {
    const QStringList tables = SchemaTables();
    const QHash<QString, QList<ColumnInfo>> declared = SchemaColumns();

    // The source as it is at one moment, also while others write to it.
    Transaction reading(source);
    if (isServer(source)) {
        QSqlQuery q(source);
        exec(q, QString(),
             QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY"));
    }
    qint64 total = 0;
    for (const QString& table : tables) {
        QSqlQuery q(source);
        exec(q, table, QStringLiteral("SELECT count(*) FROM ") + sqlName(table));
        q.next();
        total += q.value(0).toLongLong();
    }
    qint64 done = 0;
    if (progress && !progress(done, total)) return false;

    std::optional<TableCopy> copy;
    Transaction writing(destination);
    QSqlQuery empty(destination);
    if (isServer(destination)) {
        QStringList names;
        for (const QString& table : tables)
            names << sqlName(table);
        exec(empty, QString(), QStringLiteral("TRUNCATE ") + names.join(u','));
    }
    QMap<QString, QString> keys; // table: its autonumber column
    for (const QString& table : tables) {
        QStringList columns;
        QString key;
        for (const ColumnInfo& c : declared.value(table.toLower())) {
            columns << sqlName(c.name);
            if (c.kind == FieldKind::AutoNumber) key = c.name.toLower();
        }
        if (!isServer(destination)) {
            exec(empty, table, QStringLiteral("DELETE FROM ") + sqlName(table));
            // The keys inserted set the table's next autonumber afresh.
            if (!key.isEmpty())
                exec(empty, table,
                     QStringLiteral("DELETE FROM sqlite_sequence WHERE name = '%1' COLLATE NOCASE")
                         .arg(table));
        }
        QSqlQuery rows(source);
        rows.setForwardOnly(true);
        exec(rows, table,
             QStringLiteral("SELECT %1 FROM %2%3")
                 .arg(columns.join(u','), sqlName(table),
                      key.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + sqlName(key)));
        copy.emplace(destination, table, declared.value(table.toLower()));
        for (;;) {
            const bool more = rows.next();
            if (!more && rows.lastError().isValid()) fail(table, rows.lastError().text());
            const int written = more ? copy->add(rows) : copy->flush();
            done += written;
            if (written > 0 && progress && !progress(done, total)) return false;
            if (!more) break;
        }
        if (!key.isEmpty()) keys.insert(table, key);
    }
    if (isServer(destination)) {
        // The identities continue after the largest key copied. Setting a sequence is not
        // undone by a rollback: it is done last, when nothing but the commit can fail.
        for (auto it = keys.cbegin(); it != keys.cend(); ++it)
            exec(empty, it.key(),
                 QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), "
                                "COALESCE(MAX(%3), 0) + 1, false) FROM %4")
                     .arg(it.key().toLower(), it.value(), sqlName(it.value()), sqlName(it.key())));
    }
    writing.commit();
    return true;
}
