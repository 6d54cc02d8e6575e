#pragma once
// The rows of one statement, read one after the other, whichever engine holds the database.
// The file's engine is read with its own calls (Qt's driver would turn every text into UTF-16
// and wrap each value twice); the server is read through Qt's driver. Readers that keep rows
// (the card list, the statistics, the small lists) work on this and never on an engine.
#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <memory>

struct ColumnInfo;

class RowCursor {
public:
    enum class Type { Null, Integer, Float, Text };
    virtual ~RowCursor() = default;

    virtual int columnCount() const = 0;
    // The column's bare name as the engine gives it; its declared type where the engine
    // knows one (empty for computed columns and on the server).
    virtual QString columnName(int i) const = 0;
    virtual QString declaredType(int i) const = 0;
    // Steps to the next row: false after the last; throws KorvexError with the engine's message.
    virtual bool next() = 0;

    // The value of column i of the current row.
    virtual Type type(int i) const = 0;
    virtual qint64 integer(int i) const = 0;
    virtual double real(int i) const = 0;
    // UTF-8, valid until the next step.
    virtual QByteArrayView text(int i) const = 0;

    // As the program keeps values: whole numbers as qlonglong, real numbers as double, texts
    // as QString, an empty field as a null text.
    QVariant value(int i) const;
    // Whether the value is one the program can read for this column: a number in the column's
    // width for integers (0 or 1 for yes/no), a number for floating-point and dates, a text of
    // at most its length for text(n). Files written by other tools or by older versions can
    // hold anything the engine stores (a byte of 300, a text in a number column); such a value
    // is out of range: shown blank and never written back.
    bool inRange(const ColumnInfo& column, int i) const;
    // A stored whole number; an empty field reads as 0, as the product's fields do.
    int wholeNumber(int i) const { return type(i) == Type::Null ? 0 : int(integer(i)); }
};
