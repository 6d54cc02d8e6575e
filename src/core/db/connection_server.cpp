// The connection's server side: a clinic's PostgreSQL database through Qt's QPSQL driver.
#include "base/korvexerror.h"
#include "db/connection.h"
#include "db/enginecursors.h"
#include "db/serverschema.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

namespace {
constexpr char kServerProvider[] = "PostgreSQL";
// How long opening waits for a server that does not answer.
constexpr int kConnectTimeoutS = 5;

QString engineMessage(const QSqlError& e) {
    return EngineMessage(e);
}

QString quotedValue(const QString& v) {
    return QLatin1Char('\'') + QString(v).replace(QLatin1Char('\''), QLatin1String("''")) +
           QLatin1Char('\'');
}
} // namespace

QString ServerAddress::display() const {
    QString out = user + QLatin1Char('@') + host;
    if (port != 5432) out += QLatin1Char(':') + QString::number(port);
    return out + QLatin1Char('/') + database;
}

QString Connection::BuildServerConnectionString(const ServerAddress& s) {
    return QStringLiteral("Provider=%1;Host=%2;Port=%3;Database=%4;User ID=%5")
        .arg(QLatin1String(kServerProvider), quotedValue(s.host), QString::number(s.port),
             quotedValue(s.database), quotedValue(s.user));
}

ServerAddress Connection::ServerOf(const QString& cs) {
    if (ValueOf(cs, QStringLiteral("Provider"))
            .compare(QLatin1String(kServerProvider), Qt::CaseInsensitive) != 0)
        return {};
    ServerAddress s;
    s.host = ValueOf(cs, QStringLiteral("Host"));
    bool ok = false;
    const int port = ValueOf(cs, QStringLiteral("Port")).toInt(&ok);
    if (ok && port > 0 && port < 65536) s.port = port;
    s.database = ValueOf(cs, QStringLiteral("Database"));
    s.user = ValueOf(cs, QStringLiteral("User ID"));
    return s;
}

void Connection::OpenServerDatabase(QSqlDatabase& db, const ServerAddress& server,
                                    const QString& password) {
    db.setHostName(server.host);
    db.setPort(server.port);
    db.setDatabaseName(server.database);
    db.setUserName(server.user);
    db.setPassword(password);
    // A workstation that dies (or loses the network) lets go of its session, and with it of
    // its locks, within a minute: the server asks a quiet connection after 20 s, 4 times.
    db.setConnectOptions(QStringLiteral("connect_timeout=%1;application_name=korvex;"
                                        "keepalives_idle=20;keepalives_interval=10;"
                                        "keepalives_count=4")
                             .arg(kConnectTimeoutS));
    // Sums and averages come back as numbers, not as texts of arbitrary precision.
    db.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!db.open())
        throw KorvexError(tr("Cannot connect to the database server %1: %2")
                              .arg(server.display(), engineMessage(db.lastError())));
}

QString Connection::displayName() const {
    return m_backend == Backend::Server ? m_server.display() : m_filePath;
}

void Connection::openServer(const ServerAddress& server) {
    QSqlDatabase db = databaseOfDriver(QStringLiteral("QPSQL"));
    if (!db.isValid())
        throw KorvexError(tr("The PostgreSQL driver of Qt is not installed (libqt6sql6-psql)."));
    OpenServerDatabase(db, server, m_password);
    setUpServerSession(db);
    m_server = server;
    m_filePath.clear();
    m_backend = Backend::Server;
    m_open = true;
}

void Connection::setUpServerSession(QSqlDatabase& db) {
    QSqlQuery q(db);
    // A statement waiting for another workstation's lock gives up as a file's does.
    q.exec(QStringLiteral("SET lock_timeout = %1").arg(kBusyTimeoutMs));
    // The server finds a workstation gone silent (a cable pulled) within a minute and ends its
    // session, and with it the card it held.
    q.exec(QStringLiteral("SET tcp_keepalives_idle = 20"));
    q.exec(QStringLiteral("SET tcp_keepalives_interval = 10"));
    q.exec(QStringLiteral("SET tcp_keepalives_count = 4"));
    // ... also while one of its statements runs.
    q.exec(QStringLiteral("SET client_connection_check_interval = 10000"));
    // The other workstations' changes arrive while the event loop runs.
    QSqlDriver* driver = db.driver();
    if (driver->subscribeToNotification(QLatin1String(kChangesChannel)))
        connect(driver, &QSqlDriver::notification, this, &Connection::serverNotification,
                Qt::UniqueConnection);
}

bool Connection::reconnectIfLost() {
    if (m_backend != Backend::Server || !m_open || m_inTransaction) return false;
    QSqlDatabase db = database();
    {
        QSqlQuery probe(db);
        if (probe.exec(QStringLiteral("SELECT 1"))) return false; // the statement's own error
    }
    m_serverPrepared.clear();
    db.close();
    // Still away: said as such; the next statement tries again.
    OpenServerDatabase(db, m_server, m_password);
    setUpServerSession(db);
    QSqlQuery hold(db);
    for (qint64 card : std::as_const(m_heldCards)) {
        hold.prepare(QStringLiteral("SELECT pg_try_advisory_lock(?, ?)"));
        hold.addBindValue(kCardLease);
        hold.addBindValue(int(card));
        hold.exec();
        // The others saw the card free while this connection was away: they read its
        // diagnoses again.
        Notify(DiagnosesChangeOf(card));
    }
    // The others' changes told while the connection was away never arrive: the lists are read
    // again, once the statement under way has ended.
    QMetaObject::invokeMethod(
        this, [this] { emit ChangedElsewhere(QString()); }, Qt::QueuedConnection);
    return true;
}

