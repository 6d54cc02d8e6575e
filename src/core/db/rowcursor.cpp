/*
 * Turns the current row's typed reads into the values the program keeps, and judges whether a
 * stored value fits its column. Both functions look at type(i) before they read anything, and a
 * null is settled without a read.
 */
#include "db/rowcursor.h"
#include "db/connection.h"

QVariant RowCursor::value(int i) const {
    switch (type(i)) {
    case Type::Integer:
        return QVariant(qlonglong(integer(i)));
    case Type::Float:
        return QVariant(real(i));
    case Type::Null:
        return QVariant(QMetaType::fromType<QString>());
    case Type::Text:
        break;
    }
    const QByteArrayView t = text(i);
    return QVariant(QString::fromUtf8(t.data(), t.size()));
}

bool RowCursor::inRange(const ColumnInfo& c, int i) const {
    const Type t = type(i);
    if (t == Type::Null) return true;
    switch (c.kind) {
    case FieldKind::Integer:
        if (t == Type::Integer) {
            const qint64 v = integer(i);
            return !c.bounded || (v >= c.minValue && v <= c.maxValue);
        }
        if (t == Type::Float) {
            // A real number in a whole-number column is judged by its size alone: with bounds 0 to
            // 255, 3.5 passes and 300.0 does not.
            const double v = real(i);
            return !c.bounded || (v >= double(c.minValue) && v <= double(c.maxValue));
        }
        return false;
    case FieldKind::Bool:
        if (t != Type::Integer && t != Type::Float) return false;
        return real(i) == 0 || real(i) == 1;
    case FieldKind::Float:
    case FieldKind::DateTime:
        return t == Type::Integer || t == Type::Float;
    case FieldKind::Text: {
        if (c.maxLength <= 0 || t != Type::Text) return true;
        const QByteArrayView bytes = text(i);
        // A UTF-8 text has at least one byte per character: short texts need no counting.
        if (bytes.size() <= c.maxLength) return true;
        // With a maxLength of 3, two Cyrillic letters take 4 bytes and so reach this count, which
        // gives 2 and passes.
        return QString::fromUtf8(bytes.data(), bytes.size()).size() <= c.maxLength;
    }
    default:
        return true;
    }
}
