#include "db/connection.h"
#include "base/korvexerror.h"
#include "db/dataset.h"
#include "db/nativevalues.h"
#include "db/sqldialect.h"

#include <QAtomicInt>
#include <QCollator>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QStringDecoder>
#include <QTimeZone>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <sqlite3.h>
#ifdef KORVEX_HAVE_ICU
#include <unicode/ucol.h>
#endif

namespace {
QAtomicInt g_connectionCounter;

QString engineMessage(const QSqlError& e) {
    return EngineMessage(e);
}

quint32 bigEndian(const QByteArray& b, int at, int bytes) {
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}

// Looks at the file before the engine does. SQLite takes an empty file for an empty
// database and reads a file cut short until it trips over the missing pages, possibly in
// the middle of a diagnosis; both are refused here, before anything is read or written.
void checkDatabaseFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw KorvexError(QCoreApplication::translate("Database", "Cannot open the file '%1': %2")
                              .arg(path, f.errorString()));
    const qint64 size = f.size();
    const QByteArray header = f.read(100);
    f.close();
    const QString unrecognized =
        QCoreApplication::translate("Database", "Unrecognized database format '%1'.").arg(path);
    if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        throw KorvexError(unrecognized);
    quint32 pageSize = bigEndian(header, 16, 2);
    if (pageSize == 1) pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        throw KorvexError(unrecognized);
    // A hot journal beside the file means an interrupted write: the engine rolls it back on
    // open, and the file's length may be off until then.
    if (QFileInfo::exists(path + QStringLiteral("-journal"))) return;
    const quint32 pageCount = bigEndian(header, 28, 4);
    const bool countValid = pageCount != 0 && bigEndian(header, 24, 4) == bigEndian(header, 92, 4);
    if ((countValid && size < qint64(pageCount) * pageSize) || size % pageSize != 0)
        throw KorvexError(
            QCoreApplication::translate(
                "Database", "The database file '%1' is damaged: it is shorter than its contents.")
                .arg(path));
}

// The alphabet text sorts follow: the user's locale. The C locale has none of its own; the
// common Unicode order still puts each script in its alphabetical order there.
QLocale textOrderLocale() {
    const QLocale l;
    return l.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : l;
}

#ifdef KORVEX_HAVE_ICU
// The collation's state: ICU's collator for the locale, case ignored (what QCollator does
// with Qt::CaseInsensitive on ICU), comparing the engine's UTF-8 texts without decoding them.
struct TextOrder {
    explicit TextOrder(const QLocale& locale) {
        UErrorCode status = U_ZERO_ERROR;
        collator = ucol_open(locale.name().toLatin1().constData(), &status);
        if (U_FAILURE(status) || !collator) {
            status = U_ZERO_ERROR;
            collator = ucol_open("", &status); // the root order
        }
        if (collator) ucol_setStrength(collator, UCOL_SECONDARY);
    }
    ~TextOrder() {
        if (collator) ucol_close(collator);
    }
    TextOrder(const TextOrder&) = delete;
    TextOrder& operator=(const TextOrder&) = delete;
    void clear() {}
    UCollator* collator = nullptr;
};

// The engine's comparison for kTextCollation: UTF-8 texts, lengths in bytes.
int compareText(void* order, int bytes1, const void* text1, int bytes2, const void* text2) {
    auto* o = static_cast<TextOrder*>(order);
    if (!o->collator) {
        const int c = std::memcmp(text1, text2, size_t(std::min(bytes1, bytes2)));
        return c != 0 ? c : bytes1 - bytes2;
    }
    UErrorCode status = U_ZERO_ERROR;
    return int(ucol_strcollUTF8(o->collator, static_cast<const char*>(text1), bytes1,
                                static_cast<const char*>(text2), bytes2, &status));
}
#else
// The collation's state: the collator, and the sort keys of the texts it has seen. A sort
// compares each text with many others; turning the engine's UTF-8 text into the collator's
// key once and comparing keys afterwards costs far less than decoding and collating both
// texts on every comparison. Comparing two keys gives what comparing the two texts gives.
// The keys are dropped when a statement ends (and when there are very many of them), so that
// they only live as long as the sort that uses them.
struct TextOrder {
    explicit TextOrder(const QLocale& locale) : collator(locale) {
        collator.setCaseSensitivity(Qt::CaseInsensitive);
    }
    const QCollatorSortKey& key(int bytes, const void* text) {
        const auto raw = QByteArray::fromRawData(static_cast<const char*>(text), bytes);
        const auto found = keys.constFind(raw);
        if (found != keys.cend()) return *found;
        if (keys.size() >= kMaxKeys) keys.clear();
        buffer.resize(std::max(bytes, 1)); // UTF-16 needs no more units than UTF-8 has bytes
        QChar* end = decoder.appendToBuffer(buffer.data(), raw);
        return *keys.emplace(QByteArray(raw.constData(), raw.size()),
                             collator.sortKey(QStringView(buffer.data(), end - buffer.data())
                                                  .toString()));
    }
    void clear() {
        if (!keys.isEmpty()) keys.clear();
    }
    static constexpr qsizetype kMaxKeys = 200000;
    QCollator collator;
    QStringDecoder decoder{QStringDecoder::Utf8, QStringConverter::Flag::Stateless};
    QVarLengthArray<QChar, 128> buffer;
    QHash<QByteArray, QCollatorSortKey> keys;
};