QSqlQuery Connection::serverQuery(const QString& text, const QVariantList& values) {
    const auto run = [&] {
        QSqlQuery q(database());
        if (!q.prepare(text)) throw KorvexError(engineMessage(q.lastError()));
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (!q.exec()) throw KorvexError(engineMessage(q.lastError()));
        return q;
    };
    try {
        return run();
    } catch (const KorvexError&) {
        if (!reconnectIfLost()) throw;
    }
    return run();
}

// The server's tables, in the order the program's schema makes them, with their columns as
// the schema declares them (the server's types do not tell a yes/no or a date from a number).
QHash<QString, QList<ColumnInfo>> Connection::readServerTables(QStringList& order) const {
    QSqlQuery q(database());
    if (!q.exec(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE "
                               "table_schema = current_schema() AND table_type = 'BASE TABLE'")))
        throw KorvexError(engineMessage(q.lastError()));
    QStringList present;
    while (q.next())
        present << q.value(0).toString().toLower();
    for (const QString& table : SchemaTables())
        if (present.removeAll(table.toLower()) > 0) order << table;
    order << present;
    QHash<QString, QList<ColumnInfo>> tables;
    for (const QString& table : std::as_const(order))
        tables.insert(table.toLower(), ServerTableColumns(database(), table));
    return tables;
}

void Connection::serverNotification(const QString&, QSqlDriver::NotificationSource source,
                                    const QVariant& payload) {
    if (source == QSqlDriver::OtherSource) emit ChangedElsewhere(payload.toString());
}

// The cards' leases that other sessions on this database hold: the FROM and WHERE of a
// statement whose one bound value is kCardLease.
static QString leasesElsewhere() {
    return QStringLiteral("pg_locks WHERE locktype = 'advisory' AND classid = ? AND objsubid = 2 "
                          "AND granted AND pid <> pg_backend_pid() AND database = (SELECT oid "
                          "FROM pg_database WHERE datname = current_database())");
}

bool Connection::HoldCard(qint64 card) {
    if (!m_open || m_backend != Backend::Server) return true;
    QSqlQuery q =
        serverQuery(QStringLiteral("SELECT pg_try_advisory_lock(?, ?)"), {kCardLease, int(card)});
    const bool held = q.next() && q.value(0).toBool();
    if (held) m_heldCards.insert(card);
    return held;
}

void Connection::ReleaseCard(qint64 card) {
    m_heldCards.remove(card);
    if (!m_open || m_backend != Backend::Server) return;
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT pg_advisory_unlock(?, ?)"));
    q.addBindValue(kCardLease);
    q.addBindValue(int(card));
    q.exec(); // a session that is gone has let go already
}

QSet<qint64> Connection::CardsHeldElsewhere(const QList<qint64>& cards) {
    QSet<qint64> held;
    if (!m_open || m_backend != Backend::Server || cards.isEmpty()) return held;
    QStringList keys;
    for (qint64 c : cards)
        keys << QString::number(c);
    QSqlQuery q = serverQuery(
        QStringLiteral("SELECT objid FROM %1 AND objid::bigint = ANY (string_to_array(?, "
                       "',')::bigint[])")
            .arg(leasesElsewhere()),
        {kCardLease, keys.join(QLatin1Char(','))});
    while (q.next())
        held.insert(q.value(0).toLongLong());
    return held;
}

void Connection::Probe() {
    if (!m_open || m_backend != Backend::Server) return;
    serverQuery(QStringLiteral("SELECT 1"), {});
}

bool Connection::AnyCardHeldElsewhere() {
    if (!m_open || m_backend != Backend::Server) return false;
    QSqlQuery q = serverQuery(
        QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1)").arg(leasesElsewhere()), {kCardLease});
    return q.next() && q.value(0).toBool();
}

void Connection::Notify(const QString& what) {
    if (!m_open || m_backend != Backend::Server) return;
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT pg_notify(?, ?)"));
    q.addBindValue(QLatin1String(kChangesChannel));
    q.addBindValue(what);
    q.exec(); // the others read it again at their next look anyway
}

QString Connection::engineText(const QString& text) const {
    return m_backend == Backend::Server ? translateSql(text, {}, {}, SqlDialect::Server).text
                                        : text;
}

TranslatedSql Connection::translate(const QString& catalogText,
                                    const QStringList& parameterNames) const {
    return translateSql(catalogText, parameterNames, m_textColumns, dialect());
}

std::unique_ptr<RowCursor> Connection::select(const QString& text, const QVariantList& positional,
                                              const QVariantHash& named) {
    if (!m_open) throw KorvexError(tr("Operation is not allowed when the object is closed."));
    if (m_backend != Backend::Server) return fileCursor(nativeHandle(), text, positional, named);
    try {
        return serverCursor(database(), engineText(text), positional, named);
    } catch (const KorvexError&) {
        if (!reconnectIfLost()) throw;
    }
    return serverCursor(database(), engineText(text), positional, named);
}
