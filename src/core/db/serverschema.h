#pragma once
// The program's tables on a shared PostgreSQL server, made from the same data/schema.sql the
// template file is built from (embedded as the resource ":/db/schema.sql"), so that the one
// file stays the only description of the tables.
//
// Both backends hold the same values: dates stay days since 1899-12-30 (double precision),
// yes/no columns stay 0/1 numbers (smallint with the schema's CHECK), autonumber keys become
// identity columns. Names are created unquoted, so the server folds them to lower case; the
// program's statements name tables and columns case-insensitively either way.
//
// The translation knows only the forms data/schema.sql uses. Anything else there (another
// type, a table constraint, an index on some other expression) makes it throw KorvexError
// naming the statement, so that a change to the schema cannot go wrong on the server unseen.
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "db/connection.h"

// The CREATE TABLE and CREATE INDEX statements for PostgreSQL, in schema order, after the
// collation the text sorts use there.
QStringList ServerSchemaStatements();
// The same for the schema text `schemaSql` (how a changed data/schema.sql would translate).
QStringList ServerSchemaStatements(const QString& schemaSql);

// The program's tables in the order data/schema.sql creates them.
QStringList SchemaTables();

// The columns data/schema.sql declares, by lower-case table name, as Connection reads them
// from a file: the server's types do not tell a byte, a yes/no, a date or a 32-bit integer
// from one another, the declarations do.
QHash<QString, QList<ColumnInfo>> SchemaColumns();

// The columns of `table` on the server `db` (PostgreSQL), in their order there, with the kinds
// the declarations give them. A column the schema does not declare gets the kind its server
// type suggests. Throws KorvexError when the table is missing, or when a declared column has
// another type on the server than the schema makes (the server was set up from another
// version of the program).
QList<ColumnInfo> ServerTableColumns(const QSqlDatabase& db, const QString& table);
