// Storing one diagnosis's 87 measurement rows: through DataSet (as the program does) against
// plain SQLite prepared inserts, both inside one transaction on the same kind of file.
#include "db/connection.h"
#include "db/dataset.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>

namespace {

QString schemaFile() {
    // KORVEX_SOURCE_DIR must expand to a string literal, because it is joined to the rest of the
    // path at compile time.
    return QStringLiteral(KORVEX_SOURCE_DIR "/data/schema.sql");
}

// A fresh database file made from the schema with the sqlite3 library directly.
QString makeDb(const QTemporaryDir& dir, const char* name) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    // Starting without the file lets sqlite3_open create an empty one, so the schema never meets
    // existing tables.
    QFile::remove(path);
    QFile f(schemaFile());
    f.open(QIODevice::ReadOnly);
    const QByteArray sql = f.readAll();
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return path;
}

void BM_DataSetInsert87(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = makeDb(dir, "ds.vlm");
    Connection conn;
    conn.setConnectionString(Connection::BuildConnectionString(path));
    conn.Open();
    DataSet ds(&conn, "ADODataSet4");
    // The rows appended below have Ind_kl = 1, so this filter matches none of them, and the set
    // opens empty on the new file.
    ds.setCommandText("select * from Tabl_Izmer_Krv WHERE (Ind_kl = 0)");
    ds.Open();
    int diag = 0;
    for (auto _ : state) {
        ++diag;
        // Begin and commit both lie inside the timed loop, so each iteration pays for one commit
        // per 87 rows, as in the raw version.
        conn.BeginTrans();
        for (int p = 1; p <= 87; ++p) {
            ds.Append();
            ds.setValue("Ind_kl", 1);
            // Keeps the number within 0..249: diagnosis 250 is stored as 0 and 251 as 1. The raw
            // benchmark uses the same formula, so both write the same values.
            ds.setValue("Ind_izmer", diag % 250);
            ds.setValue("Base_Left", 0);
            ds.setValue("Base_Right", 0);
            ds.setValue("Ind_Toch", p);
            ds.Post();
        }
        conn.CommitTrans();
    }
    state.counters["rows"] = 87;
}

void BM_RawSqliteInsert87(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = makeDb(dir, "raw.vlm");
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    // The same durability settings the program's connection uses.
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL", nullptr, nullptr,
                 nullptr);
    sqlite3_stmt* st = nullptr;
    // Prepared once outside the loop, so the iterations pay for binding and stepping but not for
    // parsing SQL.
    sqlite3_prepare_v2(db,
                       "INSERT INTO Tabl_Izmer_Krv (Ind_kl, Ind_izmer, Base_Left, Base_Right, "
                       "Ind_Toch) VALUES (?,?,?,?,?)",
                       -1, &st, nullptr);
    int diag = 0;
    for (auto _ : state) {
        ++diag;
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int p = 1; p <= 87; ++p) {
            // Parameter numbers start at 1, in the order of the question marks.
            sqlite3_bind_int(st, 1, 1);
            sqlite3_bind_int(st, 2, diag % 250);
            sqlite3_bind_int(st, 3, 0);
            sqlite3_bind_int(st, 4, 0);
            sqlite3_bind_int(st, 5, p);
            sqlite3_step(st);
            // A stepped statement must be reset before it can take new bindings for the next row.
            sqlite3_reset(st);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    // sqlite3_close refuses to close a connection that still has unfinalized statements, so this
    // comes first.
    sqlite3_finalize(st);
    sqlite3_close(db);
    state.counters["rows"] = 87;
}

} // namespace

// Both benchmarks use the same unit and minimum time. The reporter divides their adjusted times
// directly, so the units must stay equal.
BENCHMARK(BM_DataSetInsert87)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RawSqliteInsert87)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Prints the usual table, then the ratio DataSet / raw for wall and CPU time.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Notes the times while the results pass through, then hands them to the base class for
    // printing. A later run of the same kind overwrites the earlier one, so with repetitions the
    // last entry counts.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const std::string name = r.benchmark_name();
            // Adjusted times are per iteration in the benchmark's own unit, here milliseconds for
            // one diagnosis of 87 rows.
            const double wall = r.GetAdjustedRealTime(), cpu = r.GetAdjustedCPUTime();
            // The name decides the side: anything without "DataSet" in it counts as raw, so a
            // further benchmark in this program would overwrite the raw figures.
            if (name.find("DataSet") != std::string::npos) {
                dsWall = wall;
                dsCpu = cpu;
            } else {
                rawWall = wall;
                rawCpu = cpu;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Zero means that no result has arrived, for example when a command-line filter left that
    // benchmark out.
    double dsWall = 0, dsCpu = 0, rawWall = 0, rawCpu = 0;
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Takes the library's own flags out of argc and argv, so it has to come before the benchmarks
    // run.
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Without raw times there is nothing to divide by, and the ratio line is left out.
    if (reporter.rawWall > 0 && reporter.rawCpu > 0)
        std::printf("DataSet/raw ratio: wall %.2f, cpu %.2f (DataSet %.2f ms wall per diagnosis)\n",
                    reporter.dsWall / reporter.rawWall, reporter.dsCpu / reporter.rawCpu,
                    reporter.dsWall);
    benchmark::Shutdown();
    return 0;
}
