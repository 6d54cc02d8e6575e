// The backup made at closing, on a full-size card index (1,000 cards with 10 diagnoses each,
// 870,000 measurement rows; the counter gives the file's size): the online copy, its integrity
// check and the rename, as the program runs them. Each run also checks the copy's rows.
#include "db/databasebackup.h"
#include "fulldatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void BM_BackupAtClose(benchmark::State& state) {
    QTemporaryDir dir;
    const QString db = fulldatabase::make(dir.filePath(QStringLiteral("data.vlm")), 1000);
    QDateTime when(QDate(2026, 12, 16), QTime(23, 15, 0));
    for (auto _ : state) {
        const QString copy = backup::MakeBackup(db, when);
        state.PauseTiming();
        const QList<BackupCopy> listed = backup::ListBackups(db);
        if (listed.isEmpty() || listed.first().path != copy || listed.first().cards != 1000) {
            state.SkipWithError("the copy does not hold the cards");
            break;
        }
        QDir(backup::Folder(db)).removeRecursively();
        when = when.addDays(1);
        state.ResumeTiming();
    }
    state.counters["MB"] = double(QFileInfo(db).size()) / 1e6;
}
BENCHMARK(BM_BackupAtClose)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
