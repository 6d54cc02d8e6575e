#pragma once
// Values between the program and the SQLite engine, for the paths that talk to the engine
// directly (reading rows, prepared writes): the same types Qt's own driver uses.
#include <QVariant>

struct sqlite3_stmt;

namespace nativevalues {
// Whole numbers as qlonglong, real numbers as double, texts as QString, blobs as QByteArray,
// a null as a null text.
QVariant columnValue(sqlite3_stmt* st, int column);
// Binds a value to a parameter (1-based).
void bind(sqlite3_stmt* st, int index, const QVariant& value);
} // namespace nativevalues
