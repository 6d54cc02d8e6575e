// The backup made at closing, on a full-size card index (1,000 cards with 10 diagnoses each,
// 870,000 measurement rows; the counter gives the file's size): the online copy, its integrity
// check and the rename, as the program runs them. Each run also checks the copy's rows.
#include "db/databasebackup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// Builds a throwaway card database with plain SQLite calls, then times one backup of it per round.
// The fixture is filled once, before the timed loop, and its connection is closed before the first
// backup. An SQL error here aborts the whole process, so no round measures a half-filled file.
void exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", err ? err : "sqlite error");
        sqlite3_free(err);
        std::abort();
    }
}

QString fullDatabase(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("data.vlm"));
    QFile schema(QStringLiteral(KORVEX_SOURCE_DIR "/data/schema.sql"));
    schema.open(QIODevice::ReadOnly);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    // The temporary byte array lives until the call returns, so the pointer into it stays valid
    // while the script runs.
    exec(db, schema.readAll().constData());
    exec(db, "BEGIN");
    exec(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
             "INSERT INTO Card_Index (Number, Famili, Name, Otches, God, Adres, Tel, Prof, "
             "Date, Pol, Anam, Recom, Zakl) SELECT i, 'Surname' || i, 'Name' || (i % 97), "
             "'Patronymic', 1940 + i % 60, 'Street ' || i, '555-' || i, 'Occupation', "
             "45000 + i, i % 2, printf('%.300c', 'a'), printf('%.200c', 'r'), "
             "printf('%.200c', 'z') FROM n");
    // The cross join gives each card measurements 1 to 10, 30 days apart: for "index" 1 and k = 2
    // the date is 45061 and Utest 3.2.
    exec(db, "WITH RECURSIVE d(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM d WHERE k < 10) "
             "INSERT INTO Table_Date_Krv (Nomer_Izm, Ind_Kl, Data_Izmer, Save_Flag, Utest) "
             "SELECT k, \"index\", 45000 + \"index\" + k * 30, 1, 3.0 + k / 10.0 "
             "FROM Card_Index, d ORDER BY \"index\", k");
    // Each of the 10,000 measurements gets 87 points, which makes the 870,000 rows; the remainders
    // keep both bases within 0 to 15.
    exec(db, "WITH RECURSIVE p(t) AS (SELECT 1 UNION ALL SELECT t + 1 FROM p WHERE t < 87) "
             "INSERT INTO Tabl_Izmer_Krv (Ind_kl, Ind_izmer, Base_Left, Base_Right, Ind_Toch, "
             "Flag_Izmer) SELECT Ind_Kl, Nomer_Izm, (t + Nomer_Izm) % 16, (t * 3) % 16, t, 1 "
             "FROM Table_Date_Krv, p ORDER BY Ind_Kl, Nomer_Izm, t");
    exec(db, "COMMIT");
    sqlite3_close(db);
    return path;
}

void BM_BackupAtClose(benchmark::State& state) {
    QTemporaryDir dir;
    const QString db = fullDatabase(dir);
    QDateTime when(QDate(2026, 12, 16), QTime(23, 15, 0));
    for (auto _ : state) {
        const QString copy = backup::MakeBackup(db, when);
        // Listing and deleting the copy stay out of the measured time.
        state.PauseTiming();
        const QList<BackupCopy> listed = backup::ListBackups(db);
        if (listed.isEmpty() || listed.first().path != copy || listed.first().cards != 1000) {
            state.SkipWithError("the copy does not hold the cards");
            break;
        }
        // With the folder gone, the next round's list can hold only its own copy.
        QDir(backup::Folder(db)).removeRecursively();
        when = when.addDays(1);
        state.ResumeTiming();
    }
    state.counters["MB"] = double(QFileInfo(db).size()) / 1e6;
}
// Five fixed rounds, dated 16 to 20 December 2026.
BENCHMARK(BM_BackupAtClose)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