// The engine's comparison for kTextCollation: UTF-8 texts, lengths in bytes.
int compareText(void* order, int bytes1, const void* text1, int bytes2, const void* text2) {
    auto* o = static_cast<TextOrder*>(order);
    // A copy (it shares the key's data): finding the second key may rehash the table.
    const QCollatorSortKey first = o->key(bytes1, text1);
    return first.compare(o->key(bytes2, text2));
}
#endif

#ifndef KORVEX_HAVE_ICU
// Called by the engine when a statement of the connection ends.
int statementEnded(unsigned, void* order, void*, void*) {
    static_cast<TextOrder*>(order)->clear();
    return 0;
}
#endif

void destroyTextOrder(void* order) {
    delete static_cast<TextOrder*>(order);
}

// The widths the schema declares for whole numbers: byte, 16-bit and 32-bit integers.
void setRangeOfDeclaredType(ColumnInfo& c, const QString& declared) {
    const QString t = declared.toUpper();
    if (c.kind != FieldKind::Integer) return;
    c.bounded = true;
    if (t.contains(QLatin1String("BYTE")) || t.contains(QLatin1String("TINYINT"))) {
        c.minValue = 0;
        c.maxValue = 255;
    } else if (t.contains(QLatin1String("SMALLINT")) || t.contains(QLatin1String("SHORT"))) {
        c.minValue = -32768;
        c.maxValue = 32767;
    } else if (t.contains(QLatin1String("LONG"))) {
        c.minValue = -2147483648LL;
        c.maxValue = 2147483647LL;
    } else {
        c.bounded = false;
    }
}

QVariant defaultOf(const QVariant& d) {
    if (d.isNull()) return {};
    QString s = d.toString().trimmed();
    if (s.startsWith(QLatin1Char('(')) && s.endsWith(QLatin1Char(')')))
        s = s.mid(1, s.size() - 2).trimmed();
    if (s.startsWith(QLatin1Char('\'')) && s.endsWith(QLatin1Char('\'')))
        return s.mid(1, s.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
    if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return 1;
    if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return 0;
    if (s.contains(QLatin1Char('.'))) return s.toDouble();
    if (s.compare(QLatin1String("null"), Qt::CaseInsensitive) != 0) return s.toLongLong();
    return {};
}

// The tables of a database in the order they were created, with their columns.
QHash<QString, QList<ColumnInfo>> readTables(const QSqlDatabase& db, QStringList& order) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' "
            "ORDER BY rowid")))
        throw KorvexError(engineMessage(q.lastError()));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    q.finish();
    QHash<QString, QList<ColumnInfo>> tables;
    for (const QString& table : names) {
        QSqlQuery info(db);
        info.prepare(QStringLiteral(
            "SELECT name, type, dflt_value, pk FROM pragma_table_info(?)"));
        info.addBindValue(table);
        if (!info.exec()) throw KorvexError(engineMessage(info.lastError()));
        QList<ColumnInfo> cols;
        while (info.next()) {
            ColumnInfo c;
            c.name = info.value(0).toString();
            c.primaryKey = info.value(3).toInt() != 0;
            const QString declared = info.value(1).toString();
            c.kind = Connection::kindOfDeclaredType(declared, c.primaryKey, &c.maxLength);
            setRangeOfDeclaredType(c, declared);
            c.defaultValue = defaultOf(info.value(2));
            cols << c;
        }
        order << table;
        tables.insert(table.toLower(), cols);
    }
    return tables;
}

