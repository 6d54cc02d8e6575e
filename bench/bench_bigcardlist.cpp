// The card list of 100,000 cards in the real main window (and of 3,000 cards with long
// histories): the list opened again (F9) or sorted, from the command to the grid's first paint
// and to the last card read; then Ctrl+End in the grid to the last card painted. What a doctor sees as a pause is the longest turn of the event loop,
// measured by a 0-ms repeating timer that stamps every turn; the turns' median and 99th
// percentile go with it. CPU is the GUI thread's own (the page check's worker is left out; it
// has ended before the first round). The engine alone running the same statement on the same
// file gives the yardstick.
#include "cardfiles.h"
#include "db/sqldialect.h"
#include "shell/forms.h"
#include "support/windowparts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace {

constexpr int kCards = 100000;

// Stamps the end of each paint of one widget.
class PaintWatchApp : public QApplication {
public:
    using QApplication::QApplication;
    QObject* watched = nullptr;
    std::function<void()> painted;
    bool notify(QObject* receiver, QEvent* e) override {
        const bool result = QApplication::notify(receiver, e);
        if (e->type() == QEvent::Paint && receiver == watched && painted) painted();
        return result;
    }
};

PaintWatchApp* app() {
    return static_cast<PaintWatchApp*>(QCoreApplication::instance());
}

// 0: 100,000 cards with short histories; 1: 3,000 cards with 90 MB of history text (the file
// of the memory benchmark), where the statements' sort carries the histories along.
QString cardFile(int which) {
    return which == 0
               ? cardfiles::cardFile(QStringLiteral(KORVEX_BENCH_CACHE "/cards-100000.vlm"),
                                     kCards, 40)
               : cardfiles::cardFile(
                     QStringLiteral(KORVEX_BENCH_CACHE "/memory-3000-90mb.vlm"), 3000, 10000);
}
int cardsIn(int which) {
    return which == 0 ? kCards : 3000;
}

struct Program {
    int which;
    cardfiles::ProgramFolder folder;
    QMainWindow* form = nullptr;
    QTableView* grid = nullptr;
    explicit Program(int file) : which(file), folder(cardFile(file)) {
        CreateForms();
        form = forms().Form1;
        form->resize(1280, 900);
        form->show();
        form->activateWindow();
        QCoreApplication::processEvents();
        // The check of every page reads the file on a worker after the start; the rounds
        // begin once it has ended, so that it does not share the two cores with them.
        QElapsedTimer waited;
        waited.start();
        while (files(form)->PageChecksDone() < 1 && waited.elapsed() < 300000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        grid = windowparts::part<QTableView>(form, QStringLiteral("DBGrid4"));
        grid->setFocus();
        app()->watched = grid->viewport();
        settle();
    }
    ~Program() {
        app()->watched = nullptr;
        DestroyForms(); // no close: the daily backup at closing is not part of it
    }
    void settle() {
        do
            QCoreApplication::processEvents();
        while (cardList(form)->canFetchMore());
        QCoreApplication::processEvents();
    }
};

std::unique_ptr<Program> g_program;

Program* program(int file) {
    if (g_program && g_program->which != file) g_program.reset();
    if (!g_program) g_program = std::make_unique<Program>(file);
    return g_program.get();
}

// One measured stretch of the event loop: `begin` runs in the loop's first turn, the stretch
// ends in the first turn in which `done` holds. Every turn's length is kept.
struct Stretch {
    QElapsedTimer wall;
    double cpuStart = 0;
    QVector<double> turnsMs;
    bool timedOut = false;

    void run(const std::function<void()>& begin, const std::function<bool()>& done) {
        QEventLoop loop;
        QTimer tick;
        tick.setInterval(0);
        qint64 last = 0;
        bool begun = false;
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            const qint64 now = wall.nsecsElapsed();
            turnsMs << (now - last) / 1e6;
            last = now;
            if (!begun) {
                begun = true;
                begin();
            } else if (done()) {
                loop.quit();
            } else if (wall.elapsed() > 120000) {
                timedOut = true;
                loop.quit();
            }
        });
        cpuStart = cardfiles::threadCpuMs();
        wall.start();
        tick.start();
        loop.exec();
        tick.stop();
        if (!turnsMs.isEmpty()) turnsMs.removeFirst(); // the turn before the command
    }
    double wallMs() const { return wall.nsecsElapsed() / 1e6; }
    double cpuMs() const { return cardfiles::threadCpuMs() - cpuStart; }
    double percentile(double p) const {
        if (turnsMs.isEmpty()) return 0;
        QVector<double> s = turnsMs;
        std::sort(s.begin(), s.end());
        return s[std::min(int(s.size()) - 1, int(p * s.size()))];
    }
    // The longest turn from turn `from` on (0: the turn of the command).
    double longest(int from = 0) const {
        return from >= turnsMs.size() ? 0 : *std::max_element(turnsMs.begin() + from, turnsMs.end());
    }
    void report(benchmark::State& state, const std::string& name) const {
        state.counters[name + "_turn_max_ms"] = longest();
        state.counters[name + "_turn_p50_ms"] = percentile(0.50);
        state.counters[name + "_turn_p99_ms"] = percentile(0.99);
        state.counters[name + "_turns"] = turnsMs.size();
    }
};

