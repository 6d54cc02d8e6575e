#include "db/integritycheck.h"
#include "base/korvexerror.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <sqlite3.h>

namespace pagecheck {

namespace {
QAtomicInt g_checkCounter;

int stopRequested(void* flag) {
    return static_cast<const std::atomic_bool*>(flag)->load(std::memory_order_relaxed) ? 1 : 0;
}

bool stopSet(const std::atomic_bool* stop) {
    return stop && stop->load(std::memory_order_relaxed);
}

void checkPages(sqlite3* db, Result& r) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(20)", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const QString text = QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                sqlite3_column_bytes(st, 0));
            // The engine heads its findings with the name of the schema it checked.
            for (const QString& line : text.split(QLatin1Char('\n')))
                if (line != QLatin1String("ok") && line != QLatin1String("*** in database main ***"))
                    r.damages << line;
        }
    }
    if (rc == SQLITE_INTERRUPT) {
        r.stopped = true;
        r.damages.clear();
    } else if (rc != SQLITE_DONE) {
        r.error = QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_finalize(st);
}
} // namespace

QString Result::describe() const {
    if (!damages.isEmpty())
        return QCoreApplication::translate("Database",
                                           "The database file '%1' is damaged: database disk image is "
                              "malformed.\n%2")
            .arg(file, damages.join(QLatin1Char('\n')));
    if (!error.isEmpty())
        return QCoreApplication::translate("Database", "The database file '%1' cannot be used: %2")
            .arg(file, error);
    return {};
}

Result CheckPages(const QString& path, const std::atomic_bool* stop, Depth depth) {
    Result r;
    r.file = QFileInfo(path).absoluteFilePath();
    // A connection made on the calling thread and used only there; the values are read
    // through the same one as the pages.
    const QString name =
        QStringLiteral("korvex-pagecheck-%1").arg(g_checkCounter.fetchAndAddRelaxed(1));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(r.file);
        // The program's writer holds the lock only for the moment of a commit.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=10000"));
        sqlite3* handle = nullptr;
        if (db.open()) handle = *static_cast<sqlite3* const*>(db.driver()->handle().constData());
        if (!handle) {
            r.error = db.lastError().databaseText().trimmed();
            if (r.error.isEmpty()) r.error = db.lastError().text().trimmed();
        } else {
            if (stop)
                sqlite3_progress_handler(handle, 1000, stopRequested,
                                         const_cast<std::atomic_bool*>(stop));
            // Pages only: a value that breaks a column's constraint is no damage (it is
            // listed by row below), and its lines could hide real damage behind them.
            sqlite3_exec(handle, "PRAGMA ignore_check_constraints=1", nullptr, nullptr, nullptr);
            checkPages(handle, r);
            if (depth == Depth::PagesAndValues && r.sound()) {
                try {
                    r.outOfRange = FindValuesOutOfRange(db);
                    r.valuesChecked = true;
                } catch (const KorvexError& e) {
                    r.error = e.message();
                }
                // A statement interrupted on request reads as an end of rows.
                if (stopSet(stop)) {
                    r.stopped = true;
                    r.valuesChecked = false;
                    r.outOfRange = {};
                    r.error.clear();
                }
            }
            sqlite3_progress_handler(handle, 0, nullptr, nullptr);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return r;
}

} // namespace pagecheck
