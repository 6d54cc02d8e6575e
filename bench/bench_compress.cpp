// Compress database on a full-size card index (1,000 cards with 10 diagnoses each, 870,000
// measurement rows) against the sqlite3 command-line shell doing VACUUM INTO on the same file
// in the same run. The reported time is the program's compress; the counters give the shell's
// time and the ratio of the two (target: at most 1.3). Every run also checks that the
// compressed file has the same rows and is not larger.
#include "db/filecompress.h"
#include "fulldatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// Opens the file read-only, so a check can neither create nor change it. The table name is joined
// into the text because SQL parameters cannot stand for identifiers. If the query yields no row
// the result is -1, which no real count can equal.
long long count(const QString& path, const char* table) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    const std::string sql = std::string("SELECT count(*) FROM ") + table;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    long long n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

bool copyFresh(const QString& from, const QString& to) {
    // QFile::copy refuses to overwrite an existing file, so the copy left by the previous pass has
    // to go first. On the first pass there is nothing to remove, and that result is ignored.
    QFile::remove(to);
    return QFile::copy(from, to);
}

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

void BM_CompressVsSqlite3VacuumInto(benchmark::State& state) {
    QTemporaryDir dir;
    const QString master = fulldatabase::make(dir.filePath(QStringLiteral("full.vlm")), 1000);
    const char* tables[] = {"Card_Index", "Table_Date_Krv", "Tabl_Izmer_Krv"};
    long long before[3];
    for (int i = 0; i < 3; ++i)
        before[i] = count(master, tables[i]);
    if (before[1] != 10000 || before[2] != 870000) {
        state.SkipWithError("the full-size database was not built as planned");
        return;
    }
    const QString work = dir.filePath(QStringLiteral("work.vlm"));
    const QString cliOut = dir.filePath(QStringLiteral("cli.vlm"));
    double oursTotal = 0, cliTotal = 0;
    for (auto _ : state) {
        if (!copyFresh(master, work)) {
            state.SkipWithError("copy failed");
            return;
        }
        // Both sides start with nothing waiting to be written, so neither pays for the
        // other's (or the copy's) pending writes.
        ::sync();
        const auto t0 = std::chrono::steady_clock::now();
        CompressInPlace(work);
        const auto t1 = std::chrono::steady_clock::now();

        if (!copyFresh(master, work + QStringLiteral(".cli"))) {
            state.SkipWithError("copy failed");
            return;
        }
        QFile::remove(cliOut);
        ::sync();
        QProcess cli;
        const auto t2 = std::chrono::steady_clock::now();
        cli.start(QStringLiteral("sqlite3"),
                  {work + QStringLiteral(".cli"), QStringLiteral("VACUUM INTO '%1'").arg(cliOut)});
        cli.waitForFinished(-1);
        const auto t3 = std::chrono::steady_clock::now();
        if (cli.exitCode() != 0 || !QFileInfo::exists(cliOut)) {
            state.SkipWithError("sqlite3 VACUUM INTO failed (is the sqlite3 shell installed?)");
            return;
        }
        state.SetIterationTime(seconds(t0, t1));
        oursTotal += seconds(t0, t1);
        cliTotal += seconds(t2, t3);

        for (int i = 0; i < 3; ++i)
            if (count(work, tables[i]) != before[i]) state.SkipWithError("rows lost or gained");
        if (QFileInfo(work).size() > QFileInfo(master).size())
            state.SkipWithError("the compressed file is larger");
    }
    const double n = double(state.iterations());
    state.counters["measurement_rows"] = double(before[2]);
    state.counters["size_before_MB"] = QFileInfo(master).size() / 1e6;
    state.counters["size_after_MB"] = QFileInfo(work).size() / 1e6;
    state.counters["sqlite3_vacuum_into_s"] = cliTotal / n;
    state.counters["ratio"] = cliTotal > 0 ? oursTotal / cliTotal : 0;
}

} // namespace

BENCHMARK(BM_CompressVsSqlite3VacuumInto)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

BENCHMARK_MAIN();
