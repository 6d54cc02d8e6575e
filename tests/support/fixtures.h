#pragma once
// Small fixtures for tests: temporary folders with their own settings, databases made from
// the schema, and a recording prompt service.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

namespace fixtures {

// Path of a file in the source tree.
QString sourcePath(const QString& relative);

// Creates a database file from data/schema.sql, then runs `extraSql` (statements separated
// by ';' at line ends). Returns the path.
QString makeDatabase(const QString& path, const QStringList& extraSql = {});

// Runs several statements on an existing file with the sqlite engine (no program layer).
void execSql(const QString& path, const QStringList& statements);

// Every row of `sql` read straight from the file on a read-only connection of its own (what
// the file holds, whatever the program's connections cache). A file that does not open or a
// statement that fails ends the test program: a read-back must never pass for lack of rows.
QList<QVariantList> queryRows(const QString& path, const QString& sql);
// The first value of the first row of `sql`; a null value when there is none.
QVariant queryValue(const QString& path, const QString& sql);

// Damages a database the way a failing disk does: the first page of `table` (its b-tree
// root; an index name works too) is overwritten with 0xFF bytes. The header and the schema stay
// readable, so the file still opens; reading that table fails with "database disk image is
// malformed".
void damageTable(const QString& path, const QString& table);

// Points the settings store of this process at a fresh folder (XDG_CONFIG_HOME) and returns
// the INI file the store will use. Call before the first SettingsStore is made.
QString isolateSettings(const QString& folder);

} // namespace fixtures
