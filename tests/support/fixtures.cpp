/*
 * Builds, reads back and damages SQLite files for tests, and redirects the settings folder of the
 * process. makeDatabase cuts the schema text into single statements and hands them to execSql;
 * queryValue takes its answer from queryRows. Calls pass results to one another through the file
 * on disk, since execSql, queryRows and damageTable each open a connection of their own under a
 * random name.
 */
#include "fixtures.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QUuid>
#include <stdexcept>

namespace fixtures {

QString sourcePath(const QString& relative) {
    return QDir(QStringLiteral(KORVEX_SOURCE_DIR)).filePath(relative);
}

void execSql(const QString& path, const QStringList& statements) {
    const QString name = QUuid::createUuid().toString();
    {
        // The inner block destroys the query and the database handle before removeDatabase runs;
        // Qt warns that the connection is still in use if a handle outlives it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) throw std::runtime_error(db.lastError().text().toStdString());
        QSqlQuery q(db);
        for (const QString& s : statements) {
            if (s.trimmed().isEmpty()) continue;
            // The SQLite driver runs one statement per exec, hence the list. No transaction is
            // opened here, so statements before a failing one normally stay in the file.
            if (!q.exec(s))
                throw std::runtime_error(
                    (s + QStringLiteral(": ") + q.lastError().text()).toStdString());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QString makeDatabase(const QString& path, const QStringList& extraSql) {
    QFile f(sourcePath(QStringLiteral("data/schema.sql")));
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("data/schema.sql not found");
    QString text = QString::fromUtf8(f.readAll());
    // Drop comment lines, then split at statement ends.
    QStringList lines;
    for (const QString& l : text.split(QLatin1Char('\n')))
        if (!l.trimmed().startsWith(QLatin1String("--"))) lines << l;
    // Only a semicolon at a line end separates statements: "A;\nB;\n" gives "A", "B" and an empty
    // piece, which execSql skips. A trigger body with such line ends would be cut apart.
    QStringList statements = lines.join(QLatin1Char('\n')).split(QStringLiteral(";\n"));
    statements << extraSql;
    QFile::remove(path);
    execSql(path, statements);
    return path;
}

QList<QVariantList> queryRows(const QString& path, const QString& sql) {
    QList<QVariantList> out;
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // Read-only mode also keeps SQLite from creating a missing file, so a wrong path fails at
        // open.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open())
            qFatal("cannot read back %s: %s", qPrintable(path), qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        if (!q.exec(sql))
            qFatal("bad read-back statement %s: %s", qPrintable(sql),
                   qPrintable(q.lastError().text()));
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
            out << row;
        }
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

QVariant queryValue(const QString& path, const QString& sql) {
    const QList<QVariantList> rows = queryRows(path, sql);
    return rows.isEmpty() || rows.first().isEmpty() ? QVariant() : rows.first().first();
}

void damageTable(const QString& path, const QString& table) {
    const QString name = QUuid::createUuid().toString();
    qint64 pageSize = 0;
    qint64 rootPage = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) throw std::runtime_error(db.lastError().text().toStdString());
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("PRAGMA page_size")) && q.next())
            pageSize = q.value(0).toLongLong();
        q.prepare(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"));
        q.addBindValue(table);
        if (q.exec() && q.next()) rootPage = q.value(0).toLongLong();
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    // Page 1 holds the file header and the schema table, so it must not be overwritten. A view has
    // root page 0, and an unknown name leaves the initial 0.
    if (pageSize <= 0 || rootPage <= 1)
        throw std::runtime_error("damageTable: no such table " + table.toStdString());
    // Pages count from 1: root page 5 with 4096-byte pages starts at offset 16384. ReadWrite keeps
    // the other pages, where WriteOnly alone would truncate the file.
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || !f.seek((rootPage - 1) * pageSize) ||
        f.write(QByteArray(int(pageSize), char(0xFF))) != pageSize)
        throw std::runtime_error("damageTable: cannot write " + path.toStdString());
}

QString isolateSettings(const QString& folder) {
    QDir().mkpath(folder);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
    return QDir(folder).filePath(QStringLiteral("Velmora-PK/korvex.ini"));
}

} // namespace fixtures