QString quotedName(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

// The same rule as RowCursor::inRange, as an SQL condition that is true for a value out of range;
// empty when every value of the column can be read. The engine orders every text and blob
// after every number and gives no answer for an empty field, so a range test alone finds
// texts in number columns too (and costs a third of testing the type as well: the tables of
// measurements are long).
QString outOfRangeCondition(const ColumnInfo& c) {
    const QString n = quotedName(c.name);
    switch (c.kind) {
    case FieldKind::Integer:
        if (c.bounded)
            return QStringLiteral("%1 NOT BETWEEN %2 AND %3").arg(n).arg(c.minValue).arg(c.maxValue);
        return QStringLiteral("typeof(%1) IN ('text', 'blob')").arg(n);
    case FieldKind::Bool:
        return QStringLiteral("%1 NOT IN (0, 1)").arg(n);
    case FieldKind::Float:
    case FieldKind::DateTime:
        return QStringLiteral("typeof(%1) IN ('text', 'blob')").arg(n);
    case FieldKind::Text:
        if (c.maxLength > 0)
            return QStringLiteral("(typeof(%1) = 'text' AND length(%1) > %2)").arg(n).arg(c.maxLength);
        return QString();
    default:
        return QString();
    }
}

// Reads every table once and collects the rows holding values out of range.
OutOfRangeValues findOutOfRange(const QSqlDatabase& db) {
    OutOfRangeValues found;
    QStringList order;
    const QHash<QString, QList<ColumnInfo>> tables = readTables(db, order);
    for (const QString& table : std::as_const(order)) {
        const QList<ColumnInfo> cols = tables.value(table.toLower());
        QStringList conditions;
        QStringList names;
        QString key = QStringLiteral("row");
        for (const ColumnInfo& c : cols) {
            if (c.kind == FieldKind::AutoNumber) key = c.name;
            const QString condition = outOfRangeCondition(c);
            if (condition.isEmpty()) continue;
            conditions << QLatin1Char('(') + condition + QLatin1Char(')');
            names << c.name;
        }
        if (conditions.isEmpty()) continue;
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // A table without the engine's row number (WITHOUT ROWID) is not one of ours: skipped.
        if (!q.exec(QStringLiteral("SELECT rowid, %1 FROM %2 WHERE %3")
                        .arg(conditions.join(QStringLiteral(", ")), quotedName(table),
                             conditions.join(QStringLiteral(" OR ")))))
            continue;
        while (q.next()) {
            ++found.rowCount;
            if (found.rows.size() >= OutOfRangeValues::kMaxListed) continue;
            OutOfRangeRow row{table, key, q.value(0).toLongLong(), {}};
            for (int i = 0; i < names.size(); ++i)
                if (q.value(i + 1).toInt() != 0) row.columns << names[i];
            found.rows << row;
        }
    }
    return found;
}
} // namespace

OutOfRangeValues FindValuesOutOfRange(const QSqlDatabase& db) {
    return findOutOfRange(db);
}

QString OutOfRangeValues::describe(int maxLines) const {
    QStringList lines;
    for (const OutOfRangeRow& r : rows) {
        if (lines.size() >= maxLines) break;
        lines << QStringLiteral("%1, %2 %3: %4")
                     .arg(r.table, r.key)
                     .arg(r.row)
                     .arg(r.columns.join(QStringLiteral(", ")));
    }
    if (rowCount > lines.size())
        lines << QCoreApplication::translate("Database", "... and %1 more rows")
                     .arg(rowCount - lines.size());
    return lines.join(QLatin1Char('\n'));
}

Connection::Connection(QObject* parent) : QObject(parent) {
    m_connName = QStringLiteral("korvex-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1));
}

Connection::~Connection() {
    Close();
    m_dataSets.clear();
    QSqlDatabase::removeDatabase(m_connName);
}

QString Connection::BuildConnectionString(const QString& path) {
    QString quoted = path;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source='%1';Persist Security "
                          "Info=False")
        .arg(quoted);
}

QString Connection::DataSourceOf(const QString& cs) {
    return ValueOf(cs, QStringLiteral("Data Source"));
}

