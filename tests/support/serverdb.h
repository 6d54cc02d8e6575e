#pragma once
// A fresh database with the program's tables on the tests' throw-away PostgreSQL cluster.
//
// CTest starts the cluster before the tests that need it (scripts/private-postgres.sh) and
// names its socket folder in KORVEX_TEST_PGHOST. Each ServerDb creates a database of its own
// with a unique name (user postgres, trusted on the socket), opens a QPSQL connection to it,
// and drops it again when it goes.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QtTest/qtestcase.h>
#include <memory>

#include "db/connection.h"

// Skips the test when no cluster was started for it; under CTest there always is one.
#define SKIP_WITHOUT_SERVER()                                                                      \
    do {                                                                                           \
        if (ServerDb::host().isEmpty())                                                            \
            QSKIP("KORVEX_TEST_PGHOST is not set: no PostgreSQL cluster to test on (ctest "        \
                  "starts one)");                                                                  \
    } while (false)

class ServerDb;

// The engine a test runs on: the file's, or the server's when ctest runs it as <name>_server
// (KORVEX_TEST_BACKEND=server).
bool OnServerBackend();

// The database a test works on, made from the file `file`: on the file's engine the file
// itself; on the server a fresh database holding the file's rows (dropped with this).
class TestDatabase {
public:
    explicit TestDatabase(const QString& file);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;
    // What Connection::setConnectionString takes.
    QString connectionString() const;
    // Runs statements on the database, from outside the program (as fixtures::execSql on a
    // file); `onServer` instead of `statements` when the test runs on the server.
    void exec(const QStringList& statements, const QStringList& onServer = {}) const;
    // The rows of a query (as fixtures::queryRows on a file).
    QList<QVariantList> rows(const QString& sql) const;
    QVariant value(const QString& sql) const;
    ServerDb* server() const { return m_server.get(); }

private:
    QString m_file;
    std::unique_ptr<ServerDb> m_server;
};

class ServerDb {
public:
    // Throws std::runtime_error when the database cannot be made. `withTables`: the
    // program's tables are made in it (otherwise it is empty, as a clinic's new database).
    explicit ServerDb(bool withTables = true);
    ~ServerDb();
    ServerDb(const ServerDb&) = delete;
    ServerDb& operator=(const ServerDb&) = delete;

    // The socket folder of the cluster; empty when none was started.
    static QString host();

    QString name() const { return m_name; }
    // Where the program finds it (user postgres, trusted on the socket).
    ServerAddress address() const;
    QSqlDatabase database() const;
    // Another connection to the same database (what a second program on the server sees).
    QSqlDatabase openAnother(const QString& connectionName);

private:
    QString m_name;
    QStringList m_connections;
};
