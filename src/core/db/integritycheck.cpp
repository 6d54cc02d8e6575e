#include "db/integritycheck.h"

#include <QCoreApplication>

#include <QFileInfo>
#include <sqlite3.h>

namespace pagecheck {

namespace {
int stopRequested(void* flag) {
    return static_cast<const std::atomic_bool*>(flag)->load(std::memory_order_relaxed) ? 1 : 0;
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

Result CheckPages(const QString& path, const std::atomic_bool* stop) {
    Result r;
    r.file = QFileInfo(path).absoluteFilePath();
    sqlite3* db = nullptr;
    const QByteArray name = r.file.toUtf8();
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        r.error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close(db);
        return r;
    }
    // The program's writer holds the lock only for the moment of a commit.
    sqlite3_busy_timeout(db, 10000);
    if (stop) sqlite3_progress_handler(db, 1000, stopRequested, const_cast<std::atomic_bool*>(stop));
    // Pages only: a value that breaks a column's constraint is no damage (the start lists
    // such values by row), and its lines could hide real damage behind them.
    sqlite3_exec(db, "PRAGMA ignore_check_constraints=1", nullptr, nullptr, nullptr);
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
    sqlite3_close(db);
    return r;
}

} // namespace pagecheck