QString Connection::ValueOf(const QString& cs, const QString& wanted) {
    // Walk "name=value;" pairs; a value may be quoted with ' or " (a doubled quote is one).
    int i = 0;
    while (i < cs.size()) {
        const int eq = cs.indexOf(QLatin1Char('='), i);
        if (eq < 0) break;
        const QString name = cs.mid(i, eq - i).trimmed();
        int j = eq + 1;
        while (j < cs.size() && cs[j] == QLatin1Char(' '))
            ++j;
        QString value;
        if (j < cs.size() && (cs[j] == QLatin1Char('\'') || cs[j] == QLatin1Char('"'))) {
            const QChar q = cs[j];
            ++j;
            while (j < cs.size()) {
                if (cs[j] == q) {
                    if (j + 1 < cs.size() && cs[j + 1] == q) {
                        value += q;
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                value += cs[j++];
            }
            const int semi = cs.indexOf(QLatin1Char(';'), j);
            i = semi < 0 ? cs.size() : semi + 1;
        } else {
            const int semi = cs.indexOf(QLatin1Char(';'), j);
            const int end = semi < 0 ? cs.size() : semi;
            value = cs.mid(j, end - j).trimmed();
            i = semi < 0 ? cs.size() : semi + 1;
        }
        if (name.compare(wanted, Qt::CaseInsensitive) == 0) return value;
    }
    return {};
}

void Connection::setConnectionString(const QString& s) {
    m_connectionString = s;
}

QSqlDatabase Connection::database() const {
    return QSqlDatabase::database(m_connName, false);
}

QSqlDatabase Connection::databaseOfDriver(const QString& driver) {
    if (QSqlDatabase::contains(m_connName)) {
        QSqlDatabase db = QSqlDatabase::database(m_connName, false);
        if (db.driverName() == driver) return db;
        db = QSqlDatabase(); // the last database was of the other engine
        QSqlDatabase::removeDatabase(m_connName);
    }
    return QSqlDatabase::addDatabase(driver, m_connName);
}

void Connection::Open() {
    Close();
    const ServerAddress server = ServerOf(m_connectionString);
    if (server.isValid())
        openServer(server);
    else
        openFile();
    // The refusal belongs to the database it was made for (opened again after a Save as, say).
    if (displayName() != m_refusedFile) m_writesRefused.clear();
    if (!m_writesRefused.isEmpty()) setWritesRefused(m_writesRefused);
    try {
        setUpSession();
        readSchema();
        for (const QString& table : std::as_const(m_requiredTables))
            if (!m_tables.contains(table.toLower()))
                throw KorvexError(
                    (m_backend == Backend::Server
                         ? tr("The database '%1' is not a database of this program: it has no "
                              "table '%2'.")
                         : tr("The file '%1' is not a database of this program: "
                              "it has no table '%2'."))
                        .arg(displayName(), table));
        if (!m_requiredTables.isEmpty()) addMissingIndexes();
    } catch (...) {
        Close();
        throw;
    }
    emit AfterConnect();
}

void Connection::openFile() {
    const QString path = DataSourceOf(m_connectionString);
    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.exists() || !fi.isFile())
        throw KorvexError(tr("Could not find file '%1'.").arg(fi.absoluteFilePath()));

    checkDatabaseFile(fi.absoluteFilePath());

    if (m_lock.lockShared(fi.absoluteFilePath(), kBusyTimeoutMs) == DatabaseLock::Result::Busy)
        throw KorvexError(tr("The database '%1' is being compressed by another copy of "
                             "the program. Open it again when that has finished.")
                              .arg(fi.absoluteFilePath()));

    QSqlDatabase db = databaseOfDriver(QStringLiteral("QSQLITE"));
    db.setDatabaseName(fi.absoluteFilePath());
    // A file marked read-only is opened read-only, also for a user whose rights would let the
    // engine write it anyway (an administrator): the mark is the user's wish to keep the file
    // as it is. Reads work; each write fails with the engine's "readonly database" error.
    const bool readOnly = !fi.isWritable() || !(fi.permissions() & QFileDevice::WriteOwner);
    db.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY") : QString());
    if (!db.open()) {
        m_lock.release();
        throw KorvexError(engineMessage(db.lastError()));
    }
    {
        // A file that is not a database opens; the first read tells.
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("PRAGMA schema_version"))) {
            const QString msg = engineMessage(q.lastError());
            q.finish();
            db.close();
            m_lock.release();
            throw KorvexError(msg);
        }
        // Durability: a rollback journal with full sync on every commit. A committed
        // diagnosis is on disk when the commit returns and survives a killed process or a
        // power cut, and the database stays one file (copy, compaction and read-only files
        // need no -wal/-shm companions).
        q.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        q.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    }
    m_filePath = fi.absoluteFilePath();
    m_backend = Backend::File;
    m_open = true;
}

