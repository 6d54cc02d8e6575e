#pragma once
// Reading the rows of a statement of the catalog, whole, with the engine's own calls: Qt's
// driver would turn every text into UTF-16 inside the engine and wrap each value twice. The
// data sets and the small lists (a card's diagnoses, a diagnosis's points) read this way.
#include <QStringList>
#include <QVariant>
#include <QVariantHash>
#include <QVector>

#include "db/connection.h"

struct StatementRows {
    QStringList names;        // bare column names ("TI.Base_Left" gives "Base_Left")
    QVector<FieldKind> kinds; // the schema's kind, else the declared type's, else the first value's
    QVector<QVector<QVariant>> rows;
    // The column of a name, whatever its case; -1 when the statement has none.
    int column(const QString& name) const;
};

// Runs `catalogText` (the dialect applied; `parameters` are its bare parameter names with
// their values) on the open connection. A value the program cannot read for its column
// (valueInRange) is read as `outOfRange`. Throws KorvexError with the engine's message, or
// naming a parameter that has no value.
StatementRows ReadStatementRows(Connection& connection, const QString& catalogText,
                                const QVariantHash& parameters = {},
                                const QVariant& outOfRange = {});
