// The connection's server side: a clinic's PostgreSQL database through Qt's QPSQL driver.
#include "base/korvexerror.h"
#include "db/connection.h"
#include "db/enginecursors.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
constexpr char kServerProvider[] = "PostgreSQL";
// How long opening waits for a server that does not answer.
constexpr int kConnectTimeoutS = 5;

QString engineMessage(const QSqlError& e) {
    const QString db = e.databaseText().trimmed();
    return db.isEmpty() ? e.text().trimmed() : db;
}

QString quotedValue(const QString& v) {
    return QLatin1Char('\'') + QString(v).replace(QLatin1Char('\''), QLatin1String("''")) +
           QLatin1Char('\'');
}
} // namespace

QString ServerAddress::display() const {
    QString out = user + QLatin1Char('@') + host;
    if (port != 5432) out += QLatin1Char(':') + QString::number(port);
    return out + QLatin1Char('/') + database;
}

QString Connection::BuildServerConnectionString(const ServerAddress& s) {
    return QStringLiteral("Provider=%1;Host=%2;Port=%3;Database=%4;User ID=%5")
        .arg(QLatin1String(kServerProvider), quotedValue(s.host), QString::number(s.port),
             quotedValue(s.database), quotedValue(s.user));
}

ServerAddress Connection::ServerOf(const QString& cs) {
    if (ValueOf(cs, QStringLiteral("Provider")).compare(QLatin1String(kServerProvider),
                                                          Qt::CaseInsensitive) != 0)
        return {};
    ServerAddress s;
    s.host = ValueOf(cs, QStringLiteral("Host"));
    bool ok = false;
    const int port = ValueOf(cs, QStringLiteral("Port")).toInt(&ok);
    if (ok && port > 0 && port < 65536) s.port = port;
    s.database = ValueOf(cs, QStringLiteral("Database"));
    s.user = ValueOf(cs, QStringLiteral("User ID"));
    return s;
}

QString Connection::displayName() const {
    return m_backend == Backend::Server ? m_server.display() : m_filePath;
}

void Connection::openServer(const ServerAddress& server) {
    QSqlDatabase db = databaseOfDriver(QStringLiteral("QPSQL"));
    if (!db.isValid())
        throw KorvexError(tr("The PostgreSQL driver of Qt is not installed (libqt6sql6-psql)."));
    db.setHostName(server.host);
    db.setPort(server.port);
    db.setDatabaseName(server.database);
    db.setUserName(server.user);
    db.setPassword(m_password);
    db.setConnectOptions(QStringLiteral("connect_timeout=%1;application_name=korvex")
                             .arg(kConnectTimeoutS));
    // Sums and averages come back as numbers, not as texts of arbitrary precision.
    db.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!db.open())
        throw KorvexError(tr("Cannot connect to the database server %1: %2")
                              .arg(server.display(), engineMessage(db.lastError())));
    QSqlQuery q(db);
    // A statement waiting for another workstation's lock gives up as a file's does.
    q.exec(QStringLiteral("SET lock_timeout = %1").arg(kBusyTimeoutMs));
    m_server = server;
    m_filePath.clear();
    m_backend = Backend::Server;
    m_open = true;
}

// The server's tables and columns: what is there, read from the catalog. The kinds follow the
// server's types; the program's own schema says which of its small whole numbers are yes/no
// and which doubles are dates.
QHash<QString, QList<ColumnInfo>> Connection::readServerTables(QStringList& order) const {
    QSqlQuery q(database());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral(
            "SELECT c.table_name, c.column_name, c.data_type, c.character_maximum_length, "
            "c.is_identity, c.column_default FROM information_schema.columns c "
            "JOIN information_schema.tables t ON t.table_schema = c.table_schema AND "
            "t.table_name = c.table_name WHERE c.table_schema = current_schema() AND "
            "t.table_type = 'BASE TABLE' ORDER BY c.table_name, c.ordinal_position")))
        throw KorvexError(engineMessage(q.lastError()));
    QHash<QString, QList<ColumnInfo>> tables;
    while (q.next()) {
        const QString table = q.value(0).toString();
        ColumnInfo c;
        c.name = q.value(1).toString();
        const QString type = q.value(2).toString();
        if (q.value(4).toString() == QLatin1String("YES")) {
            c.kind = FieldKind::AutoNumber;
            c.primaryKey = true;
        } else if (type == QLatin1String("integer") || type == QLatin1String("smallint") ||
                   type == QLatin1String("bigint")) {
            c.kind = FieldKind::Integer;
            c.bounded = type != QLatin1String("bigint");
            c.minValue = type == QLatin1String("integer") ? -2147483648LL : -32768;
            c.maxValue = type == QLatin1String("integer") ? 2147483647LL : 32767;
        } else if (type == QLatin1String("double precision") || type == QLatin1String("real") ||
                   type == QLatin1String("numeric")) {
            c.kind = FieldKind::Float;
        } else if (type == QLatin1String("character varying")) {
            c.kind = FieldKind::Text;
            c.maxLength = q.value(3).toInt();
        } else {
            c.kind = FieldKind::Memo;
        }
        if (!q.isNull(5) && c.kind != FieldKind::AutoNumber) {
            bool ok = false;
            const QString d = q.value(5).toString().section(QLatin1String("::"), 0, 0);
            const double v = d.toDouble(&ok);
            if (ok) c.defaultValue = c.kind == FieldKind::Float ? QVariant(v) : QVariant(qlonglong(v));
        }
        if (!tables.contains(table.toLower())) order << table;
        tables[table.toLower()] << c;
    }
    return tables;
}

QString Connection::engineText(const QString& text) const {
    return m_backend == Backend::Server ? translateSql(text, {}, {}, SqlDialect::Server).text
                                        : text;
}

TranslatedSql Connection::translate(const QString& catalogText,
                                    const QStringList& parameterNames) const {
    return translateSql(catalogText, parameterNames, m_textColumns, dialect());
}

std::unique_ptr<RowCursor> Connection::select(const QString& text, const QVariantList& positional,
                                              const QVariantHash& named) {
    if (!m_open) throw KorvexError(tr("Operation is not allowed when the object is closed."));
    if (m_backend == Backend::Server)
        return serverCursor(database(), engineText(text), positional, named);
    return fileCursor(nativeHandle(), text, positional, named);
}
