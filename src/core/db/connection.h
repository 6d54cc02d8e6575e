#pragma once
// The connection to the patient database: one file (SQLite), or a clinic's shared PostgreSQL
// server that several workstations use at once.
//
// It speaks the program's connection strings
//   "Provider=Microsoft.Jet.OLEDB.4.0;Data Source='<path>';Persist Security Info=False"
// and takes the file from "Data Source"; a server's string names host, port, database and
// user (BuildServerConnectionString), never the password. Opening refuses a missing file, a file
// that is not a database or is cut short (SQLite would silently create, accept or half-read one),
// and, when required tables are set, a database without them. Closing the connection closes the
// data sets that work on it.
#include <QHash>
#include <QObject>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include "base/databaselock.h"
#include "db/rowcursor.h"
#include "db/sqldialect.h"

#include <memory>

class DataSet;
struct sqlite3;
struct sqlite3_stmt;

enum class FieldKind { AutoNumber, Integer, Float, Text, Memo, Bool, DateTime };

struct ColumnInfo {
    QString name;
    FieldKind kind = FieldKind::Text;
    int maxLength = 0;     // text(n); 0 = unbounded
    QVariant defaultValue; // the column default, already in stored form
    bool primaryKey = false;
    // Whole numbers of a declared width (byte, 16 and 32 bits) lie in [minValue, maxValue].
    bool bounded = false;
    qint64 minValue = 0;
    qint64 maxValue = 0;
};

// Rows of a database file that hold values out of range, found before the file is opened.
struct OutOfRangeRow {
    QString table;
    QString key;    // the table's autonumber column, or "row" for the engine's row number
    qint64 row = 0; // its value
    QStringList columns;
};
struct OutOfRangeValues {
    QList<OutOfRangeRow> rows; // the first kMaxListed rows found
    qint64 rowCount = 0;       // every row found
    bool isEmpty() const { return rowCount == 0; }
    // One line per row ("Tabl_Izmer_Krv, Index 17: Base_Left, Base_Right"), at most
    // `maxLines`, then how many more rows there are.
    QString describe(int maxLines = 20) const;
    static constexpr int kMaxListed = 200;
};
// Reads every row of every table of `db` once (its cost grows with the file) and collects the
// rows holding values out of range. Writes nothing; usable on any thread that owns `db`.
OutOfRangeValues FindValuesOutOfRange(const QSqlDatabase& db);

// Where a clinic's server database is.
struct ServerAddress {
    QString host; // a name, an address, or the folder of a local Unix socket
    int port = 5432;
    QString database;
    QString user;
    bool isValid() const { return !host.isEmpty() && !database.isEmpty() && !user.isEmpty(); }
    // "user@host/database" (the port too when it is not the usual one).
    QString display() const;
    bool operator==(const ServerAddress&) const = default;
};

class Connection : public QObject {
    Q_OBJECT
public:
    enum class Backend { File, Server };

    explicit Connection(QObject* parent = nullptr);
    ~Connection() override;

    // "Provider=...;Data Source='path';Persist Security Info=False"; a quote in the path is
    // doubled so that any path can be expressed.
    static QString BuildConnectionString(const QString& path);
    // The file named by "Data Source" (quoted or not, blanks around it trimmed).
    static QString DataSourceOf(const QString& connectionString);

    // "Provider=PostgreSQL;Host=...;Port=...;Database=...;User ID=..."
    static QString BuildServerConnectionString(const ServerAddress& server);
    // The server a connection string names; not valid for a file's string.
    static ServerAddress ServerOf(const QString& connectionString);
    // Opens `db` (a QPSQL database) on `server`; throws KorvexError naming the server and
    // the reason when it cannot.
    static void OpenServerDatabase(QSqlDatabase& db, const ServerAddress& server,
                                   const QString& password);
    // The value of one "name=value" pair of a connection string (quoted or not).
    static QString ValueOf(const QString& connectionString, const QString& name);

    void setConnectionString(const QString& s);
    QString connectionString() const { return m_connectionString; }

    // Throws KorvexError with the engine's message; the file is left as it was. Takes a shared
    // lock on the file first (DatabaseLock), waiting up to kBusyTimeoutMs while another copy
    // is replacing it.
    void Open();
    void Close();
    bool Connected() const { return m_open; }
    // The file open (or last opened); empty for a server.
    QString filePath() const { return m_filePath; }
    Backend backend() const { return m_backend; }
    SqlDialect dialect() const {
        return m_backend == Backend::Server ? SqlDialect::Server : SqlDialect::File;
    }
    // What the caption and the status bar name: the file's path, or user@host/database.
    QString displayName() const;
    // The password for the server, kept in memory only; empty leaves it to libpq (~/.pgpass).
    void setPassword(const QString& password) { m_password = password; }

