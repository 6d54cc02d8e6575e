/*
 * Takes a statement from catalog text to a finished table of values in one call: translate,
 * prepare, bind, step, copy. The connection's schema, looked up by bare column name, decides each
 * column's kind and whether its values are range-checked. The engine's statement is finalized
 * before the call returns, so the result does not depend on it.
 */
#include "db/statementrows.h"
#include "base/korvexerror.h"
#include "db/nativevalues.h"
#include "db/sqldialect.h"

#include <QCoreApplication>
#include <memory>
#include <sqlite3.h>

// With duplicate names, as a join can give, the first column wins.
int StatementRows::column(const QString& name) const {
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

StatementRows ReadStatementRows(Connection& connection, const QString& catalogText,
                                const QVariantHash& parameters, const QVariant& outOfRange) {
    const TranslatedSql t =
        translateSql(catalogText, parameters.keys(), connection.textColumns());
    // Checked before anything is prepared; an unbound parameter would silently read as NULL in the
    // engine.
    for (const QString& p : t.parameters)
        if (!parameters.contains(p))
            throw KorvexError(
                QCoreApplication::translate("DataSet", "Parameter %1 has no default value.").arg(p));

    sqlite3* db = connection.nativeHandle();
    const QByteArray text = t.text.toUtf8();
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &raw, nullptr) != SQLITE_OK)
        throw KorvexError(QString::fromUtf8(sqlite3_errmsg(db)));
    // Finalizes the statement on the throwing paths too.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
    for (const QString& p : t.parameters) {
        // The engine knows a parameter by its name with the colon.
        const int index =
            sqlite3_bind_parameter_index(raw, (QLatin1Char(':') + p).toUtf8().constData());
        if (index > 0) nativevalues::bind(raw, index, parameters.value(p));
    }

    StatementRows out;
    const int n = sqlite3_column_count(raw);
    // The range rule of each column that belongs to a table (computed columns have none).
    QVector<const ColumnInfo*> schema(n, nullptr);
    QVector<const ColumnInfo*> ranges(n, nullptr);
    for (int i = 0; i < n; ++i) {
        QString name = QString::fromUtf8(sqlite3_column_name(raw, i));
        if (const int dot = int(name.lastIndexOf(QLatin1Char('.'))); dot >= 0)
            name = name.mid(dot + 1);
        out.names << name;
        schema[i] = connection.column(name);
        // AutoNumber and Memo columns keep a null entry here, so their values are read without a
        // range check.
        if (schema[i] && schema[i]->kind != FieldKind::AutoNumber &&
            schema[i]->kind != FieldKind::Memo)
            ranges[i] = schema[i];
    }
    // The first step comes before the kinds are settled, because a computed column may need the
    // first row's value types. The row loop below starts with this row and steps only afterwards,
    // so it is not lost.
    int rc = sqlite3_step(raw);
    // Kinds of computed columns come from the declared type or the first row's values, as the
    // schema has none for them.
    for (int i = 0; i < n; ++i) {
        FieldKind kind = schema[i] ? schema[i]->kind : FieldKind::Text;
        if (!schema[i]) {
            const char* declared = sqlite3_column_decltype(raw, i);
            const int first = rc == SQLITE_ROW ? sqlite3_column_type(raw, i) : SQLITE_NULL;
            if (declared && *declared) {
                int ignored = 0;
                const FieldKind k =
                    Connection::kindOfDeclaredType(QString::fromUtf8(declared), false, &ignored);
                // Other declared kinds leave the column as Text.
                if (k == FieldKind::Integer || k == FieldKind::Float) kind = k;
            } else if (first == SQLITE_INTEGER) {
                kind = FieldKind::Integer;
            } else if (first == SQLITE_FLOAT) {
                kind = FieldKind::Float;
            }
        }
        out.kinds << kind;
    }
    for (; rc == SQLITE_ROW; rc = sqlite3_step(raw)) {
        QVector<QVariant> r(n);
        for (int i = 0; i < n; ++i)
            r[i] = ranges[i] && !valueInRange(*ranges[i], raw, i)
                       ? outOfRange
                       : nativevalues::columnValue(raw, i);
        out.rows << std::move(r);
    }
    // The loop ends on whatever is not a row; only SQLITE_DONE means the rows are complete, so a
    // partial result is not returned.
    if (rc != SQLITE_DONE) throw KorvexError(QString::fromUtf8(sqlite3_errmsg(db)));
    return out;
}