OutOfRangeValues Connection::CheckFile(const QString& path, FileCheck depth) {
    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.exists() || !fi.isFile())
        throw KorvexError(tr("Could not find file '%1'.").arg(fi.absoluteFilePath()));
    const QString file = fi.absoluteFilePath();
    checkDatabaseFile(file);

    const QString name =
        QStringLiteral("korvex-check-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1));
    QString error;       // the engine refused to open or to check the file
    QStringList damages; // what the check found
    OutOfRangeValues outOfRange;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        const bool readOnly = !fi.isWritable() || !(fi.permissions() & QFileDevice::WriteOwner);
        db.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY") : QString());
        if (!db.open()) {
            error = engineMessage(db.lastError());
        } else {
            QSqlQuery q(db);
            // The check looks at the pages only: a value that breaks a column's constraint
            // is found below, by row and column, and does not make the file unusable.
            // Without this the engine would also report every such row, and its first 20
            // lines could hide real damage behind them.
            q.exec(QStringLiteral("PRAGMA ignore_check_constraints=1"));
            if (depth == FileCheck::Bounded) {
                // The schema has been read by the first statement; the reference tables are
                // small and every diagnosis needs them. Of the tables that grow with the
                // practice only the first row is read: their roots, a few pages whatever the
                // size. Their absence is the open's to say.
                for (const char* sql :
                     {"SELECT * FROM \"Table_Toch_Krv\"", "SELECT * FROM \"Table_Sys_Krv\"",
                      "SELECT * FROM \"Card_Index\" LIMIT 1",
                      "SELECT * FROM \"Table_Date_Krv\" LIMIT 1",
                      "SELECT * FROM \"Tabl_Izmer_Krv\" LIMIT 1"}) {
                    if (!q.exec(QLatin1String(sql))) {
                        const QString message = engineMessage(q.lastError());
                        if (message.contains(QLatin1String("no such table"))) continue;
                        error = message;
                        break;
                    }
                    while (q.next()) {}
                    if (q.lastError().isValid()) {
                        error = engineMessage(q.lastError());
                        break;
                    }
                }
                if (error.contains(QLatin1String("malformed"))) {
                    damages << error;
                    error.clear();
                }
            } else if (!q.exec(QStringLiteral("PRAGMA quick_check(20)"))) {
                // Otherwise "ok" as the only row when every page is sound, one row per damage
                // found (at most 20), or an error when the engine cannot walk the file at all.
                error = engineMessage(q.lastError());
            } else {
                // The engine heads its findings with the name of the schema it checked.
                while (q.next())
                    for (const QString& line : q.value(0).toString().split(QLatin1Char('\n')))
                        if (line != QLatin1String("*** in database main ***")) damages << line;
                if (q.lastError().isValid()) error = engineMessage(q.lastError());
                if (damages.isEmpty() && error.isEmpty())
                    error = tr("the integrity check gave no answer");
                damages.removeAll(QStringLiteral("ok"));
            }
            q.finish();
            // Every row is read only where every page is read anyway; the bounded check
            // leaves the values to the check of the pages.
            if (depth == FileCheck::Pages && damages.isEmpty() && error.isEmpty()) {
                try {
                    outOfRange = findOutOfRange(db);
                } catch (const KorvexError& e) {
                    error = e.message();
                }
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!damages.isEmpty()) {
        throw KorvexError(tr("The database file '%1' is damaged: database disk image "
                             "is malformed.\n%2")
                              .arg(file, damages.join(QLatin1Char('\n'))));
    }
    if (!error.isEmpty())
        throw KorvexError(tr("The database file '%1' cannot be used: %2").arg(file, error));
    return outOfRange;
}

void Connection::Close() {
    if (!m_open) return;
    emit BeforeDisconnect();
    const auto sets = m_dataSets;
    for (DataSet* ds : sets)
        ds->Close();
    finalizePrepared();
    m_serverPrepared.clear();
    if (m_inTransaction) {
        database().rollback();
        m_inTransaction = false;
    }
    QSqlDatabase db = database();
    db.close();
    m_lock.release(); // after the engine's close: see DatabaseLock
    m_open = false;
    m_heldCards.clear();
    m_tables.clear();
    m_columns.clear();
    m_textColumns.clear();
    m_tableOrder.clear();
    emit AfterDisconnect();
}

void Connection::setWritesRefused(const QString& why) {
    m_writesRefused = why;
    m_refusedFile = displayName();
    if (!m_open) return;
    QSqlQuery q(database());
    if (m_backend == Backend::Server)
        q.exec(why.isEmpty() ? QStringLiteral("SET default_transaction_read_only = off")
                             : QStringLiteral("SET default_transaction_read_only = on"));
    else
        q.exec(why.isEmpty() ? QStringLiteral("PRAGMA query_only=0")
                             : QStringLiteral("PRAGMA query_only=1"));
}

void Connection::refuseWritesIfSet() {
    if (!m_writesRefused.isEmpty()) throw KorvexError(m_writesRefused);
    emit BeforeWrite();
}

void Connection::BeginTrans() {
    if (!m_open) throw KorvexError(tr("Operation is not allowed when the object is closed."));
    refuseWritesIfSet();
    QSqlQuery q(database());
    if (m_backend == Backend::Server) {
        // One writer at a time on the server too, as on a file: the transaction waits for the
        // clinic-wide write lock, so what it reads before writing (the last card number, the
        // last diagnosis number) is still true when it writes, on every workstation.
        if (!database().transaction() && !(reconnectIfLost() && database().transaction()))
            throw KorvexError(engineMessage(database().lastError()));
        if (!q.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kServerWriteLock))) {
            const QString msg = engineMessage(q.lastError());
            database().rollback();
            throw KorvexError(msg);
        }
    } else if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        throw KorvexError(engineMessage(q.lastError()));
    }
    m_inTransaction = true;
}

