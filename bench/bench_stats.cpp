// Showing the statistics page for a patient with ten diagnoses of the template's 87 points:
// the diagnosis list read again, the page model rebuilt, the grid repainted.
#include "base/settingsstore.h"
#include "db/dataset.h"
#include "device/portmap.h"
#include "shell/forms.h"
#include "shell/splash.h"
#include "stats/statsgrid.h"
#include "stats/statspage.h"
#include "support/windowparts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>

namespace {

// Times three layers of the same work: the statistics page with its painting, its entry rule
// alone, and the bare model load. All three run on one shared Program, which builds a small
// database in a temporary folder, starts the windows there and leaves card 2 on the statistics
// page. It is built on first request, before a timed loop begins, so start-up is not in the
// figures. The application object must exist before it and outlive it.
constexpr int kDiagnoses = 10;

// The template with three cards; card 2 has ten diagnoses with scores of every kind.
void makeDatabase(const QString& path) {
    QFile::copy(QStringLiteral(KORVEX_APP_DIR "/etalon.ett"), path);
    // QFile::copy carries the template's permissions over, so a read-only template would give a
    // copy the inserts below cannot write.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_exec(db,
                 "INSERT INTO Card_Index (\"index\", Number, Famili, Name, Otches, Date, Pol) "
                 "VALUES (1, 1, 'Ivanova', 'Anna', 'Petrovna', 45000, 0), "
                 "(2, 2, 'Petrov', 'Oleg', 'Ivanovich', 45100, 1), "
                 "(3, 3, 'Sidorov', 'Ivan', 'Ivanovich', 45050, 1)",
                 nullptr, nullptr, nullptr);
    for (int card = 1; card <= 3; ++card) {
        // Card 2 gets ten diagnoses and its neighbours two each, 14 in all.
        const int count = card == 2 ? kDiagnoses : 2;
        for (int k = 1; k <= count; ++k) {
            // One diagnosis and a score for every point of the template. Diagnosis 2 gives point 3
            // a left score of (21 + 2) % 17 = 6 and a right one of 5; point 5, a multiple of five,
            // gets 50 on the right. The space after each modulo sign keeps arg() from taking it
            // for a place marker.
            const QByteArray sql =
                QStringLiteral(
                    "INSERT INTO Table_Date_Krv (Nomer_Izm, Ind_Kl, Data_Izmer, Utest) VALUES "
                    "(%1, %2, %3, 1.75); "
                    "INSERT INTO Tabl_Izmer_Krv (Ind_kl, Ind_izmer, Base_Left, Base_Right, "
                    "Ind_Toch) SELECT %2, %1, (Nomer_Toch * 7 + %1) % 17, "
                    "CASE WHEN Nomer_Toch % 5 = 0 THEN 50 ELSE (Nomer_Toch + %1) % 16 END, "
                    "Nomer_Toch FROM Table_Toch_Krv;")
                    .arg(k)
                    .arg(card)
                    .arg(45000 + k * 30)
                    .toUtf8();
            sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
        }
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The program in a folder of its own, window shown, card 2 current, statistics page active.
struct Program {
    QTemporaryDir dir;
    Program() {
        // Folder, settings and database must be in place before CreateForms.
        QDir::setCurrent(dir.path());
        SettingsStore::setDefaultFile(dir.filePath(QStringLiteral("korvex.ini")));
        {
            SettingsStore store;
            store.WriteFirstStartDefaults();
        }
        makeDatabase(dir.filePath(QStringLiteral("data.vlm")));
        TForm9::displayMs = 1;
        for (int n = 1; n <= 8; ++n) // no serial port of this machine takes part
            portmap::setDevicePath(n, dir.filePath(QStringLiteral("no-port-%1").arg(n)));
        CreateForms();
        form()->resize(1280, 900);
        form()->show();
        QCoreApplication::processEvents();
        cardList(form())->setCurrentKey(2);
        shell(form())->Activate(Page::Stats);
        QCoreApplication::processEvents();
    }
    // The body runs before the members go, so the windows are closed while their folder still
    // exists.
    ~Program() {
        forms().Form1->close();
        DestroyForms();
    }
    QMainWindow* form() const { return forms().Form1; }
};

std::unique_ptr<Program> g_program;

Program* program() {
    if (!g_program) g_program = std::make_unique<Program>();
    return g_program.get();
}

void BM_ShowStatisticsPage(benchmark::State& state) {
    QMainWindow* f = program()->form();
    for (auto _ : state) {
        invoke(f, "TabSheet3Show");
        stats(f)->StringGrid2->viewport()->repaint(); // the visible bar cells, painted now
        QCoreApplication::processEvents();
    }
    const StatsModel& m = stats(f)->model();
    // A run that measured some other amount of data is reported as an error, not as a time.
    if (m.DiagnosisCount() != kDiagnoses || m.PointCount() != 87)
        state.SkipWithError("the page does not show ten diagnoses of 87 points");
    state.counters["diagnoses"] = m.DiagnosisCount();
    state.counters["points"] = m.PointCount();
}

// The entry rule alone: data read and models rebuilt, nothing painted.
void BM_StatisticsPageEntryRule(benchmark::State& state) {
    QMainWindow* f = program()->form();
    for (auto _ : state)
        invoke(f, "TabSheet3Show");
    // Paint requests left by the loop are handled here, outside the timing, and so do not fall
    // into the next benchmark.
    QCoreApplication::processEvents();
}

void BM_LoadStatsModel(benchmark::State& state) {
    QMainWindow* f = program()->form();
    StatsModel m;
    // Reads card 2 through the window's own connection into a separate model, leaving the page's
    // model alone.
    for (auto _ : state)
        m.Load(*files(f)->ADOConnection1, 2);
    state.counters["diagnoses"] = m.DiagnosisCount();
}

BENCHMARK(BM_ShowStatisticsPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatisticsPageEntryRule)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadStatsModel)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Qt reads the platform when the application object is made, so this comes first; a platform
    // set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_program.reset(); // the windows go before the application object
    return 0;
}
