// The start on a large practice (20,000 cards with 5 diagnoses each, every point scored: about
// 8.7 million measurement rows): the main window made and shown on it, against the minimal
// Qt Widgets + QtSql program that shows the same card table. CPU time of the thread that
// starts the window; the check of every page and every value runs on a worker thread
// afterwards and is not part of it (it is measured on its own below, as is the bounded check
// the start makes).
#include "base/settingsstore.h"
#include "db/connection.h"
#include "db/databasefiles.h"
#include "db/dataset.h"
#include "db/statements.h"
#include "db/integritycheck.h"
#include "device/portmap.h"
#include "shell/forms.h"
#include "shell/splash.h"
#include "support/windowparts.h"

#include "cardfiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

int showMinimalCardTable(const QString& file);

namespace {

constexpr int kCards = 20000;
constexpr int kDiagnoses = 5;
constexpr int kPoints = 87;

// Made once and kept in the build folder: it takes a while.
QString bigDatabase() {
    const QString path = QStringLiteral(KORVEX_BENCH_CACHE "/start-20000x5.vlm");
    if (QFileInfo::exists(path)) return path;
    sqlite3* db = cardfiles::startBuilding(path);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    // The reference tables as the template has them (names only matter for their size).
    sqlite3_exec(db,
                 "WITH RECURSIVE p(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM p WHERE k < 87) "
                 "INSERT INTO Table_Toch_Krv (Nomer_Toch, Name_Toch, Sys_Nomer) "
                 "SELECT k, 'Point ' || k, 1 + k % 12 FROM p;"
                 "WITH RECURSIVE s(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM s WHERE k < 12) "
                 "INSERT INTO Table_Sys_Krv (Sys_Nomer) SELECT k FROM s;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* card = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO Card_Index (Number, Famili, Name, Otches, God, Date, Pol, Anam, "
                       "Recom, Zakl) VALUES (?,?,'Ivan','Petrovich',1960,?,?,?,?,?)",
                       -1, &card, nullptr);
    sqlite3_stmt* diag = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO Table_Date_Krv (Nomer_Izm, Ind_Kl, Data_Izmer, Utest) "
                       "VALUES (?,?,?,3.5)",
                       -1, &diag, nullptr);
    sqlite3_stmt* score = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO Tabl_Izmer_Krv (Ind_kl, Ind_izmer, Base_Left, Base_Right, "
                       "Ind_Toch) VALUES (?,?,?,?,?)",
                       -1, &score, nullptr);
    const QByteArray history(1200, 'h');
    for (int c = 1; c <= kCards; ++c) {
        const QByteArray surname = "Surname" + QByteArray::number((c * 7919) % kCards);
        sqlite3_bind_int(card, 1, c);
        sqlite3_bind_text(card, 2, surname.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(card, 3, 40000 + c % 6000);
        sqlite3_bind_int(card, 4, c % 2);
        for (int m = 5; m <= 7; ++m)
            sqlite3_bind_text(card, m, history.constData(), int(history.size()), SQLITE_STATIC);
        sqlite3_step(card);
        sqlite3_reset(card);
        const sqlite3_int64 cardIndex = sqlite3_last_insert_rowid(db);
        for (int d = 1; d <= kDiagnoses; ++d) {
            sqlite3_bind_int(diag, 1, d);
            sqlite3_bind_int64(diag, 2, cardIndex);
            sqlite3_bind_double(diag, 3, 40000 + c % 6000 + d);
            sqlite3_step(diag);
            sqlite3_reset(diag);
            for (int p = 1; p <= kPoints; ++p) {
                sqlite3_bind_int64(score, 1, cardIndex);
                sqlite3_bind_int(score, 2, d);
                sqlite3_bind_int(score, 3, (c + p) % 100);
                sqlite3_bind_int(score, 4, (c * p) % 100);
                sqlite3_bind_int(score, 5, p);
                sqlite3_step(score);
                sqlite3_reset(score);
            }
        }
    }
    sqlite3_finalize(card);
    sqlite3_finalize(diag);
    sqlite3_finalize(score);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    cardfiles::finishBuilding(db, path);
    return path;
}

// A folder of its own with settings that name the big file.
struct Place {
    QString file = bigDatabase();
    cardfiles::ProgramFolder folder{file};
};

Place& place() {
    static Place p;
    return p;
}

void BM_StartOnLargeFile(benchmark::State& state) {
    Place& p = place();
    int cards = 0;
    for (auto _ : state) {
        QDir::setCurrent(p.folder.dir.path());
        CreateForms();
        forms().Form1->resize(1280, 900);
        forms().Form1->show();
        QCoreApplication::processEvents();
        // The window is up with its card table: what the list reads after that (a slice per
        // turn of the event loop) is not the start, and the minimal program reads no more
        // than its first rows either.
        state.PauseTiming();
        cards = cardList(forms().Form1)->cardCount();
        state.ResumeTiming();
        DestroyForms(); // no close: the daily backup at closing is not the start
    }
    state.counters["cards"] = cards;
}

void BM_MinimalCardTable(benchmark::State& state) {
    Place& p = place();
    int rows = 0;
    for (auto _ : state)
        rows = showMinimalCardTable(p.file);
    state.counters["rows shown"] = rows;
}

// What the start checks now (0), and what Open of a file not checked before reads: every page
// and every value (1).
void BM_CheckFile(benchmark::State& state) {
    Place& p = place();
    const auto depth = state.range(0) ? Connection::FileCheck::Pages : Connection::FileCheck::Bounded;
    for (auto _ : state)
        benchmark::DoNotOptimize(Connection::CheckFile(p.file, depth));
}

// The check on the worker after the window is up: every page (0), then every value too (1),
// as the start runs it.
void BM_BackgroundCheck(benchmark::State& state) {
    Place& p = place();
    const auto depth = state.range(0) ? pagecheck::Depth::PagesAndValues : pagecheck::Depth::Pages;
    for (auto _ : state)
        benchmark::DoNotOptimize(pagecheck::CheckPages(p.file, nullptr, depth));
}

// The data sets the connection's open reads besides the card list, each on its own:
// 0 the diagnoses (those of one card), 1 the point set, 2 the other measurements.
void BM_OpenAtConnect(benchmark::State& state) {
    Place& p = place();
    Connection c;
    c.setConnectionString(Connection::BuildConnectionString(p.file));
    c.Open();
    const QString sql = state.range(0) == 0   ? statements::DiagnosesOfCard(kCards / 2)
                        : state.range(0) == 1 ? statements::PointSetAtLoad()
                                              : statements::OtherMeasurementsAtLoad();
    int rows = 0;
    for (auto _ : state) {
        DataSet ds(&c, QStringLiteral("ds"));
        ds.setCommandText(sql);
        ds.Open();
        rows = ds.RecordCount();
    }
    state.counters["rows"] = rows;
}
} // namespace

BENCHMARK(BM_OpenAtConnect)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StartOnLargeFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MinimalCardTable)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CheckFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BackgroundCheck)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
