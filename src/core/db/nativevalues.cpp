/*
 * Carries single values across SQLite's C interface: columnValue picks the QVariant type from the
 * storage class of the value in the row, not from the column's declared type, and bind picks the
 * engine call from the QVariant's type. Neither steps the statement, so a row must be current
 * before columnValue is called.
 */
#include "db/nativevalues.h"

#include <QByteArray>
#include <QString>
#include <sqlite3.h>

namespace nativevalues {

// A value as the program keeps it: whole numbers as qlonglong, real numbers as double, texts
// as QString, a null as a null text (as Qt's own driver gives them).
QVariant columnValue(sqlite3_stmt* st, int i) {
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(st, i));
    case SQLITE_NULL:
        // A typed null: isNull() holds for it, so bind would write it back as NULL and not as an
        // empty text.
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)),
                                   sqlite3_column_bytes(st, i)));
    default: {
        // The text is fetched before its length, so that the byte count is that of the UTF-8 form.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(st, i)));
    }
    }
}

void bind(sqlite3_stmt* st, int index, const QVariant& v) {
    // Tested before the type, because a null QString would otherwise reach the default case and be
    // stored as an empty text.
    if (v.isNull()) {
        sqlite3_bind_null(st, index);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        sqlite3_bind_int64(st, index, v.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(st, index, v.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        // SQLITE_TRANSIENT makes the engine take its own copy; b is gone before the statement
        // runs.
        sqlite3_bind_blob(st, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    default: {
        const QByteArray b = v.toString().toUtf8();
        sqlite3_bind_text(st, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    }
}

} // namespace nativevalues
