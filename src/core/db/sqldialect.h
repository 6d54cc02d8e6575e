#pragma once
// Lets the program's statements run on SQLite as they are written:
//  - `index` / `Index` columns are used unquoted (a keyword in SQLite): they get quoted;
//  - bare parameter names (`Id_Klient`, `N_Diag`) become bound parameters;
//  - `ORDER BY -date`, `= true`, `select *from` and constant columns run as they are
//    (dates are stored as numbers, so `-date` orders newest first);
//  - an ORDER BY term that is a text column sorts alphabetically: case ignored, in the order
//    of the locale's alphabet (the collation kTextCollation that Connection registers).
// String literals and quoted identifiers are never touched.
//
// On a PostgreSQL server the same statements run with three changes more: every name is
// lower case there (the schema creates them unquoted), so quoted names are lowered too;
// `true` / `false` become 1 / 0, as yes/no columns hold numbers on both engines; and the text
// sorts use the server's collation kServerTextCollation.
#include <QSet>
#include <QString>
#include <QStringList>

// Name of the collation text sorts use (registered on every connection when it opens).
inline constexpr char kTextCollation[] = "LOCALE_NOCASE";
// The server's: created with the schema (case ignored, the common Unicode alphabet).
inline constexpr char kServerTextCollation[] = "korvex_text";

enum class SqlDialect { File, Server };

struct TranslatedSql {
    QString text;           // SQLite text, parameters as :Name
    QStringList parameters; // parameter names found, in order of first use
};

// `parameterNames`: bare identifiers that are parameters of the statement (case-insensitive).
// `textColumns`: lower-case names of the text columns; an ORDER BY term that is one of them
// (alone, qualified by a table and/or followed by ASC/DESC) gets COLLATE kTextCollation.
TranslatedSql translateSql(const QString& sql, const QStringList& parameterNames = {},
                           const QSet<QString>& textColumns = {},
                           SqlDialect dialect = SqlDialect::File);

// The table that writes of a data set go to: the first table after FROM.
QString firstTableOf(const QString& sql);
