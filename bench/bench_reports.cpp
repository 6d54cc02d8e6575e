// The diagnosis report of a diagnosis with all 87 points measured and long history texts, and
// the statistics report of a patient with ten diagnoses of all 87 points: each laid out into
// pages, and laid out and written as a PDF file.
#include "db/connection.h"
#include "reports/diagnosisreportlayout.h"
#include "reports/pagepainter.h"
#include "reports/statisticsreportlayout.h"

#include <QApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Fills a temporary copy of the template database with two patients and times two reports over it,
// each in a layout-only run and a run that also writes a PDF. One fixture, built in main before
// the benchmarks run, owns the directory, the file and the open connection, and the benchmarks
// reach it through g_fixture without creating it. They only pass requests to the report code, so
// seeding stays outside the measured time.
struct Fixture {
    // Declared first because db is initialised from it, and destroyed last, so conn is gone before
    // the directory is removed.
    QTemporaryDir dir;
    QString db = dir.filePath(QStringLiteral("bench.vlm"));
    Connection conn;

    Fixture() {
        QFile::copy(QStringLiteral(KORVEX_APP_DIR "/etalon.ett"), db);
        QFile(db).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        {
            // This named connection serves only the seeding. The enclosing block destroys q and
            // sql before removeDatabase, which Qt requires to be called with no object still using
            // the connection.
            auto sql =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
            sql.setDatabaseName(db);
            sql.open();
            QSqlQuery q(sql);
            QString history;
            // Each entry is 99 characters plus the digits of its number, so the 150 entries make
            // 15,190 characters, enough for both left() cuts below to be full length.
            for (int i = 0; i < 150; ++i)
                history += QStringLiteral("Entry %1: complaints of headaches and poor sleep since "
                                          "the spring, treated with rest without effect.\n")
                               .arg(i);
            q.prepare(QStringLiteral("INSERT INTO Card_Index (\"index\", Number, Famili, Name, "
                                     "Otches, God, Date, Pol, Anam, Zakl, Recom) VALUES (1, 1, "
                                     "'Ivanova', 'Anna', 'Sergeevna', 1971, 45000, 0, ?, ?, ?)"));
            // Values bind by position: the whole text to Anam, the first 4000 characters to Zakl
            // and the first 2000 to Recom.
            q.addBindValue(history);
            q.addBindValue(history.left(4000));
            q.addBindValue(history.left(2000));
            q.exec();
            q.exec(QStringLiteral("INSERT INTO Table_Date_Krv (Nomer_Izm, Ind_Kl, Data_Izmer, "
                                  "Utest) VALUES (1, 1, 45292, 3.5)"));
            // Scores follow the remainder by 16, with 50 on the left and 51 on the right in place
            // of 0. Point 17 gets 1 and 7; point 16 gets 50 and 51, as 7 shares no factor with 16.
            for (int p = 1; p <= 87; ++p)
                q.exec(QStringLiteral("INSERT INTO Tabl_Izmer_Krv (Ind_kl, Ind_izmer, Base_Left, "
                                      "Base_Right, Ind_Toch) VALUES (1, 1, %1, %2, %3)")
                           .arg(p % 16 == 0 ? 50 : p % 16)
                           .arg((p * 7) % 16 == 0 ? 51 : (p * 7) % 16)
                           .arg(p));
            // patient 2: ten diagnoses of every point, in one transaction
            sql.transaction();
            q.exec(QStringLiteral("INSERT INTO Card_Index (\"index\", Number, Famili, Name, "
                                  "Otches, God, Date, Pol) VALUES (2, 2, 'Sidorov', 'Ivan', "
                                  "'Petrovich', 1960, 45000, 1)"));
            // Data_Izmer runs from 45293 to 45302, so no two diagnoses share a date.
            for (int d = 1; d <= 10; ++d) {
                q.exec(QStringLiteral("INSERT INTO Table_Date_Krv (Nomer_Izm, Ind_Kl, "
                                      "Data_Izmer, Utest) VALUES (%1, 2, %2, 3.5)")
                           .arg(d)
                           .arg(45292 + d));
                // Adding d shifts the scores between diagnoses: with d = 1, point 15 gets 50 and
                // 14, while point 5 gets 6 and 51.
                for (int p = 1; p <= 87; ++p)
                    q.exec(QStringLiteral("INSERT INTO Tabl_Izmer_Krv (Ind_kl, Ind_izmer, "
                                          "Base_Left, Base_Right, Ind_Toch) VALUES (2, %1, %2, "
                                          "%3, %4)")
                               .arg(d)
                               .arg((p + d) % 16 == 0 ? 50 : (p + d) % 16)
                               .arg((p * 3 + d) % 16 == 0 ? 51 : (p * 3 + d) % 16)
                               .arg(p));
            }
            sql.commit();
            sql.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench"));
        // Opened only after the seeding is committed and its connection closed.
        conn.setConnectionString(Connection::BuildConnectionString(db));
        conn.Open();
    }

    // The numbers must match the rows seeded for the first patient.
    report::DiagnosisReportRequest request() const {
        report::DiagnosisReportRequest r;
        r.patient = 1;
        r.diagnosis = 1;
        r.kind = 1;
        r.history = r.conclusion = r.recommendation = true;
        r.organisation = QStringLiteral("City clinic");
        r.doctor = QStringLiteral("Dr Smirnov");
        return r;
    }

    report::StatisticsReportRequest statisticsRequest() const {
        report::StatisticsReportRequest r;
        r.patient = 2;
        r.kind = 1; // every point, by system
        r.organisation = QStringLiteral("City clinic");
        r.doctor = QStringLiteral("Dr Smirnov");
        return r;
    }
};

std::unique_ptr<Fixture> g_fixture;

void BM_DiagnosisReportLayout(benchmark::State& state) {
    report::DiagnosisReport rep;
    int pages = 0;
    for (auto _ : state) {
        const report::Document doc = rep.run(g_fixture->conn, g_fixture->request());
        pages = int(doc.pages.size());
        benchmark::DoNotOptimize(pages);
    }
    // The count comes from the last iteration; every iteration lays out the same data.
    state.counters["pages"] = pages;
}

void BM_DiagnosisReportPdf(benchmark::State& state) {
    report::DiagnosisReport rep;
    const QString out = g_fixture->dir.filePath(QStringLiteral("bench.pdf"));
    for (auto _ : state) {
        const report::Document doc = rep.run(g_fixture->conn, g_fixture->request());
        report::writePdf(doc, out);
    }
    // Each iteration writes to the same path, so this is the size of the last file; QFile reports
    // 0 if none exists.
    state.counters["bytes"] = double(QFile(out).size());
}

void BM_StatisticsReportLayout(benchmark::State& state) {
    int pages = 0;
    for (auto _ : state) {
        const report::Document doc =
            report::runStatisticsReport(g_fixture->conn, g_fixture->statisticsRequest());
        pages = int(doc.pages.size());
        benchmark::DoNotOptimize(pages);
    }
    state.counters["pages"] = pages;
}

void BM_StatisticsReportPdf(benchmark::State& state) {
    const QString out = g_fixture->dir.filePath(QStringLiteral("stats.pdf"));
    for (auto _ : state) {
        const report::Document doc =
            report::runStatisticsReport(g_fixture->conn, g_fixture->statisticsRequest());
        report::writePdf(doc, out);
    }
    state.counters["bytes"] = double(QFile(out).size());
}

BENCHMARK(BM_DiagnosisReportLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiagnosisReportPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatisticsReportLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatisticsReportPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Must precede QApplication, which picks its platform plugin when constructed; a value already
    // set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_fixture = std::make_unique<Fixture>();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // As a global, the fixture would otherwise outlive app and close its connection after the
    // application object is gone.
    g_fixture.reset();
    return 0;
}
