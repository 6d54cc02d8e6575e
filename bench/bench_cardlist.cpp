// Opening and re-sorting the card list of 10,000 cards, in the real main window and in the
// list model alone: the list reads every card, the grid takes the new rows and paints what is
// visible. Each round also runs the statement the list ran on the engine alone (same text,
// asked for the shown columns as the list asks, its own connection, the alphabet from ICU
// directly) reading those columns; the counters give both CPU times and their ratio, and what
// one paint of the grid costs.
#include "base/settingsstore.h"
#include "cards/cardgrid.h"
#include "cards/cardlistmodel.h"
#include "db/connection.h"
#include "db/dataset.h"
#include "db/sqldialect.h"
#include "db/statements.h"
#include "device/portmap.h"
#include "shell/forms.h"
#include "shell/splash.h"
#include "support/windowparts.h"

#include "cardfiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <ctime>
#include <sqlite3.h>
#include <unicode/ucol.h>

namespace {

constexpr int kCards = 10000;

// A database of `kCards` cards with varied surnames, numbers and dates, made with the sqlite3
// library directly.
void makeCardDatabase(const QString& path) {
    sqlite3* db = cardfiles::startBuilding(path);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO Card_Index (Number, Famili, Name, Otches, God, Adres, Tel, "
                       "Prof, Date, Pol, Anam, Zakl) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
                       -1, &st, nullptr);
    const char* stems[] = {"Ivanov", "Petrov",  "Sidorov", "Kuznetsov", "Smirnov", "Popov",
                           "Volkov", "Sokolov", "Lebedev", "Kozlov",    "Novikov", "Morozov"};
    for (int i = 0; i < kCards; ++i) {
        // Numbers and dates in an order of their own, so that every sort moves rows.
        const int number = (i * 7919) % kCards + 1;
        const QByteArray surname =
            QByteArray(stems[(i * 31) % 12]) + QByteArray::number((i * 104729) % 997);
        sqlite3_bind_int(st, 1, number);
        sqlite3_bind_text(st, 2, surname.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, "Ivan", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 4, "Petrovich", -1, SQLITE_STATIC);
        sqlite3_bind_int(st, 5, 1930 + i % 80);
        sqlite3_bind_text(st, 6, "Lenina 5, flat 12", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 7, "555-1234", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 8, "Engineer", -1, SQLITE_STATIC);
        sqlite3_bind_double(st, 9, 40000 + (i * 613) % 6000);
        sqlite3_bind_int(st, 10, i % 2);
        sqlite3_bind_text(st, 11, "Complains of headaches since childhood.", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 12, "Healthy", -1, SQLITE_STATIC);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    cardfiles::finishBuilding(db, path);
}

// The program started in a folder of its own on the big database, window shown.
struct Program {
    QTemporaryDir dir;
    Program() {
        QDir::setCurrent(dir.path());
        SettingsStore::setDefaultFile(dir.filePath(QStringLiteral("korvex.ini")));
        {
            SettingsStore store;
            store.WriteFirstStartDefaults();
        }
        makeCardDatabase(dir.filePath(QStringLiteral("data.vlm")));
        TForm9::displayMs = 1;
        for (int n = 1; n <= 8; ++n) // no serial port of this machine takes part
            portmap::setDevicePath(n, dir.filePath(QStringLiteral("no-port-%1").arg(n)));
        CreateForms();
        forms().Form1->resize(1280, 900);
        forms().Form1->show();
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

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The engine on the same file without the program: the statement stepped to the end, the
// grid's columns read in the engine's own form.
struct RawEngine {
    sqlite3* db = nullptr;
    UCollator* collator = nullptr;
    explicit RawEngine(const QString& path) {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        UErrorCode status = U_ZERO_ERROR;
        const QLocale l;
        const QByteArray name =
            (l.language() == QLocale::C ? QStringLiteral("en_US") : l.name()).toLatin1();
        collator = ucol_open(name.constData(), &status);
        ucol_setStrength(collator, UCOL_SECONDARY); // case ignored
        sqlite3_create_collation(db, kTextCollation, SQLITE_UTF8, collator,
                                 [](void* c, int n1, const void* t1, int n2, const void* t2) {
                                     UErrorCode st = U_ZERO_ERROR;
                                     return int(ucol_strcollUTF8(
                                         static_cast<UCollator*>(c),
                                         static_cast<const char*>(t1), n1,
                                         static_cast<const char*>(t2), n2, &st));
                                 });
    }
    ~RawEngine() {
        sqlite3_close(db);
        ucol_close(collator);
    }
    // Rows read; the statement as the program's list runs it (the shown columns only).
    int run(const QString& statement, Connection& connection) {
        const QByteArray sql = CardListModel::listStatement(connection, statement).toUtf8();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        const int rows = cardfiles::readShownColumns(st, [] {});
        sqlite3_finalize(st);
        return rows;
    }
};

std::unique_ptr<RawEngine> g_raw;

RawEngine* raw() {
    if (!g_raw)
        g_raw = std::make_unique<RawEngine>(
            program()->dir.filePath(QStringLiteral("data.vlm")));
    return g_raw.get();
}

// After the program's round (`programMs` CPU), the same statement on the engine alone.
struct Ratio {
    double programMs = 0, rawMs = 0;
    int rounds = 0;
    void addRaw(QMainWindow* f) {
        const double start = cpuMs();
        const int rows = raw()->run(cardList(f)->statement(), *files(f)->ADOConnection1);
        rawMs += cpuMs() - start;
        ++rounds;
        if (rows != kCards) qWarning("raw engine read %d rows", rows);
    }
    double paintMs = 0;
    // What one paint of the grid costs, the part of a round the engine alone has no share of.
    void addPaint(QMainWindow* f) {
        QWidget* grid = cards(f)->DBGrid4->viewport();
        const double start = cpuMs();
        grid->repaint();
        paintMs += cpuMs() - start;
    }
    void report(benchmark::State& state) const {
        if (rounds == 0) return;
        state.counters["grid_paint_cpu_ms"] = paintMs / rounds;
        state.counters["program_cpu_ms"] = programMs / rounds;
        state.counters["raw_cpu_ms"] = rawMs / rounds;
        state.counters["ratio"] = rawMs > 0 ? programMs / rawMs : 0;
    }
};

void settle() {
    // The list reads the rows after its first batch in later turns of the event loop: a round
    // ends when every card is read and the grid has painted what the new order shows.
    QMainWindow* f = program()->form();
    do
        QCoreApplication::processEvents();
    while (cardList(f)->canFetchMore());
    QCoreApplication::processEvents();
}

void BM_OpenCardList(benchmark::State& state) {
    QMainWindow* f = program()->form();
    Ratio ratio;
    for (auto _ : state) {
        const double start = cpuMs();
        invoke(f, "ReloadCardList");
        settle();
        ratio.programMs += cpuMs() - start;
        state.PauseTiming();
        ratio.addRaw(f);
        ratio.addPaint(f);
        state.ResumeTiming();
    }
    ratio.report(state);
    if (cardList(f)->cardCount() != kCards)
        state.SkipWithError("not every card was read");
    state.counters["cards"] = cardList(f)->cardCount();
}

void BM_SortCardList(benchmark::State& state) {
    QMainWindow* f = program()->form();
    const int order = int(state.range(0));
    Ratio ratio;
    // Each round sorts away from the previous order, so every sort is a real re-order.
    for (auto _ : state) {
        const double start = cpuMs();
        if (order == 0) {
            invoke(f, "ToolButton18Click");
        } else if (order == 1) {
            invoke(f, "ToolButton19Click");
        } else if (order == 2) {
            invoke(f, "ToolButton20Click");
        } else {
            // The alphabetical order by bytes, as the engine sorts without the program's
            // collation: what the locale's alphabet costs.
            cardList(f)->setStatement(statements::CardsAlphabetical() +
                                      QStringLiteral(" COLLATE BINARY"));
            cardList(f)->open();
        }
        settle();
        ratio.programMs += cpuMs() - start;
        state.PauseTiming();
        ratio.addRaw(f);
        ratio.addPaint(f);
        // The next sort starts from another order too.
        cardList(f)->setStatement(QStringLiteral("select * from Card_Index"));
        cardList(f)->open();
        settle();
        state.ResumeTiming();
    }
    ratio.report(state);
    state.SetLabel(order == 0   ? "alphabetical"
                   : order == 1 ? "numerical"
                   : order == 2 ? "by date"
                                : "alphabetical by bytes (no collation)");
}

// The card list model alone, without a window: the statement stepped to its end and the
// shown columns kept, against the engine alone doing the same reading.
void BM_CardListModel(benchmark::State& state) {
    static const QString statements_[] = {statements::CardsAlphabetical(),
                                           statements::CardsByNumber(),
                                           statements::CardsByDate()};
    const QString statement = statements_[state.range(0)];
    const QString path = program()->dir.filePath(QStringLiteral("data.vlm"));
    Connection connection;
    connection.setConnectionString(Connection::BuildConnectionString(path));
    connection.Open();
    DataSet current(&connection, QStringLiteral("current"));
    CardListModel list(&connection, &current);
    list.setStatement(statement);
    double programMs = 0, rawMs = 0;
    int rounds = 0;
    for (auto _ : state) {
        double start = cpuMs();
        list.open();
        list.fetchAll();
        programMs += cpuMs() - start;
        state.PauseTiming();
        if (list.rowCount() != kCards) state.SkipWithError("not every card was read");
        start = cpuMs();
        raw()->run(statement, connection);
        rawMs += cpuMs() - start;
        ++rounds;
        state.ResumeTiming();
    }
    state.counters["program_cpu_ms"] = programMs / rounds;
    state.counters["raw_cpu_ms"] = rawMs / rounds;
    state.counters["ratio"] = rawMs > 0 ? programMs / rawMs : 0;
    state.SetLabel(state.range(0) == 0 ? "alphabetical" : state.range(0) == 1 ? "numerical" : "by date");
}

BENCHMARK(BM_CardListModel)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCardList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortCardList)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_raw.reset();
    g_program.reset(); // the windows go before the application object
    return 0;
}
