// The clinic's server against the file, on the same rows: a new diagnosis's records (its row
// and 87 measurement rows in one transaction, then the diagnosis list and the point set read
// again, as DiagnosisRecords::Create does it) on a practice of 1,000 cards with ten diagnoses
// each, and the list of 10,000 cards opened and read whole (CardListModel), by number and
// alphabetical. A yardstick writes the new diagnosis's rows with one statement instead of 87.
//
// Each round does the same work on the file and then on the server, so that whatever else
// the machine is doing falls on both alike. The server does its share in another process, so
// the wall time is what a doctor waits; the CPU time is this process's thread, and the
// server's own CPU is read from its backend process. Counters: both sides' wall and CPU
// milliseconds per round and the server/file ratios.
//
// The server is a throw-away cluster on a Unix socket of this machine, run with fsync on as a
// clinic's server is: its commit waits for the disk as the file's does (synchronous=FULL, as
// the program opens it). The new diagnosis also runs with neither waiting (the file's sync
// off, the server session's synchronous_commit off), which leaves the engines' own work.
#include "cards/cardlistmodel.h"
#include "db/connection.h"
#include "db/databasetransfer.h"
#include "db/dataset.h"
#include "db/statements.h"
#include "diagnosis/diagnosislistmodel.h"
#include "diagnosis/diagnosisrecords.h"
#include "diagnosis/pointtablemodel.h"
#include "support/serverdb.h"

#include "cardfiles.h"
#include "fulldatabase.h"
#include "support/privatecluster.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kPracticeCards = 1000;
constexpr int kListCards = 10000;
constexpr qint64 kCard = 2; // the card that gets the new diagnoses

std::unique_ptr<PrivateCluster> g_cluster;
QTemporaryDir* files() {
    static QTemporaryDir dir(QStringLiteral("/tmp/korvex-bench-server.XXXXXX"));
    return &dir;
}

// A server database holding the rows of the file `path`.
std::unique_ptr<ServerDb> serverCopyOf(const QString& path) {
    if (!g_cluster) {
        g_cluster = std::make_unique<PrivateCluster>();
        if (!g_cluster->makeDurable()) throw std::runtime_error("the server did not restart");
    }
    auto server = std::make_unique<ServerDb>();
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        file.setDatabaseName(path);
        file.open();
        CopyDatabase(file, server->database());
        file.close();
    }
    QSqlDatabase::removeDatabase(name);
    return server;
}

