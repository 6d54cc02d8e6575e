/*
 * Makes, fills, queries and drops throw-away PostgreSQL databases, and lets the same test work on
 * an SQLite file instead. A TestDatabase settles its engine once, in its constructor: from then on
 * a null m_server means the file, and the other methods branch on that. A ServerDb uses its
 * database name as the name of its main Qt connection too, and lists the connections it opens so
 * that its destructor can close them before the drop. Failed set-up or SQL throws
 * std::runtime_error, while a failed drop only warns.
 */
#include "serverdb.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <stdexcept>

#include "db/connection.h"
#include "db/databasetransfer.h"
#include "db/serverschema.h"
#include "fixtures.h"

namespace {

QSqlDatabase openOn(const QString& database, const QString& connectionName) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(ServerDb::host());
    db.setUserName(QStringLiteral("postgres"));
    db.setDatabaseName(database);
    if (!db.open())
        throw std::runtime_error(QStringLiteral("cannot connect to %1 on %2: %3")
                                     .arg(database, ServerDb::host(), db.lastError().text())
                                     .toStdString());
    return db;
}

// Runs `sql` on the cluster's maintenance database, on a connection of its own.
void administer(const QString& sql) {
    // A fresh name, because addDatabase() replaces a connection already registered under the same
    // one.
    const QString name = QUuid::createUuid().toString();
    {
        // The inner block destroys the query and the handle before removeDatabase(), which needs
        // the connection to be out of use.
        QSqlDatabase db = openOn(QStringLiteral("postgres"), name);
        QSqlQuery q(db);
        if (!q.exec(sql))
            throw std::runtime_error(
                (sql + QStringLiteral(": ") + q.lastError().text()).toStdString());
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

QString ServerDb::host() {
    return qEnvironmentVariable("KORVEX_TEST_PGHOST");
}

ServerDb::ServerDb(bool withTables) {
    // Shared by all ServerDb objects of the process. The third one in process 4711 is named
    // korvex_4711_2_ plus eight hex digits; lower-case letters, digits and underscores need no
    // quoting in the SQL below.
    static QAtomicInteger<int> made;
    m_name = QStringLiteral("korvex_%1_%2_%3")
                 .arg(QCoreApplication::applicationPid())
                 .arg(made.fetchAndAddRelaxed(1))
                 .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    administer(QStringLiteral("CREATE DATABASE ") + m_name);
    QSqlDatabase db = openOn(m_name, m_name);
    m_connections << m_name;
    QSqlQuery q(db);
    for (const QString& statement : withTables ? ServerSchemaStatements() : QStringList())
        if (!q.exec(statement))
            throw std::runtime_error(
                (statement + QStringLiteral(": ") + q.lastError().text()).toStdString());
}

ServerDb::~ServerDb() {
    for (const QString& connection : std::as_const(m_connections)) {
        // `false` keeps Qt from reopening a closed connection just to close it.
        QSqlDatabase::database(connection, false).close();
        QSqlDatabase::removeDatabase(connection);
    }
    try {
        // PostgreSQL refuses to drop a database that still has sessions; FORCE ends those of other
        // programs first. An exception leaving a destructor would end the test program, hence the
        // catch.
        administer(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    } catch (const std::exception& e) {
        qWarning("%s", e.what()); // a leftover database dies with the cluster
    }
}

QSqlDatabase ServerDb::database() const {
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    // A test may stop and start the server under its program: this connection died with it.
    if (!QSqlQuery(db).exec(QStringLiteral("SELECT 1"))) {
        db.close();
        db.open();
    }
    return db;
}

QSqlDatabase ServerDb::openAnother(const QString& connectionName) {
    // Listed before opening, so the destructor also unregisters a connection that failed to open.
    // The name must differ from those in use.
    m_connections << connectionName;
    return openOn(m_name, connectionName);
}

bool OnServerBackend() {
    return qEnvironmentVariable("KORVEX_TEST_BACKEND") == QLatin1String("server");
}

TestDatabase::TestDatabase(const QString& file) : m_file(file) {
    if (!OnServerBackend()) return;
    if (ServerDb::host().isEmpty())
        throw std::runtime_error("KORVEX_TEST_BACKEND=server without KORVEX_TEST_PGHOST");
    // The tables are made here, before CopyDatabase() brings the file's rows.
    m_server = std::make_unique<ServerDb>();
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase source = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        source.setDatabaseName(file);
        if (!source.open()) throw std::runtime_error("cannot open " + file.toStdString());
        CopyDatabase(source, m_server->database());
        source.close();
    }
    QSqlDatabase::removeDatabase(name);
}

TestDatabase::~TestDatabase() = default;

QString TestDatabase::connectionString() const {
    if (!m_server) return Connection::BuildConnectionString(m_file);
    return Connection::BuildServerConnectionString(m_server->address());
}

ServerAddress ServerDb::address() const {
    ServerAddress a;
    a.host = host();
    a.database = m_name;
    a.user = QStringLiteral("postgres");
    return a;
}

void TestDatabase::exec(const QStringList& statements, const QStringList& onServer) const {
    if (!m_server) {
        fixtures::execSql(m_file, statements);
        return;
    }
    QSqlQuery q(m_server->database());
    // `onServer` replaces `statements` as a whole, and an empty list falls back to them. No
    // transaction is opened: statements before a failing one stay in effect.
    for (const QString& sql : onServer.isEmpty() ? statements : onServer)
        if (!q.exec(sql))
            throw std::runtime_error(
                (sql + QStringLiteral(": ") + q.lastError().text()).toStdString());
}

QList<QVariantList> TestDatabase::rows(const QString& sql) const {
    if (!m_server) return fixtures::queryRows(m_file, sql);
    QList<QVariantList> out;
    QSqlQuery q(m_server->database());
    if (!q.exec(sql))
        throw std::runtime_error((sql + QStringLiteral(": ") + q.lastError().text()).toStdString());
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
        out << row;
    }
    return out;
}

QVariant TestDatabase::value(const QString& sql) const {
    const QList<QVariantList> r = rows(sql);
    // No row gives an invalid QVariant, but failed SQL throws in rows().
    return r.isEmpty() || r[0].isEmpty() ? QVariant() : r[0][0];
}
