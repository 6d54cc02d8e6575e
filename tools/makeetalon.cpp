// Builds the template database "etalon.ett" from the text sources in data/:
//   makeetalon <schema.sql> <systems.csv> <points.csv> <output>
// The same sources give the same bytes: a fixed page size, one transaction, a final VACUUM,
// and nothing that depends on the time or the machine's state. The file is written under a
// temporary name beside the output and renamed into place when complete.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTextStream>
#include <QVariant>
#include <cstdio>
#include <stdexcept>

namespace {

// Unwinds to main(), which deletes the unfinished file and prints the message.
[[noreturn]] void fail(const QString& message) {
    throw std::runtime_error(message.toStdString());
}

// Opened without text mode, so carriage returns may remain; the callers trim them off.
QString readText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1: %2").arg(path, f.errorString()));
    return QString::fromUtf8(f.readAll());
}

// Statements of the schema file: comment lines dropped, split where a line ends with ';'.
QStringList schemaStatements(const QString& text) {
    // Only a ';' at the end of a line closes a statement. "A; B;" on one line stays a single
    // statement, and a ';' followed by a comment does not end one.
    QStringList statements;
    QString current;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1String("--"))) continue;
        // The line break is kept so that a trailing "--" comment does not swallow the next line of
        // the statement.
        current += line + QLatin1Char('\n');
        if (t.endsWith(QLatin1Char(';'))) {
            statements << current.trimmed();
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty())
        fail(QStringLiteral("schema: statement without ';' at the end"));
    return statements;
}

// Data lines of a ';'-separated file ('#' starts a comment line), each with `fields` fields.
QList<QStringList> records(const QString& path, int fields) {
    QList<QStringList> out;
    int lineNo = 0;
    for (const QString& line : readText(path).split(QLatin1Char('\n'))) {
        // Counted before blank and comment lines are skipped, so errors give the line number in
        // the file itself.
        ++lineNo;
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char('#'))) continue;
        // There is no quoting, so a field cannot contain ';'. Empty fields are kept: "5;" gives
        // "5" and an empty string.
        QStringList f = t.split(QLatin1Char(';'));
        if (f.size() != fields)
            fail(QStringLiteral("%1:%2: %3 fields, expected %4")
                     .arg(path)
                     .arg(lineNo)
                     .arg(f.size())
                     .arg(fields));
        for (QString& s : f)
            s = s.trimmed();
        out << f;
    }
    return out;
}

int toInt(const QString& text, const QString& what) {
    bool ok = false;
    const int v = text.toInt(&ok);
    // Empty text fails too, so a numeric field cannot be left blank.
    if (!ok) fail(QStringLiteral("%1: '%2' is not a whole number").arg(what, text));
    return v;
}

void exec(QSqlQuery& q, const QString& sql) {
    if (!q.exec(sql)) fail(sql + QStringLiteral(": ") + q.lastError().text());
}

void build(const QString& schema, const QString& systems, const QString& points,
           const QString& file) {
    // A named connection, which main() removes once this function's db and q are gone; Qt warns if
    // a connection is removed while still in use.
    QSqlDatabase db =
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("etalon"));
    db.setDatabaseName(file);
    if (!db.open()) fail(db.lastError().text());
    QSqlQuery q(db);
    // The page size has to be set before the first table is created, and the journal mode before
    // the transaction begins. A journal in memory leaves no second file beside the output.
    exec(q, QStringLiteral("PRAGMA page_size=4096"));
    exec(q, QStringLiteral("PRAGMA journal_mode=MEMORY"));
    exec(q, QStringLiteral("BEGIN"));
    for (const QString& s : schemaStatements(readText(schema)))
        exec(q, s);

    if (!q.prepare(QStringLiteral("INSERT INTO Table_Sys_Krv (Nomer_Sys, Name_Sys) VALUES (?, ?)")))
        fail(q.lastError().text());
    for (const QStringList& r : records(systems, 2)) {
        q.addBindValue(toInt(r[0], QStringLiteral("Nomer_Sys")));
        q.addBindValue(r[1]);
        if (!q.exec()) fail(QStringLiteral("system %1: %2").arg(r[0], q.lastError().text()));
    }

    // Fourteen columns but ten placeholders: nine values come before the four fixed 255s, and
    // Place follows them. The binding order below must match.
    if (!q.prepare(QStringLiteral(
            "INSERT INTO Table_Toch_Krv (Nomer_Toch, Name_Toch, Sys_Nomer, Sys_Nomer_Grup, X1, Y1, "
            "Location, Express, Mar1, Mar2, Mar3, Mar4, Mar5, Place) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 255, 255, 255, 255, ?)")))
        fail(q.lastError().text());
    // Indexed by field position, for the error messages of toInt(). nullptr marks the one field
    // among these nine that is bound as text.
    static const char* const names[] = {"Nomer_Toch",     nullptr,   "Sys_Nomer",
                                        "Sys_Nomer_Grup", "X1",      "Y1",
                                        "Location",       "Express", "Mar1"};
    for (const QStringList& r : records(points, 10)) {
        for (int i = 0; i < 9; ++i)
            q.addBindValue(names[i] ? QVariant(toInt(r[i], QLatin1String(names[i])))
                                    : QVariant(r[i]));
        q.addBindValue(r[9]);
        // The table's CHECK constraints refuse a name or place that is too long.
        if (!q.exec()) fail(QStringLiteral("point %1: %2").arg(r[0], q.lastError().text()));
    }
    // Releases the prepared insert, as VACUUM cannot run while another statement is active. It
    // cannot run inside a transaction either, hence the COMMIT first.
    q.finish();
    exec(q, QStringLiteral("COMMIT"));
    exec(q, QStringLiteral("VACUUM"));
    q.finish();
    db.close();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fprintf(stderr,
                     "usage: makeetalon <schema.sql> <systems.csv> <points.csv> <output>\n");
        return 2;
    }
    const QString output = args[4];
    const QString temporary = output + QStringLiteral(".part");
    // A leftover from an interrupted run would already hold tables, and the schema would then be
    // applied on top of them.
    QFile::remove(temporary);
    try {
        build(args[1], args[2], args[3], temporary);
    } catch (const std::exception& e) {
        // build() has been unwound by now, so no query or database object still holds the
        // connection, and the file is closed before it is deleted.
        QSqlDatabase::removeDatabase(QStringLiteral("etalon"));
        QFile::remove(temporary);
        std::fprintf(stderr, "makeetalon: %s\n", e.what());
        return 1;
    }
    QSqlDatabase::removeDatabase(QStringLiteral("etalon"));
    // QFile::rename does not overwrite an existing file, so the old output has to go first. This
    // is reached only after a complete build.
    QFile::remove(output);
    if (!QFile::rename(temporary, output)) {
        std::fprintf(stderr, "makeetalon: cannot write %s\n", qPrintable(output));
        return 1;
    }
    return 0;
}