// The engine alone on the same file (its own read-only connection): the list's statement as
// the program runs it, stepped to its first row, then to its end reading the shown columns.
// CPU of the calling thread. Not for the alphabetical order, which needs the program's
// collation.
struct RawRead {
    double firstRowMs = 0, allMs = 0;
};
RawRead rawRead(const QString& file, const QString& statement, Connection& connection) {
    RawRead r;
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // The statement as the program's list runs it: the shown columns only.
    const QByteArray sql = CardListModel::listStatement(connection, statement).toUtf8();
    const double start = cardfiles::threadCpuMs();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    cardfiles::readShownColumns(st, [&] { r.firstRowMs = cardfiles::threadCpuMs() - start; });
    sqlite3_finalize(st);
    r.allMs = cardfiles::threadCpuMs() - start;
    sqlite3_close(db);
    return r;
}

const char* const kCommands[] = {"ReloadCardList", "ToolButton18Click", "ToolButton19Click",
                                 "ToolButton20Click"};
const char* const kLabels[] = {"reload (F9)", "alphabetical", "by number", "by date"};

void BM_BigCardList(benchmark::State& state) {
    Program* p = program(int(state.range(1)));
    CardListModel* list = cardList(p->form);
    const char* command = kCommands[state.range(0)];
    Stretch open, scroll;
    double firstPaintWall = -1, firstPaintCpu = -1, readWall = -1, readCpu = -1;
    double scrollWall = -1, scrollCpu = -1;
    int openPaints = 0; // paints of the grid while the list was read
    int firstPaintTurn = 0; // turns ended before the one with the first paint
    for (auto _ : state) {
        // Open: the command, the first paint after it, the last card read.
        firstPaintWall = firstPaintCpu = readWall = readCpu = -1;
        bool commanded = false;
        openPaints = 0;
        app()->painted = [&] {
            if (commanded && readWall < 0) ++openPaints;
            if (commanded && firstPaintWall < 0) {
                firstPaintTurn = int(open.turnsMs.size());
                firstPaintWall = open.wallMs();
                firstPaintCpu = open.cpuMs();
            }
        };
        open.run(
            [&] {
                commanded = true;
                invoke(p->form, command);
            },
            [&] {
                if (readWall < 0 && !list->canFetchMore()) {
                    readWall = open.wallMs();
                    readCpu = open.cpuMs();
                }
                return readWall >= 0 && firstPaintWall >= 0;
            });
        // Ctrl+End in the grid, as the doctor presses it: done when the last card is the
        // current one and the grid has painted since.
        const int last = list->rowCount() - 1;
        scrollWall = scrollCpu = -1;
        app()->painted = [&] {
            const bool reached =
                list->currentRow() == last && p->grid->currentIndex().row() == last;
            if (reached && scrollWall < 0) {
                scrollWall = scroll.wallMs();
                scrollCpu = scroll.cpuMs();
            }
        };
        scroll.run(
            [&] {
                QCoreApplication::postEvent(
                    p->grid, new QKeyEvent(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier));
                QCoreApplication::postEvent(
                    p->grid, new QKeyEvent(QEvent::KeyRelease, Qt::Key_End, Qt::ControlModifier));
            },
            [&] { return scrollWall >= 0; });
        app()->painted = nullptr;
        if (open.timedOut || scroll.timedOut) {
            state.SkipWithError("the list was not read, painted or scrolled to its end");
            return;
        }
    }
    if (list->rowCount() != cardsIn(p->which)) state.SkipWithError("not every card was read");
    state.counters["cards"] = list->rowCount();
    state.counters["first_paint_wall_ms"] = firstPaintWall;
    state.counters["first_paint_cpu_ms"] = firstPaintCpu;
    state.counters["all_read_wall_ms"] = readWall;
    state.counters["all_read_cpu_ms"] = readCpu;
    state.counters["open_paints"] = openPaints;
    state.counters["scroll_end_wall_ms"] = scrollWall;
    state.counters["scroll_end_cpu_ms"] = scrollCpu;
    open.report(state, "open");
    // While the rest of the list is read, after the first paint: the pauses of a doctor who
    // already works in the list.
    state.counters["rest_turn_max_ms"] = open.longest(firstPaintTurn);
    scroll.report(state, "scroll");
    state.counters["rss_mb"] = cardfiles::statusKb("VmRSS") / 1024.0;
    if (state.range(0) != 1) {
        const RawRead raw =
            rawRead(cardFile(p->which), list->statement(), *files(p->form)->ADOConnection1);
        state.counters["raw_first_row_cpu_ms"] = raw.firstRowMs;
        state.counters["raw_all_read_cpu_ms"] = raw.allMs;
    }
    state.SetLabel(std::string(kLabels[state.range(0)]) +
                   (p->which == 0 ? ", 100,000 cards" : ", 3,000 cards with 90 MB of history"));
}

} // namespace

BENCHMARK(BM_BigCardList)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->ArgNames({"order", "file"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    PaintWatchApp a(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_program.reset(); // the windows go before the application object
    return 0;
}
