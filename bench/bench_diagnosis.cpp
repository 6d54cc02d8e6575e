// The diagnosis page's own costs on the real window over a copy of the built template:
// creating a new diagnosis's records (its row and 87 measurement rows in one transaction,
// then the list and the point set read again) and showing a diagnosis (point set read,
// measurement table repainted).
#include "base/settingsstore.h"
#include "db/connection.h"
#include "db/dataset.h"
#include "device/portmap.h"
#include "diagnosis/diagnosispage.h"
#include "diagnosis/diagnosisrecords.h"
#include "diagnosis/fieldgrid.h"
#include "shell/forms.h"
#include "shell/splash.h"
#include "support/windowparts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>

namespace {

constexpr int kCard = 2;

// The template with three cards of five diagnoses each, scores of every kind.
void makeDatabase(const QString& path) {
    QFile::copy(QStringLiteral(KORVEX_APP_DIR "/etalon.ett"), path);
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
        for (int k = 1; k <= 5; ++k) {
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

// The program in a folder of its own, window shown, card 2 current, diagnosis page active.
struct Program {
    QTemporaryDir dir;
    Program() {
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
        cardList(form())->setCurrentKey(kCard);
        shell(form())->Activate(Page::Diagnosis);
        QCoreApplication::processEvents();
    }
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

// New diagnosis's record creation: the row, 87 rows, one commit (a full sync to the disk),
// the list and the point set read again. The new diagnosis is removed untimed.
void BM_CreateDiagnosisRecords(benchmark::State& state) {
    QMainWindow* f = program()->form();
    const QDate today = QDate::currentDate();
    for (auto _ : state) {
        diagnosis(f)->Records->Create(kCard, today);
        state.PauseTiming();
        if (files(f)->ADODataSet4->count() != DiagnosisRecords::PointCount) {
            state.SkipWithError("the new diagnosis has not 87 points");
            break;
        }
        diagnosis(f)->Records->RemoveCurrent(kCard);
        state.ResumeTiming();
    }
}

// The same with the disk sync switched off for the run: the part of the time that is the
// commit's wait for the disk (the program itself always syncs).
void BM_CreateDiagnosisRecordsUnsynced(benchmark::State& state) {
    QMainWindow* f = program()->form();
    files(f)->ADOConnection1->Execute(QStringLiteral("PRAGMA synchronous=OFF"));
    BM_CreateDiagnosisRecords(state);
    files(f)->ADOConnection1->Execute(QStringLiteral("PRAGMA synchronous=FULL"));
}

// Showing the list's current diagnosis: the point set read, the table repainted.
void BM_ShowDiagnosis(benchmark::State& state) {
    QMainWindow* f = program()->form();
    files(f)->ADODataSet2->setCurrentRow(files(f)->ADODataSet2->count() - 1);
    for (auto _ : state) {
        diagnosis(f)->Vivod_Conva();
        diagnosis(f)->DiagPage->DBGrid2->viewport()->repaint(); // the visible cells with their bars
    }
    if (files(f)->ADODataSet4->count() != DiagnosisRecords::PointCount)
        state.SkipWithError("the shown diagnosis has not 87 points");
}

// The same without painting: the point set read and the controls set.
void BM_ShowDiagnosisRule(benchmark::State& state) {
    QMainWindow* f = program()->form();
    files(f)->ADODataSet2->setCurrentRow(files(f)->ADODataSet2->count() - 1);
    for (auto _ : state)
        diagnosis(f)->Vivod_Conva();
}

BENCHMARK(BM_CreateDiagnosisRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateDiagnosisRecordsUnsynced)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowDiagnosis)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowDiagnosisRule)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_program.reset(); // the windows go before the application object
    return 0;
}