void Connection::CommitTrans() {
    if (!m_inTransaction) return;
    m_inTransaction = false;
    if (!database().commit()) {
        const QString msg = engineMessage(database().lastError());
        database().rollback();
        throw KorvexError(msg);
    }
}

void Connection::RollbackTrans() {
    if (!m_inTransaction) return;
    m_inTransaction = false;
    database().rollback();
}

qint64 Connection::ExecutePrepared(const QString& text, const QVariantList& values,
                                   int* changed) {
    if (!m_open) throw KorvexError(tr("Operation is not allowed when the object is closed."));
    refuseWritesIfSet();
    if (m_backend == Backend::Server) {
        const auto run = [&] {
            auto found = m_serverPrepared.find(text);
            if (found == m_serverPrepared.end()) {
                QSqlQuery q(database());
                if (!q.prepare(engineText(text))) throw KorvexError(engineMessage(q.lastError()));
                found = m_serverPrepared.insert(text, q);
            }
            QSqlQuery& q = *found;
            for (int i = 0; i < values.size(); ++i)
                q.bindValue(i, values[i]);
            if (!q.exec()) throw KorvexError(engineMessage(q.lastError()));
            if (changed) *changed = q.numRowsAffected();
            q.finish();
        };
        try {
            run();
        } catch (const KorvexError&) {
            if (!reconnectIfLost()) throw;
            run();
        }
        if (!text.trimmed().startsWith(QLatin1String("INSERT"), Qt::CaseInsensitive)) return 0;
        // The key the identity column gave the row, in this session.
        QSqlQuery last(database());
        return last.exec(QStringLiteral("SELECT lastval()")) && last.next()
                   ? last.value(0).toLongLong()
                   : 0;
    }
    sqlite3* db = nativeHandle();
    sqlite3_stmt* st = m_prepared.value(text);
    if (!st) {
        const QByteArray utf8 = text.toUtf8();
        if (sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                               &st, nullptr) != SQLITE_OK)
            throw KorvexError(QString::fromUtf8(sqlite3_errmsg(db)));
        m_prepared.insert(text, st);
    }
    for (int i = 0; i < values.size(); ++i)
        nativevalues::bind(st, i + 1, values[i]);
    const int rc = sqlite3_step(st);
    // The error text belongs to the step; reset afterwards so the statement holds no lock.
    const QString error =
        rc == SQLITE_DONE || rc == SQLITE_ROW ? QString() : QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (!error.isEmpty()) throw KorvexError(error);
    if (changed) *changed = sqlite3_changes(db);
    return sqlite3_last_insert_rowid(db);
}

void Connection::finalizePrepared() {
    // The engine refuses to close a connection with statements still open.
    for (sqlite3_stmt* st : std::as_const(m_prepared))
        sqlite3_finalize(st);
    m_prepared.clear();
}

int Connection::Execute(const QString& sql, const QVariantHash& parameters) {
    if (!m_open) throw KorvexError(tr("Operation is not allowed when the object is closed."));
    refuseWritesIfSet();
    const TranslatedSql t = translate(sql, parameters.keys());
    const auto run = [&] {
        QSqlQuery q(database());
        if (!q.prepare(t.text)) throw KorvexError(engineMessage(q.lastError()));
        for (const QString& p : t.parameters)
            q.bindValue(QLatin1Char(':') + p, parameters.value(p));
        if (!q.exec()) throw KorvexError(engineMessage(q.lastError()));
        return q.numRowsAffected();
    };
    try {
        return run();
    } catch (const KorvexError&) {
        if (!reconnectIfLost()) throw;
    }
    return run();
}

