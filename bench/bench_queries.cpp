// The statements the indexes serve, on a file made before the point index was added and on
// the same file with it (as the program's migration leaves it), in one run: the point set of a
// diagnosis (the diagnosis page) and the diagnoses of a card. Data sets on the program's
// connection, as the windows use them.
// Also the alphabetical sort of the 10,000 surnames alone: the program's collation against
// a collation that decodes and collates both texts on every comparison.
#include "db/connection.h"
#include "db/dataset.h"
#include "db/statements.h"

#include <QCollator>
#include <QCoreApplication>
#include <QStringDecoder>
#include <QVarLengthArray>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <ctime>
#include <sqlite3.h>

namespace {

constexpr int kCards = 10000;
constexpr int kCardsWithDiagnoses = 2000; // five diagnoses of 87 points each

// `older`: the file as a version without the later indexes made it.
void makeDatabase(const QString& path, bool older) {
    QFile::copy(QStringLiteral(KORVEX_APP_DIR "/etalon.ett"), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    const QByteArray fill =
        "BEGIN;"
        "WITH RECURSIVE c(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM c WHERE k < " +
        QByteArray::number(kCards) +
        ") INSERT INTO Card_Index (Number, Famili, Name, Otches, God, Adres, Tel, Prof, Date, "
        "Anam) SELECT (k * 7919) % " + QByteArray::number(kCards) +
        " + 1, 'Ivanov' || (k * 104729 % 997), 'Ivan', 'Петров' || (k * 7919 % 997), 1950, 'Lenina 5', "
        "'555-1234', 'Engineer', 40000 + (k * 613) % 6000, 'Headaches.' FROM c;"
        "WITH RECURSIVE c(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM c WHERE k < " +
        QByteArray::number(kCardsWithDiagnoses) +
        "), d(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM d WHERE n < 5) "
        "INSERT INTO Table_Date_Krv (Ind_Kl, Nomer_Izm, Data_Izmer, Utest) "
        "SELECT k, n, 44000 + n, 50 FROM c, d;"
        "INSERT INTO Tabl_Izmer_Krv (Ind_kl, Ind_izmer, Ind_Toch, Base_Left, Base_Right) "
        "SELECT Ind_Kl, Nomer_Izm, Nomer_Toch, 40, 60 FROM Table_Date_Krv, Table_Toch_Krv "
        "ORDER BY Ind_Kl, Nomer_Izm, Nomer_Toch;"
        "COMMIT;";
    sqlite3_exec(db, fill.constData(), nullptr, nullptr, nullptr);
    if (older)
        sqlite3_exec(db, "DROP INDEX Table_Toch_Krv_Nomer_Toch", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

struct Files {
    QTemporaryDir dir;
    // Opened without the program's required tables: the older file keeps its schema.
    Connection older, indexed;
    Files() {
        makeDatabase(dir.filePath(QStringLiteral("older.vlm")), true);
        makeDatabase(dir.filePath(QStringLiteral("indexed.vlm")), false);
        older.setConnectionString(
            Connection::BuildConnectionString(dir.filePath(QStringLiteral("older.vlm"))));
        indexed.setConnectionString(
            Connection::BuildConnectionString(dir.filePath(QStringLiteral("indexed.vlm"))));
        older.Open();
        indexed.Open();
    }
};

std::unique_ptr<Files> g_files;

Connection* connectionOf(const benchmark::State& state) {
    if (!g_files) g_files = std::make_unique<Files>();
    return state.range(0) ? &g_files->indexed : &g_files->older;
}

const char* labelOf(const benchmark::State& state) {
    return state.range(0) ? "with the indexes" : "older file";
}

// Opens the statement and reads every row, as a page showing it does.
int readAll(Connection* c, const QString& sql) {
    DataSet ds(c, QStringLiteral("bench"));
    ds.setCommandText(sql);
    ds.Open();
    const int rows = ds.RecordCount();
    ds.Close();
    return rows;
}

void BM_PointSetOfDiagnosis(benchmark::State& state) {
    Connection* c = connectionOf(state);
    int card = 0, rows = 0;
    for (auto _ : state) {
        card = card % kCardsWithDiagnoses + 1;
        rows = readAll(c, statements::PointSetOfDiagnosis(card, card % 5 + 1));
    }
    if (rows != 87) state.SkipWithError("a diagnosis has not 87 points");
    state.SetLabel(labelOf(state));
}

void BM_DiagnosesOfCard(benchmark::State& state) {
    Connection* c = connectionOf(state);
    int card = 0, rows = 0;
    for (auto _ : state) {
        card = card % kCardsWithDiagnoses + 1;
        rows = readAll(c, statements::DiagnosesOfCard(card));
    }
    if (rows != 5) state.SkipWithError("a card has not 5 diagnoses");
    state.SetLabel(labelOf(state));
}

// A collation that decodes both UTF-8 texts into reused buffers and collates them on every
// comparison.
struct PerComparison {
    QCollator collator;
    QStringDecoder decoder{QStringDecoder::Utf8, QStringConverter::Flag::Stateless};
    QVarLengthArray<QChar, 128> left, right;
    PerComparison() : collator(QLocale().language() == QLocale::C
                                   ? QLocale(QLocale::English, QLocale::UnitedStates)
                                   : QLocale()) {
        collator.setCaseSensitivity(Qt::CaseInsensitive);
    }
    QStringView decode(QVarLengthArray<QChar, 128>& buffer, int bytes, const void* text) {
        buffer.resize(std::max(bytes, 1));
        QChar* end = decoder.appendToBuffer(buffer.data(),
                                            QByteArrayView(static_cast<const char*>(text), bytes));
        return QStringView(buffer.data(), end - buffer.data());
    }
    static int compare(void* self, int n1, const void* t1, int n2, const void* t2) {
        auto* o = static_cast<PerComparison*>(self);
        return o->collator.compare(o->decode(o->left, n1, t1), o->decode(o->right, n2, t2));
    }
};

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Both collations in every round, one after the other, so that the machine's load falls on
// both alike; the counters give each one's CPU time per sort and their ratio. Argument: the
// column, 0 Latin surnames (Famili), 1 Cyrillic ones (Otches).
void BM_SurnameSort(benchmark::State& state) {
    Connection* c = &(g_files ? g_files : (g_files = std::make_unique<Files>()))->indexed;
    static PerComparison perComparison;
    sqlite3* db = c->nativeHandle();
    sqlite3_create_collation(db, "PER_COMPARISON", SQLITE_UTF8, &perComparison,
                             PerComparison::compare);
    const QByteArray column = state.range(0) ? "Otches" : "Famili";
    auto sort = [&](const char* collation) {
        const QByteArray sql = "SELECT " + column + " FROM Card_Index ORDER BY " + column +
                               " COLLATE " + collation;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        int rows = 0;
        const double start = cpuMs();
        while (sqlite3_step(st) == SQLITE_ROW)
            ++rows;
        sqlite3_finalize(st);
        if (rows != kCards) state.SkipWithError("not every card was read");
        return cpuMs() - start;
    };
    double program = 0, old = 0;
    for (auto _ : state) {
        old += sort("PER_COMPARISON");
        program += sort("LOCALE_NOCASE");
    }
    state.counters["per_comparison_ms"] = old / state.iterations();
    state.counters["program_ms"] = program / state.iterations();
    state.counters["ratio"] = program / old;
    state.SetLabel(state.range(0) ? "Cyrillic" : "Latin");
}

BENCHMARK(BM_SurnameSort)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointSetOfDiagnosis)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DiagnosesOfCard)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_files.reset();
    return 0;
}
