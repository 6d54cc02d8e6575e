// A card whose texts are each one paragraph of 700,000 characters without a blank (the three
// history texts and the notes of its three diagnoses), on the real window offscreen: each page
// of the program opened with that card current, and the card's reports laid out and written as
// PDF files (the page counts are in the counters).
#include "base/settingsstore.h"
#include "db/connection.h"
#include "db/dataset.h"
#include "device/portmap.h"
#include "reports/diagnosisreportlayout.h"
#include "reports/pagepainter.h"
#include "reports/statisticsreportlayout.h"
#include "shell/forms.h"
#include "shell/splash.h"
#include "support/windowparts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>

namespace {

constexpr int kCard = 1;
constexpr int kLength = 700000;

QByteArray longParagraph(char first) {
    QByteArray s(kLength, ' ');
    for (int i = 0; i < kLength; ++i)
        s[i] = char(first + i % 26 > 'z' ? first + i % 26 - 26 : first + i % 26);
    return s;
}

void makeDatabase(const QString& path) {
    QFile::copy(QStringLiteral(KORVEX_APP_DIR "/etalon.ett"), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT INTO Card_Index (\"index\", Number, Famili, Name, Otches, God, Date, "
        "Pol, Anam, Zakl, Recom) VALUES (1, 1, 'Ivanova', 'Anna', 'Petrovna', 1970, "
        "45000, 0, ?1, ?2, ?3)",
        -1, &st, nullptr);
    const QByteArray texts[3] = {longParagraph('a'), longParagraph('h'), longParagraph('p')};
    for (int i = 0; i < 3; ++i)
        sqlite3_bind_text(st, i + 1, texts[i].constData(), int(texts[i].size()), SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_finalize(st);
    sqlite3_exec(db,
                 "INSERT INTO Card_Index (\"index\", Number, Famili, Name, Date, Pol, Anam) "
                 "VALUES (2, 2, 'Petrov', 'Oleg', 45100, 1, 'Short history.')",
                 nullptr, nullptr, nullptr);
    for (int k = 1; k <= 3; ++k) {
        sqlite3_prepare_v2(
            db,
            "INSERT INTO Table_Date_Krv (Nomer_Izm, Ind_Kl, Data_Izmer, Utest, Memo) "
            "VALUES (?1, 1, ?2, 1.75, ?3)",
            -1, &st, nullptr);
        sqlite3_bind_int(st, 1, k);
        sqlite3_bind_int(st, 2, 45000 + k * 30);
        const QByteArray note = longParagraph(char('a' + k));
        sqlite3_bind_text(st, 3, note.constData(), int(note.size()), SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_finalize(st);
        const QByteArray points =
            QStringLiteral("INSERT INTO Tabl_Izmer_Krv (Ind_kl, Ind_izmer, Base_Left, Base_Right, "
                           "Ind_Toch) SELECT 1, %1, (Nomer_Toch * 7 + %1) % 16, "
                           "(Nomer_Toch + %1) % 16, Nomer_Toch FROM Table_Toch_Krv")
                .arg(k)
                .toUtf8();
        sqlite3_exec(db, points.constData(), nullptr, nullptr, nullptr);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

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

// Opening one page from the card index page: its entry rule, its data read, the window painted.
void BM_OpenPage(benchmark::State& state) {
    QMainWindow* f = program()->form();
    QWidget* pages[] = {sheet(f, 1), sheet(f, 2), sheet(f, 3), sheet(f, 4), sheet(f, 5)};
    QWidget* page = pages[state.range(0)];
    for (auto _ : state) {
        state.PauseTiming();
        shell(f)->Activate(Page::Cards);
        QCoreApplication::processEvents();
        cardList(f)->setCurrentKey(kCard);
        f->repaint();
        state.ResumeTiming();
        if (page == sheet(f, 2))
            cards(f)->OpenPatientDiagnoses(); // as a double click on the card does
        else
            shell(f)->Activate(Page(state.range(0)));
        QCoreApplication::processEvents();
        f->repaint();
    }
    if (tabs(f)->currentWidget() != page) state.SkipWithError("the page did not open");
}

// Moving in the card list from a card with short texts onto the card with the long ones: the
// history page's texts follow the current card, shown or not.
void BM_SelectCard(benchmark::State& state) {
    QMainWindow* f = program()->form();
    shell(f)->Activate(Page::Cards);
    for (auto _ : state) {
        state.PauseTiming();
        cardList(f)->setCurrentKey(2);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        cardList(f)->setCurrentKey(kCard);
        QCoreApplication::processEvents();
        f->repaint();
    }
}

report::DiagnosisReportRequest diagnosisRequest() {
    report::DiagnosisReportRequest r;
    r.patient = kCard;
    r.diagnosis = 1;
    r.kind = 1;
    r.history = r.conclusion = r.recommendation = true;
    r.organisation = QStringLiteral("City clinic");
    r.doctor = QStringLiteral("Dr Smirnov");
    return r;
}

// The diagnosis report with the three history texts, laid out and written as a PDF.
void BM_DiagnosisReportPdf(benchmark::State& state) {
    QMainWindow* f = program()->form();
    report::DiagnosisReport rep;
    const QString out = program()->dir.filePath(QStringLiteral("diagnosis.pdf"));
    int pages = 0;
    for (auto _ : state) {
        const report::Document doc = rep.run(*files(f)->ADOConnection1, diagnosisRequest());
        pages = int(doc.pages.size());
        report::writePdf(doc, out);
    }
    state.counters["pages"] = pages;
}

void BM_StatisticsReportPdf(benchmark::State& state) {
    QMainWindow* f = program()->form();
    report::StatisticsReportRequest r;
    r.patient = kCard;
    r.kind = 1;
    r.organisation = QStringLiteral("City clinic");
    r.doctor = QStringLiteral("Dr Smirnov");
    const QString out = program()->dir.filePath(QStringLiteral("statistics.pdf"));
    int pages = 0;
    for (auto _ : state) {
        const report::Document doc = report::runStatisticsReport(*files(f)->ADOConnection1, r);
        pages = int(doc.pages.size());
        report::writePdf(doc, out);
    }
    state.counters["pages"] = pages;
}

BENCHMARK(BM_OpenPage)
    ->ArgName("page")
    ->DenseRange(0, 4)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectCard)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiagnosisReportPdf)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatisticsReportPdf)->Iterations(1)->Unit(benchmark::kMillisecond);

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