FieldKind Connection::kindOfDeclaredType(const QString& declared, bool primaryKey, int* maxLength) {
    const QString t = declared.toUpper();
    if (maxLength) *maxLength = 0;
    if (primaryKey && t.contains(QLatin1String("INT"))) return FieldKind::AutoNumber;
    if (t.contains(QLatin1String("BOOL")) || t.contains(QLatin1String("YESNO")) ||
        t.contains(QLatin1String("BIT")))
        return FieldKind::Bool;
    if (t.contains(QLatin1String("DATE")) || t.contains(QLatin1String("TIME")))
        return FieldKind::DateTime;
    if (t.contains(QLatin1String("MEMO")) || t == QLatin1String("TEXT") ||
        t.contains(QLatin1String("CLOB")))
        return FieldKind::Memo;
    if (t.contains(QLatin1String("CHAR")) || t.startsWith(QLatin1String("TEXT"))) {
        const int open = t.indexOf(QLatin1Char('('));
        if (maxLength && open >= 0)
            *maxLength = t.mid(open + 1, t.indexOf(QLatin1Char(')')) - open - 1).toInt();
        return FieldKind::Text;
    }
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) ||
        t.contains(QLatin1String("DOUB")) || t.contains(QLatin1String("SINGLE")))
        return FieldKind::Float;
    if (t.contains(QLatin1String("INT")) || t.contains(QLatin1String("BYTE")) ||
        t.contains(QLatin1String("LONG")) || t.contains(QLatin1String("NUM")))
        return FieldKind::Integer;
    return FieldKind::Text;
}

// What every statement of this connection relies on: waiting for another program's lock
// on the same file, and the alphabetical order of texts.
sqlite3* Connection::nativeHandle() const {
    if (m_backend == Backend::Server)
        throw KorvexError(tr("This is a task for a database file, not for a server."));
    const QVariant handle = database().driver()->handle();
    sqlite3* db = nullptr;
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        db = *static_cast<sqlite3* const*>(handle.constData());
    if (!db) throw KorvexError(tr("The database engine gave no connection handle."));
    return db;
}

void Connection::setUpSession() {
    if (m_backend == Backend::Server) return; // the server's collation comes with its schema
    sqlite3* db = nativeHandle();
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    auto* order = new TextOrder(textOrderLocale());
    const int rc = sqlite3_create_collation_v2(db, kTextCollation, SQLITE_UTF8, order, compareText,
                                               destroyTextOrder);
    if (rc != SQLITE_OK) {
        delete order; // the engine takes it only when the collation is registered
        throw KorvexError(QString::fromUtf8(sqlite3_errstr(rc)));
    }
#ifndef KORVEX_HAVE_ICU
    sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, statementEnded, order); // drops the sort keys
#endif
}

QStringList Connection::schemaIndexes() {
    return {
        // The diagnoses of a card in number order, and a diagnosis by its key.
        QStringLiteral("CREATE INDEX IF NOT EXISTS Table_Date_Krv_Ind_Kl "
                       "ON Table_Date_Krv (Ind_Kl, Nomer_Izm)"),
        // The measurement rows of one diagnosis.
        QStringLiteral("CREATE INDEX IF NOT EXISTS Tabl_Izmer_Krv_Diag "
                       "ON Tabl_Izmer_Krv (Ind_kl, Ind_izmer)"),
        // The point set of a diagnosis is read in point order, joined by the point's number.
        QStringLiteral("CREATE INDEX IF NOT EXISTS Table_Toch_Krv_Nomer_Toch "
                       "ON Table_Toch_Krv (Nomer_Toch)"),
        // The card list in number order and newest first: the list shows its first cards
        // at once instead of after a sort of the whole table. The indexes carry every column
        // the list shows (not the history texts), so reading the list never looks a card up
        // in the table.
        QStringLiteral("CREATE INDEX IF NOT EXISTS Card_Index_Number ON Card_Index (Number, "
                       "Famili, Name, Otches, God, Adres, Tel, Prof, Date, Pol)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS Card_Index_Newest ON Card_Index (-Date, "
                       "Number, Famili, Name, Otches, God, Adres, Tel, Prof, Date, Pol)"),
    };
}