    // How far CheckFile looks. Bounded: the header, the schema, the reference tables (points
    // and systems) and the first row of each other table, a cost that does not grow with the
    // file. Pages: also the engine's PRAGMA quick_check over every page, and every row for
    // values out of range.
    enum class FileCheck { Bounded, Pages };
    // Looks a database file over before the program switches to it: the checks Open makes
    // on the file, then what `depth` says, on a connection of its own that is closed again.
    // Throws KorvexError naming the file and what is wrong when pages are damaged; writes
    // nothing (an interrupted write's journal is rolled back, as Open would do). Values out
    // of range are no damage: the file opens, and (Pages only) they are returned so that the
    // user can be told where they are.
    static OutOfRangeValues CheckFile(const QString& path, FileCheck depth = FileCheck::Pages);

    // While set, every write through this connection (transactions, statements, prepared
    // writes) throws KorvexError with `why`, and the engine itself refuses writes
    // (PRAGMA query_only): a file found damaged is not written to until the user has chosen
    // what to do. Cleared by setting an empty text, and by opening another file.
    void setWritesRefused(const QString& why);
    QString writesRefused() const { return m_writesRefused; }

    // The indexes the program's statements rely on, as CREATE INDEX IF NOT EXISTS texts. The
    // template has them (data/schema.sql); files made before an index was added get it when
    // they are opened, in one transaction that changes no row. A read-only file is left as it
    // is and opens without them.
    static QStringList schemaIndexes();

    // Tables a file must have to be opened (the program's own schema); empty = any database.
    void setRequiredTables(const QStringList& tables) { m_requiredTables = tables; }
    QStringList requiredTables() const { return m_requiredTables; }

    // One logical change made of several writes. The transaction takes the database's write
    // lock at once (BEGIN IMMEDIATE): what it reads before writing, such as the last card
    // number, cannot change under it, also not from another program on the same file. A
    // writer that finds the lock taken waits for it (kBusyTimeoutMs) rather than failing.
    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    bool InTransaction() const { return m_inTransaction; }

    // Runs a statement without rows; returns the number of rows it changed.
    int Execute(const QString& sql, const QVariantHash& parameters = {});

    // What the schema declares for tables and columns (read on open).
    QStringList tables() const { return m_tableOrder; }
    QList<ColumnInfo> tableColumns(const QString& table) const;
    // Column by name over all tables (names mean the same in every table).
    const ColumnInfo* column(const QString& name) const;
    // Lower-case names of the text and memo columns: the statements' text sorts.
    QSet<QString> textColumns() const { return m_textColumns; }

    // How long a statement waits for another connection's lock before it fails.
    static constexpr int kBusyTimeoutMs = 10000;
    // The server's advisory lock that writing transactions take (any number the program owns).
    static constexpr qint64 kServerWriteLock = 0x4b6f7276; // "Korv"
    // The first key of the cards' leases (the second is the card's index).
    static constexpr int kCardLease = 0x4b6f;
    // The channel the workstations tell each other their changes on.
    static constexpr char kChangesChannel[] = "korvex_changes";

    QSqlDatabase database() const;
    // The file engine's own handle of the open connection; throws when there is none (a
    // server, or nothing open). Only file tasks (backups, page checks) use it.
    sqlite3* nativeHandle() const;
    // A statement of the catalog in this connection's dialect, its text sorts collated.
    TranslatedSql translate(const QString& catalogText,
                            const QStringList& parameterNames = {}) const;
    // Reads the rows of a statement: the engine's own text (as the file engine takes it, or
    // as translate gives it), "?" values bound in order from `positional`, ":Name" values from
    // `named`. Throws KorvexError with the engine's message.
    std::unique_ptr<RowCursor> select(const QString& text, const QVariantList& positional = {},
                                      const QVariantHash& named = {});
    // Runs a write (engine's own text, positional "?" values) on a statement prepared once and
    // kept while the connection stays open; returns the id of the row it inserted, if any, and
    // the number of rows it changed in `changed`. Throws KorvexError with the engine's message.
    qint64 ExecutePrepared(const QString& sqliteText, const QVariantList& values,
                           int* changed = nullptr);

    void attach(DataSet* ds);
    void detach(DataSet* ds);

    // A card whose diagnosis is being measured here. On a server this is a lease of this
    // workstation's session: another workstation can neither start a diagnosis on the card
    // nor delete its diagnoses until ReleaseCard, or until the session ends (a workstation
    // that died lets go as soon as the server finds its connection gone, within a minute).
    // False: another workstation holds it. A file has one user: always true.
    bool HoldCard(qint64 card);
    void ReleaseCard(qint64 card);
    // The cards of `cards` that another workstation holds now.
    QSet<qint64> CardsHeldElsewhere(const QList<qint64>& cards);
    // Any card of the database held by another workstation (a diagnosis measured there).
    bool AnyCardHeldElsewhere();
    // A statement that asks the server nothing: a connection lost meanwhile is made again
    // (ChangedElsewhere tells with no name). Throws KorvexError while the server is away.
    void Probe();

