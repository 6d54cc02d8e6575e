/*
 * Translates a catalog statement, binds its parameters, runs it and copies its rows into memory.
 * The order matters: names and schema entries are gathered first, then the first row is fetched,
 * because the kind of a computed column may depend on its value, and only then are the rows
 * copied, beginning with the one already fetched.
 */
#include "db/statementrows.h"
#include "base/korvexerror.h"
#include "db/sqldialect.h"

#include <QCoreApplication>
#include <memory>

// When two columns share a name, as a join can give, the first one wins.
int StatementRows::column(const QString& name) const {
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

StatementRows ReadStatementRows(Connection& connection, const QString& catalogText,
                                const QVariantHash& parameters, const QVariant& outOfRange) {
    const TranslatedSql t = connection.translate(catalogText, parameters.keys());
    QVariantHash bound;
    // Only names the statement uses are checked and bound; an extra entry in `parameters` is
    // ignored.
    for (const QString& p : t.parameters) {
        if (!parameters.contains(p))
            throw KorvexError(
                QCoreApplication::translate("DataSet", "Parameter %1 has no default value.").arg(p));
        bound.insert(p, parameters.value(p));
    }
    const std::unique_ptr<RowCursor> row = connection.select(t.text, {}, bound);

    StatementRows out;
    const int n = row->columnCount();
    // The range rule of each column that belongs to a table (computed columns have none).
    QVector<const ColumnInfo*> schema(n, nullptr);
    QVector<const ColumnInfo*> ranges(n, nullptr);
    for (int i = 0; i < n; ++i) {
        QString name = row->columnName(i);
        if (const int dot = int(name.lastIndexOf(QLatin1Char('.'))); dot >= 0)
            name = name.mid(dot + 1);
        out.names << name;
        schema[i] = connection.column(name);
        // Autonumber and memo columns get no range, so their values are taken over without the
        // test.
        if (schema[i] && schema[i]->kind != FieldKind::AutoNumber &&
            schema[i]->kind != FieldKind::Memo)
            ranges[i] = schema[i];
    }
    bool more = row->next();
    // Kinds of computed columns come from the declared type or the first row's values, as the
    // schema has none for them.
    for (int i = 0; i < n; ++i) {
        // Text is the fallback: max(Number) over an empty table gives a null, so with no declared
        // type its kind is Text, while a whole number there makes it Integer.
        FieldKind kind = schema[i] ? schema[i]->kind : FieldKind::Text;
        if (!schema[i]) {
            const QString declared = row->declaredType(i);
            const RowCursor::Type first = more ? row->type(i) : RowCursor::Type::Null;
            if (!declared.isEmpty()) {
                int ignored = 0;
                const FieldKind k = Connection::kindOfDeclaredType(declared, false, &ignored);
                if (k == FieldKind::Integer || k == FieldKind::Float) kind = k;
            } else if (first == RowCursor::Type::Integer) {
                kind = FieldKind::Integer;
            } else if (first == RowCursor::Type::Float) {
                kind = FieldKind::Float;
            }
        }
        out.kinds << kind;
    }
    for (; more; more = row->next()) {
        QVector<QVariant> r(n);
        for (int i = 0; i < n; ++i)
            r[i] = ranges[i] && !row->inRange(*ranges[i], i) ? outOfRange : row->value(i);
        out.rows << std::move(r);
    }
    return out;
}