// Only what is missing is created, so that opening a file that has every index writes
// nothing and takes no write lock. Indexes only speed up reading: when they cannot be added
// (another program holds the file, the disk is full) the file opens without them and the
// next open tries again.
void Connection::addMissingIndexes() {
    if (m_backend == Backend::Server) return; // the server's schema is made whole, with them
    sqlite3* db = nativeHandle();
    if (sqlite3_db_readonly(db, "main") != 0) return;
    QSqlQuery q(database());
    QSet<QString> present;
    if (!q.exec(QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE type = 'index'")))
        return;
    while (q.next())
        present.insert(q.value(0).toString());
    q.finish();
    QStringList missing;
    for (const QString& sql : schemaIndexes()) {
        const QString name = sql.section(QLatin1Char(' '), 5, 5).toLower();
        if (!present.contains(name)) missing << sql;
    }
    if (missing.isEmpty()) return;
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return;
    for (const QString& sql : std::as_const(missing))
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return;
        }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Connection::readSchema() {
    m_tables = m_backend == Backend::Server ? readServerTables(m_tableOrder)
                                            : readTables(database(), m_tableOrder);
    for (const QString& table : std::as_const(m_tableOrder))
        for (const ColumnInfo& c : m_tables.value(table.toLower())) {
            if (!m_columns.contains(c.name.toLower())) m_columns.insert(c.name.toLower(), c);
            if (c.kind == FieldKind::Text || c.kind == FieldKind::Memo)
                m_textColumns.insert(c.name.toLower());
        }
}

QList<ColumnInfo> Connection::tableColumns(const QString& table) const {
    return m_tables.value(table.toLower());
}

const ColumnInfo* Connection::column(const QString& name) const {
    auto it = m_columns.constFind(name.toLower());
    return it == m_columns.constEnd() ? nullptr : &it.value();
}

void Connection::attach(DataSet* ds) {
    if (!m_dataSets.contains(ds)) m_dataSets << ds;
}

void Connection::detach(DataSet* ds) {
    m_dataSets.removeAll(ds);
}

QString EngineMessage(const QSqlError& e) {
    const QString db = e.databaseText().trimmed();
    if (!db.isEmpty()) return db;
    if (!e.text().trimmed().isEmpty()) return e.text().trimmed();
    // Qt's server driver says nothing when the connection is gone.
    return QCoreApplication::translate("Database",
                                       "The database gave no answer: the connection to it is lost.");
}

// ---- dates ----

static const QDate kDateEpoch(1899, 12, 30);

double toStoredDate(const QDate& d) {
    return double(kDateEpoch.daysTo(d));
}

double toStoredDate(const QDateTime& dt) {
    const double days = double(kDateEpoch.daysTo(dt.date()));
    const double frac = dt.time().msecsSinceStartOfDay() / 86400000.0;
    return days + frac;
}

QDateTime fromStoredDate(double days) {
    const double whole = std::floor(days);
    const QDate d = kDateEpoch.addDays(qint64(whole));
    const int ms = int(std::llround((days - whole) * 86400000.0));
    return QDateTime(d, QTime(0, 0).addMSecs(std::min(ms, 86399999)));
}

// ---- compaction ----

void CompactDatabase(const QString& source, const QString& destination) {
    const QFileInfo src(source);
    const QFileInfo dst(destination);
    if (!src.exists())
        throw KorvexError(QCoreApplication::translate("Database", "Could not find file '%1'.")
                              .arg(src.absoluteFilePath()));
    if (dst.exists())
        throw KorvexError(QCoreApplication::translate("Database", "Database '%1' already exists.")
                              .arg(dst.absoluteFilePath()));
    const QString name =
        QStringLiteral("korvex-compact-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1));
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(src.absoluteFilePath());
        // VACUUM INTO never writes its source, and SQLite copies about twice as fast from a
        // read-write connection; a file marked read-only still opens read-only.
        const bool readOnly = !src.isWritable() || !(src.permissions() & QFileDevice::WriteOwner);
        db.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY") : QString());
        if (!db.open()) {
            error = engineMessage(db.lastError());
        } else {
            QSqlQuery q(db);
            // The destination is bound, never pasted into the statement text.
            if (!q.prepare(QStringLiteral("VACUUM INTO ?")))
                error = engineMessage(q.lastError());
            else {
                q.addBindValue(dst.absoluteFilePath());
                if (!q.exec()) error = engineMessage(q.lastError());
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!error.isEmpty()) {
        QFile::remove(destination); // it did not exist before: whatever is there is ours
        throw KorvexError(error);
    }
}
