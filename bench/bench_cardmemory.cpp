// Memory of the card list: the real main window on 3,000 cards that carry 90 MB of history
// text (10 KB in each of Anam, Recom and Zakl), its list shown and read to the end, against
// the least a Qt Widgets + QtSql program does to show the same list (a QTableView over a
// QSqlQueryModel of the shown columns, every card fetched). Each side runs in a process of its
// own (this program started again with --side), so that neither's heap hides the other's; the
// same two on a file without cards show what the window and the libraries cost by themselves.
#include "cardfiles.h"
#include "shell/forms.h"
#include "support/windowparts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int kCards = 3000;
constexpr int kHistoryBytes = 10 * 1000; // per memo: 3 × 3,000 × 10 KB = 90 MB

QString historyFile() {
    return cardfiles::cardFile(QStringLiteral(KORVEX_BENCH_CACHE "/memory-3000-90mb.vlm"), kCards,
                               kHistoryBytes);
}
QString emptyFile() {
    return cardfiles::cardFile(QStringLiteral(KORVEX_BENCH_CACHE "/memory-empty.vlm"), 0, 0);
}

// What a side prints: its memory once the list is shown and read, and the rows it has.
void printMemory(int rows) {
    std::printf("memory %ld %ld %ld %ld %d\n", cardfiles::statusKb("VmRSS"),
                cardfiles::statusKb("VmHWM"), cardfiles::statusKb("RssAnon"),
                cardfiles::statusKb("RssFile"), rows);
    std::fflush(stdout);
}

// The program: started on `file` as the doctor starts it, the page check let run to its end
// (it reads the whole file on a worker), the rest of the list read in the event loop's turns.
int programSide(const QString& file) {
    cardfiles::ProgramFolder folder(file);
    CreateForms();
    QMainWindow* f = forms().Form1;
    f->resize(1280, 900);
    f->show();
    QCoreApplication::processEvents();
    QElapsedTimer waited;
    waited.start();
    while (files(f)->PageChecksDone() < 1 && waited.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (files(f)->PageChecksDone() < 1) std::fprintf(stderr, "the page check did not end\n");
    CardListModel* list = cardList(f);
    do
        QCoreApplication::processEvents();
    while (list->canFetchMore());
    QCoreApplication::processEvents();
    printMemory(list->rowCount());
    DestroyForms(); // no close: the daily backup at closing is not part of it
    return 0;
}

// The yardstick: the file opened, the shown columns of every card fetched into the model, the
// table shown.
int minimalSide(const QString& file) {
    int rows = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("minimal"));
        db.setDatabaseName(file);
        if (!db.open()) return 1;
        QSqlQueryModel model;
        model.setQuery(QStringLiteral("SELECT Number, Famili, Name, Otches, God, Adres, Tel, "
                                      "Prof, Date, Pol FROM Card_Index"),
                       db);
        while (model.canFetchMore())
            model.fetchMore();
        QTableView view;
        view.setModel(&model);
        view.resize(1280, 900);
        view.show();
        QCoreApplication::processEvents();
        rows = model.rowCount();
        printMemory(rows);
        view.setModel(nullptr);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("minimal"));
    return 0;
}

struct Memory {
    double rssMb = 0, peakMb = 0, anonMb = 0, fileMb = 0;
    int rows = -1;
};

// Runs one side in a process of its own.
Memory runSide(const char* side, const QString& file) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--side"), QLatin1String(side), file});
    Memory m;
    if (!p.waitForFinished(300000) || p.exitCode() != 0) return m;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() == 6 && f[0] == "memory") {
            m.rssMb = f[1].toDouble() / 1024;
            m.peakMb = f[2].toDouble() / 1024;
            m.anonMb = f[3].toDouble() / 1024;
            m.fileMb = f[4].toDouble() / 1024;
            m.rows = f[5].toInt();
        }
    }
    return m;
}

void report(benchmark::State& state, const char* name, const Memory& m) {
    state.counters[std::string(name) + "_rss_mb"] = m.rssMb;
    state.counters[std::string(name) + "_peak_mb"] = m.peakMb;
    state.counters[std::string(name) + "_anon_mb"] = m.anonMb;
}

// 0: the file with the history texts; 1: the same schema without cards.
void BM_CardListMemory(benchmark::State& state) {
    const bool empty = state.range(0) == 1;
    const QString file = empty ? emptyFile() : historyFile();
    const int expected = empty ? 0 : kCards;
    Memory program, minimal;
    for (auto _ : state) {
        program = runSide("program", file);
        minimal = runSide("minimal", file);
    }
    if (program.rows != expected || minimal.rows != expected) {
        state.SkipWithError("a side did not show every card");
        return;
    }
    report(state, "program", program);
    report(state, "minimal", minimal);
    state.counters["ratio_rss"] = program.rssMb / minimal.rssMb;
    state.counters["ratio_peak"] = program.peakMb / minimal.peakMb;
    state.SetLabel(empty ? "no cards" : "3,000 cards, 90 MB of history");
}

} // namespace

BENCHMARK(BM_CardListMemory)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 4 && qstrcmp(argv[1], "--side") == 0) {
        QApplication app(argc, argv);
        const QString file = QString::fromLocal8Bit(argv[3]);
        return qstrcmp(argv[2], "program") == 0 ? programSide(file) : minimalSide(file);
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
