// The copy of a whole card index between a file and a PostgreSQL server, both ways: a card
// index of 1,000 and of 10,000 cards with 10 diagnoses each (87 measurement rows a diagnosis).
// The server is a throw-away cluster of this process (scripts/private-postgres.sh), on a Unix
// socket, with fsync off like the tests' one.
#include "db/databasetransfer.h"
#include "fulldatabase.h"
#include "support/privatecluster.h"
#include "support/serverdb.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

void startCluster() {
    static PrivateCluster cluster; // stopped when the process ends
}

struct Files {
    QTemporaryDir dir;
    QString full;
    QString empty;
    QSqlDatabase open(const QString& path) {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QUuid::createUuid().toString());
        db.setDatabaseName(path);
        db.open();
        return db;
    }
};

Files& files(int cards) {
    static std::map<int, std::unique_ptr<Files>> made;
    std::unique_ptr<Files>& f = made[cards];
    if (!f) {
        f = std::make_unique<Files>();
        f->full = fulldatabase::make(f->dir.filePath(QStringLiteral("full.ett")), cards);
        f->empty = f->dir.filePath(QStringLiteral("empty.ett"));
        QFile::copy(QStringLiteral(KORVEX_APP_DIR "/etalon.ett"), f->empty);
        QFile::setPermissions(f->empty, QFile::ReadOwner | QFile::WriteOwner);
    }
    return *f;
}

void report(benchmark::State& state, qint64 rows) {
    state.counters["rows"] = double(rows);
    state.counters["rows/s"] =
        benchmark::Counter(double(rows) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_FileToServer(benchmark::State& state) {
    startCluster();
    Files& f = files(int(state.range(0)));
    ServerDb server;
    QSqlDatabase file = f.open(f.full);
    qint64 rows = 0;
    for (auto _ : state)
        CopyDatabase(file, server.database(), [&](qint64 done, qint64) {
            rows = done;
            return true;
        });
    report(state, rows);
}

void BM_ServerToFile(benchmark::State& state) {
    startCluster();
    Files& f = files(int(state.range(0)));
    ServerDb server;
    CopyDatabase(f.open(f.full), server.database());
    QSqlDatabase file = f.open(f.empty);
    qint64 rows = 0;
    for (auto _ : state)
        CopyDatabase(server.database(), file, [&](qint64 done, qint64) {
            rows = done;
            return true;
        });
    report(state, rows);
}

BENCHMARK(BM_FileToServer)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK(BM_ServerToFile)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