// CPU milliseconds the server's backend process `pid` has used so far.
double backendCpuMs(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return 0;
    const QByteArray line = stat.readAll();
    // The fields after the command's closing parenthesis: state is field 3, utime 14, stime 15.
    const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (f.size() < 13) return 0;
    return (f[11].toDouble() + f[12].toDouble()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

qint64 backendPid(Connection& connection) {
    QSqlQuery q(connection.database());
    return q.exec(QStringLiteral("SELECT pg_backend_pid()")) && q.next() ? q.value(0).toLongLong()
                                                                         : 0;
}

// A setting of the server session, as it is in force.
QString serverSetting(Connection& connection, const QString& name) {
    QSqlQuery q(connection.database());
    return q.exec(QStringLiteral("SHOW ") + name) && q.next() ? q.value(0).toString()
                                                              : QStringLiteral("?");
}

// The time one side spends over the rounds.
struct Side {
    qint64 pid = 0; // the server's backend process; 0 for the file
    double wallMs = 0, cpuMs = 0, backendMs = 0;
    template <class Work> void time(Work&& work) {
        const double cpu = cardfiles::threadCpuMs();
        const double backend = pid ? backendCpuMs(pid) : 0;
        QElapsedTimer wall;
        wall.start();
        work();
        wallMs += double(wall.nsecsElapsed()) / 1e6;
        cpuMs += cardfiles::threadCpuMs() - cpu;
        if (pid) backendMs += backendCpuMs(pid) - backend;
    }
};

void report(benchmark::State& state, const Side& file, const Side& server) {
    const double n = double(state.iterations());
    if (n == 0 || file.wallMs <= 0 || file.cpuMs <= 0) return;
    state.counters["file_ms"] = file.wallMs / n;
    state.counters["file_cpu_ms"] = file.cpuMs / n;
    state.counters["server_ms"] = server.wallMs / n;
    state.counters["server_cpu_ms"] = server.cpuMs / n;
    state.counters["server_backend_cpu_ms"] = server.backendMs / n;
    state.counters["ratio"] = server.wallMs / file.wallMs;
    state.counters["cpu_ratio"] = server.cpuMs / file.cpuMs;
}

// ---- a new diagnosis ----

// The practice: 1,000 cards with ten diagnoses of 87 measurement rows each, in a copy of the
// template (which has the points the point set joins). The card that gets the new diagnoses
// has nine, so that the program would let the doctor make one.
QString makePractice() {
    const QString full =
        fulldatabase::make(files()->filePath(QStringLiteral("full.ett")), kPracticeCards);
    const QString path = files()->filePath(QStringLiteral("practice.ett"));
    QFile::copy(QStringLiteral(KORVEX_APP_DIR "/etalon.ett"), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    const QByteArray sql = "ATTACH '" + QFile::encodeName(full) +
                           "' AS full; BEGIN; "
                           "INSERT INTO Card_Index SELECT * FROM full.Card_Index; "
                           "INSERT INTO Table_Date_Krv SELECT * FROM full.Table_Date_Krv; "
                           "INSERT INTO Tabl_Izmer_Krv SELECT * FROM full.Tabl_Izmer_Krv; "
                           "DELETE FROM Tabl_Izmer_Krv WHERE Ind_kl = " +
                           QByteArray::number(kCard) +
                           " AND Ind_izmer = 10; "
                           "DELETE FROM Table_Date_Krv WHERE Ind_Kl = " +
                           QByteArray::number(kCard) + " AND Nomer_Izm = 10; COMMIT; DETACH full";
    fulldatabase::exec(db, sql.constData());
    sqlite3_close(db);
    QFile::remove(full);
    return path;
}

// The diagnosis page's data work on one database, the card's list and point set open.
struct DiagnosisData {
    Connection connection;
    PointTableModel points{&connection};
    DiagnosisListModel list{&connection};
    DiagnosisRecords records{&connection, &list, &points};
    explicit DiagnosisData(const QString& connectionString) {
        connection.setConnectionString(connectionString);
        connection.Open();
        records.OpenList(kCard);
        records.ShowCurrent(kCard);
    }
};

struct Practice {
    QString path = makePractice();
    std::unique_ptr<ServerDb> server = serverCopyOf(path);
    DiagnosisData file{Connection::BuildConnectionString(path)};
    DiagnosisData onServer{Connection::BuildServerConnectionString(server->address())};
};
std::unique_ptr<Practice> g_practice;

// One round on one side: the new diagnosis timed, its removal not. Untimed, the reading that
// ends the creation (the list and the point set) runs once more on its own into `reread`:
// the part of the creation that is not the transaction.
bool newDiagnosis(benchmark::State& state, DiagnosisData& data, Side& side, Side& reread) {
    const QDate today = QDate::currentDate();
    int number = 0;
    side.time([&] { number = data.records.Create(kCard, today); });
    state.PauseTiming();
    const bool whole = data.records.PointRowCount() == DiagnosisRecords::PointCount &&
                       data.records.Count() == DiagnosisRecords::MaxDiagnoses;
    reread.time([&] {
        data.records.OpenList(kCard);
        data.records.SelectNumber(number);
        data.records.ShowCurrent(kCard);
    });
    data.records.RemoveCurrent(kCard);
    state.ResumeTiming();
    return whole;
}

// The yardstick: the same transaction with the 87 measurement rows written by one statement
// over the points instead of one statement a row, and no reading after it. On the server
// every statement is a round trip to another process; this is the new diagnosis with one
// round trip for its rows.
bool rowsAtOnce(benchmark::State& state, DiagnosisData& data, Side& side, Side&) {
    Connection& c = data.connection;
    int number = 0, rows = 0;
    side.time([&] {
        c.BeginTrans();
        try {
            number = data.records.LastNumber(kCard) + 1;
            c.ExecutePrepared(statements::InsertDiagnosis(),
                              {kCard, number, toStoredDate(QDate::currentDate())});
            rows = c.Execute(QStringLiteral("INSERT INTO Tabl_Izmer_Krv (Ind_kl, Ind_izmer, "
                                            "Ind_Toch, Base_Left, Base_Right) SELECT %1, %2, "
                                            "Nomer_Toch, 0, 0 FROM Table_Toch_Krv WHERE "
                                            "Nomer_Toch BETWEEN 1 AND %3")
                                 .arg(kCard)
                                 .arg(number)
                                 .arg(DiagnosisRecords::PointCount));
            c.CommitTrans();
        } catch (...) {
            c.RollbackTrans();
            throw;
        }
    });
    state.PauseTiming();
    data.records.Remove(kCard, number);
    state.ResumeTiming();
    return rows == DiagnosisRecords::PointCount;
}

// Rounds of `round` on the file and then on the server. Arg 0: both as the program works
// (each commit waits for the disk); 1: neither waits.
template <class Round> void diagnosisRounds(benchmark::State& state, Round&& round) {
    if (!g_practice) g_practice = std::make_unique<Practice>();
    Practice& p = *g_practice;
    const bool unsynced = state.range(0) == 1;
    if (unsynced) {
        p.file.connection.Execute(QStringLiteral("PRAGMA synchronous=OFF"));
        QSqlQuery(p.onServer.connection.database())
            .exec(QStringLiteral("SET synchronous_commit = off"));
    }
    // The label shows the server's settings in force for the run.
    state.SetLabel(
        QStringLiteral("%1 (server fsync=%2, synchronous_commit=%3)")
            .arg(unsynced ? QStringLiteral("commits without disk sync")
                          : QStringLiteral("commits synced to disk"),
                 serverSetting(p.onServer.connection, QStringLiteral("fsync")),
                 serverSetting(p.onServer.connection, QStringLiteral("synchronous_commit")))
            .toStdString());
    Side file, server, fileReread, serverReread;
    server.pid = serverReread.pid = backendPid(p.onServer.connection);
    for (auto _ : state) {
        if (!round(state, p.file, file, fileReread) ||
            !round(state, p.onServer, server, serverReread)) {
            state.SkipWithError("the new diagnosis is not the tenth with 87 points");
            break;
        }
    }
    if (unsynced) {
        p.file.connection.Execute(QStringLiteral("PRAGMA synchronous=FULL"));
        QSqlQuery(p.onServer.connection.database())
            .exec(QStringLiteral("SET synchronous_commit = on"));
    }
    report(state, file, server);
    if (state.iterations() == 0 || fileReread.wallMs == 0) return;
    state.counters["file_reread_ms"] = fileReread.wallMs / double(state.iterations());
    state.counters["server_reread_ms"] = serverReread.wallMs / double(state.iterations());
}

// A failure (the server gone, a refused write) ends the benchmark with its message instead
// of the process, so that the cluster is stopped as usual.
template <class Rounds> void guarded(benchmark::State& state, Rounds&& rounds) {
    try {
        rounds(state);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void BM_NewDiagnosis(benchmark::State& state) {
    guarded(state, [](benchmark::State& s) { diagnosisRounds(s, newDiagnosis); });
}

void BM_NewDiagnosisRowsAtOnce(benchmark::State& state) {
    guarded(state, [](benchmark::State& s) { diagnosisRounds(s, rowsAtOnce); });
}

// ---- the card list ----

// The card list on one database: the list model and the data set of its current card.
struct CardList {
    Connection connection;
    DataSet current{&connection, QStringLiteral("current")};
    CardListModel list{&connection, &current};
    explicit CardList(const QString& connectionString) {
        connection.setConnectionString(connectionString);
        connection.Open();
    }
};

struct Cards {
    QString path =
        cardfiles::cardFile(files()->filePath(QStringLiteral("cards.ett")), kListCards, 200);
    std::unique_ptr<ServerDb> server = serverCopyOf(path);
    CardList file{Connection::BuildConnectionString(path)};
    CardList onServer{Connection::BuildServerConnectionString(server->address())};
};
std::unique_ptr<Cards> g_cards;

bool readWhole(CardList& cards, const QString& statement, Side& side) {
    cards.list.setStatement(statement);
    side.time([&] {
        cards.list.open();
        cards.list.fetchAll();
    });
    return cards.list.rowCount() == kListCards;
}

// Arg 0: by number; 1: alphabetical.
void cardListRounds(benchmark::State& state) {
    if (!g_cards) g_cards = std::make_unique<Cards>();
    Cards& c = *g_cards;
    const QString statement =
        state.range(0) == 0 ? statements::CardsByNumber() : statements::CardsAlphabetical();
    Side file, server;
    server.pid = backendPid(c.onServer.connection);
    for (auto _ : state) {
        if (!readWhole(c.file, statement, file) || !readWhole(c.onServer, statement, server)) {
            state.SkipWithError("not every card was read");
            break;
        }
    }
    report(state, file, server);
    state.SetLabel(state.range(0) == 0 ? "by number" : "alphabetical");
}

void BM_CardList(benchmark::State& state) {
    guarded(state, cardListRounds);
}

// A card stored on one workstation, seen by another that shows the list of 10,000 cards newest
// first: from the store's commit to the other workstation being told (its event loop waiting,
// as the program's does), and to its list read again with the new card at the top (what the
// program does when told and idle), over 200 stores a round; p50 and p99 of both delays.
void refreshRounds(benchmark::State& state) {
    if (!g_cards) g_cards = std::make_unique<Cards>();
    const std::unique_ptr<ServerDb> server = serverCopyOf(g_cards->path);
    const QString cs = Connection::BuildServerConnectionString(server->address());
    Connection storing;
    storing.setConnectionString(cs);
    storing.Open();
    CardList other(cs);
    other.list.setStatement(statements::CardsByDate());
    other.list.open();
    QElapsedTimer since;
    QVector<double> told, shown;
    int number = kListCards;
    bool wrongTop = false;
    QObject::connect(&other.connection, &Connection::ChangedElsewhere, [&] {
        told << double(since.nsecsElapsed()) / 1e6;
        other.list.requery();
        wrongTop |= other.list.index(0, CardListModel::Number).data().toInt() != number;
        shown << double(since.nsecsElapsed()) / 1e6;
    });
    for (auto _ : state) {
        for (int i = 0; i < 200; ++i) {
            const qsizetype before = told.size();
            storing.BeginTrans();
            ++number;
            storing.ExecutePrepared(
                QStringLiteral("INSERT INTO Card_Index (Number, Famili, Date) VALUES (?, ?, ?)"),
                {number, QStringLiteral("Orlova"), 90000 + number});
            storing.Notify(QStringLiteral("card_index"));
            since.start();
            storing.CommitTrans();
            QElapsedTimer waited;
            waited.start();
            while (told.size() == before && waited.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            if (told.size() == before) throw std::runtime_error("a change was never told");
        }
    }
    if (wrongTop) throw std::runtime_error("a new card was not at the top of the list");
    const auto percentile = [](QVector<double> v, int p) {
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, v.size() * p / 100)];
    };
    state.counters["told_p50_ms"] = percentile(told, 50);
    state.counters["told_p99_ms"] = percentile(told, 99);
    state.counters["shown_p50_ms"] = percentile(shown, 50);
    state.counters["shown_p99_ms"] = percentile(shown, 99);
    state.counters["changes"] = double(told.size());
}

void BM_RefreshDelay(benchmark::State& state) {
    guarded(state, refreshRounds);
}

BENCHMARK(BM_NewDiagnosis)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshDelay)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NewDiagnosisRowsAtOnce)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CardList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The connections and the server databases go before the cluster.
    g_practice.reset();
    g_cards.reset();
    if (g_cluster) g_cluster->stop();
    return 0;
}
