#include "db/enginecursors.h"
#include "base/korvexerror.h"
#include "db/connection.h"
#include "db/nativevalues.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVector>
#include <sqlite3.h>

namespace {

class FileCursor final : public RowCursor {
public:
    FileCursor(sqlite3* db, sqlite3_stmt* st) : m_db(db), m_st(st) {}
    ~FileCursor() override { sqlite3_finalize(m_st); } // the read lock goes with it
    int columnCount() const override { return sqlite3_column_count(m_st); }
    QString columnName(int i) const override {
        return QString::fromUtf8(sqlite3_column_name(m_st, i));
    }
    QString declaredType(int i) const override {
        return QString::fromUtf8(sqlite3_column_decltype(m_st, i));
    }
    bool next() override {
        const int rc = sqlite3_step(m_st);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw KorvexError(QString::fromUtf8(sqlite3_errmsg(m_db)));
    }
    Type type(int i) const override {
        switch (sqlite3_column_type(m_st, i)) {
        case SQLITE_NULL:
            return Type::Null;
        case SQLITE_INTEGER:
            return Type::Integer;
        case SQLITE_FLOAT:
            return Type::Float;
        default:
            return Type::Text;
        }
    }
    qint64 integer(int i) const override { return sqlite3_column_int64(m_st, i); }
    double real(int i) const override { return sqlite3_column_double(m_st, i); }
    QByteArrayView text(int i) const override {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(m_st, i));
        return QByteArrayView(t, sqlite3_column_bytes(m_st, i));
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_st;
};

// The server's rows come through Qt's driver; a row's values are taken once per step.
class ServerCursor final : public RowCursor {
public:
    explicit ServerCursor(QSqlQuery&& q) : m_q(std::move(q)) {
        const QSqlRecord r = m_q.record();
        for (int i = 0; i < r.count(); ++i)
            m_names << r.fieldName(i);
        m_values.resize(r.count());
        m_texts.resize(r.count());
    }
    int columnCount() const override { return int(m_names.size()); }
    QString columnName(int i) const override { return m_names.value(i); }
    QString declaredType(int) const override { return {}; }
    bool next() override {
        if (!m_q.next()) {
            if (m_q.lastError().isValid()) throw KorvexError(EngineMessage(m_q.lastError()));
            return false;
        }
        for (int i = 0; i < m_values.size(); ++i) {
            m_values[i] = m_q.value(i);
            m_texts[i].clear();
        }
        return true;
    }
    Type type(int i) const override {
        const QVariant& v = m_values[i];
        if (v.isNull()) return Type::Null;
        switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return Type::Integer;
        case QMetaType::Double:
        case QMetaType::Float:
            return Type::Float;
        default:
            return Type::Text;
        }
    }
    qint64 integer(int i) const override { return m_values[i].toLongLong(); }
    double real(int i) const override { return m_values[i].toDouble(); }
    QByteArrayView text(int i) const override {
        if (m_texts[i].isNull()) m_texts[i] = m_values[i].toString().toUtf8();
        return m_texts[i];
    }

private:
    QSqlQuery m_q;
    QStringList m_names;
    QVector<QVariant> m_values;
    mutable QVector<QByteArray> m_texts;
};

} // namespace

std::unique_ptr<RowCursor> fileCursor(sqlite3* db, const QString& text,
                                      const QVariantList& positional, const QVariantHash& named) {
    const QByteArray utf8 = text.toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &st, nullptr) != SQLITE_OK)
        throw KorvexError(QString::fromUtf8(sqlite3_errmsg(db)));
    auto cursor = std::make_unique<FileCursor>(db, st);
    for (int i = 0; i < positional.size(); ++i)
        nativevalues::bind(st, i + 1, positional[i]);
    for (auto it = named.cbegin(); it != named.cend(); ++it) {
        const int index =
            sqlite3_bind_parameter_index(st, (QLatin1Char(':') + it.key()).toUtf8().constData());
        if (index > 0) nativevalues::bind(st, index, it.value());
    }
    return cursor;
}

std::unique_ptr<RowCursor> serverCursor(const QSqlDatabase& db, const QString& text,
                                        const QVariantList& positional, const QVariantHash& named) {
    QSqlQuery q(db);
    // The whole result at once: Qt's driver reads a forward-only result row by row from the
    // server and drops the rest of it when the next statement runs on the connection (the
    // current card is read while the card list is still being read).
    q.setForwardOnly(false);
    if (!q.prepare(text)) throw KorvexError(EngineMessage(q.lastError()));
    for (const QVariant& v : positional)
        q.addBindValue(v);
    for (auto it = named.cbegin(); it != named.cend(); ++it)
        if (text.contains(QLatin1Char(':') + it.key())) q.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!q.exec()) throw KorvexError(EngineMessage(q.lastError()));
    return std::make_unique<ServerCursor>(std::move(q));
}
