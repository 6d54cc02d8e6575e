#pragma once
// Lets the program's statements run on SQLite as they are written:
//  - `index` / `Index` columns are used unquoted (a keyword in SQLite): they get quoted;
//  - bare parameter names (`Id_Klient`, `N_Diag`) become bound parameters;
//  - `ORDER BY -date`, `= true`, `select *from` and constant columns run as they are
//    (dates are stored as numbers, so `-date` orders newest first).
// String literals and quoted identifiers are never touched.
#include <QString>
#include <QStringList>

struct TranslatedSql {
    QString text;           // SQLite text, parameters as :Name
    QStringList parameters; // parameter names found, in order of first use
};

// `parameterNames`: bare identifiers that are parameters of the statement (case-insensitive).
TranslatedSql translateSql(const QString& sql, const QStringList& parameterNames = {});

// The table that writes of a data set go to: the first table after FROM.
QString firstTableOf(const QString& sql);