    // Tells the other workstations on the server what changed (`what`: a table's lower-case
    // name, with ":<card>" for one card's rows). Inside a transaction it goes out with the
    // commit, and not at all on a rollback. Nothing on a file.
    void Notify(const QString& what);
    // What Notify names for a change of one card's diagnoses.
    static QString DiagnosesChangeOf(qint64 card) {
        return QStringLiteral("table_date_krv:%1").arg(card);
    }

    static FieldKind kindOfDeclaredType(const QString& declared, bool primaryKey, int* maxLength);

signals:
    void AfterConnect();
    // Before every write: a reader of the same file elsewhere (the check of its pages) gives
    // way, since the write cannot commit while another connection reads.
    void BeforeWrite();
    // Before the connection closes, while its statements can still be finished.
    void BeforeDisconnect();
    void AfterDisconnect();
    // Another workstation stored a change (what it named in Notify); empty: anything may have
    // changed (the connection was made anew, and what was told meanwhile is lost).
    void ChangedElsewhere(const QString& what);

private:
    void serverNotification(const QString& channel, QSqlDriver::NotificationSource source,
                            const QVariant& payload);
    // What every server session of the program sets up (lock waits, keep-alives, notices).
    void setUpServerSession(QSqlDatabase& db);
    // After a failed statement outside a transaction: when the server's connection is gone
    // (the server restarted, the network came back), connects again, with the cards held
    // here held again; true when the statement can be run once more. Throws KorvexError
    // naming the server when it cannot be reached.
    bool reconnectIfLost();
    // Runs a statement of the server's own on the server, connecting again first when its
    // connection was lost (outside a transaction); throws KorvexError when it fails.
    QSqlQuery serverQuery(const QString& text, const QVariantList& values);
    QSet<qint64> m_heldCards;
    // The connection's Qt database on `driver`, made anew when the last one was another engine.
    QSqlDatabase databaseOfDriver(const QString& driver);
    void openFile();
    void openServer(const ServerAddress& server);
    // The server's text of a statement written for the file engine.
    QString engineText(const QString& text) const;
    void readSchema();
    QHash<QString, QList<ColumnInfo>> readServerTables(QStringList& order) const;
    void setUpSession();
    void addMissingIndexes();

    QString m_connectionString;
    QString m_password;
    Backend m_backend = Backend::File;
    ServerAddress m_server;
    QString m_connName;
    // Held while the connection is open: no other copy replaces the file meanwhile.
    DatabaseLock m_lock;
    QString m_filePath;
    QStringList m_requiredTables;
    bool m_open = false;
    bool m_inTransaction = false;
    QStringList m_tableOrder;
    QHash<QString, QList<ColumnInfo>> m_tables; // lower-case table name
    QHash<QString, ColumnInfo> m_columns;       // lower-case column name
    QSet<QString> m_textColumns;
    QHash<QString, sqlite3_stmt*> m_prepared;
    QHash<QString, QSqlQuery> m_serverPrepared;
    void finalizePrepared();
    QList<DataSet*> m_dataSets;
    QString m_writesRefused;
    QString m_refusedFile;
    void refuseWritesIfSet();
};

// A statement without rows run on a connection (the main window's ADOCommand1): set the
// text, then Execute. Parameters are bound, never pasted into the text.
class Command : public QObject {
    Q_OBJECT
public:
    explicit Command(Connection* connection, QObject* parent = nullptr)
        : QObject(parent), m_conn(connection) {}
    QString CommandText() const { return m_sql; }
    void setCommandText(const QString& sql) { m_sql = sql; }
    // Returns the number of rows changed; throws KorvexError with the engine's message.
    int Execute(const QVariantHash& parameters = {}) { return m_conn->Execute(m_sql, parameters); }

private:
    Connection* m_conn;
    QString m_sql;
};

// The engine's message of an error (the server's own text where there is one), never empty.
QString EngineMessage(const QSqlError& error);

// Dates are stored as days since 1899-12-30 with the time as the fraction, so that
// "ORDER BY -date" orders by the whole date.
double toStoredDate(const QDateTime& dt);
double toStoredDate(const QDate& d);
QDateTime fromStoredDate(double days);

// Writes a compacted copy of the closed database file `source` to `destination`, which must
// not exist yet; throws KorvexError and writes nothing otherwise.
void CompactDatabase(const QString& source, const QString& destination);
