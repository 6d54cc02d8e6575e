// CPU the UI thread spends on the diagnosis page, in the real main window offscreen: first
// while the page only shows a diagnosis (nothing changes: the thread should sleep; goal under
// 1 % of a core), then while the point currents of a touch arrive at the device's frame rate
// (a frame every 10 ms, manual capture so that every frame redraws the gauges, the level bar
// and the chart). Prints both figures and the table's paints in each phase.
// Usage: bench_page_cpu [SECONDS per phase, default 10]
#include "base/settingsstore.h"
#include "device/devicelink.h"
#include "diagnosis/diagnosispage.h"
#include "diagnosis/fieldgrid.h"
#include "measure/liveindicators.h"
#include "shell/forms.h"
#include "shell/splash.h"
#include "support/fixtures.h"
#include "support/sandbox.h"
#include "support/windowparts.h"

#include "benchlink.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return QObject::eventFilter(o, e);
    }
};

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Phase {
    double cpuPercent;
    int paints;
};

// Runs the event loop for `ms` of wall time; `tick` (if any) every `everyMs`.
Phase run(PaintCounter& table, int ms, int everyMs, const std::function<void()>& tick) {
    QTimer feed;
    if (tick) {
        feed.setTimerType(Qt::PreciseTimer);
        feed.setInterval(everyMs);
        QObject::connect(&feed, &QTimer::timeout, tick);
        feed.start();
    }
    table.paints = 0;
    const double cpu0 = threadCpuMs();
    QElapsedTimer wall;
    wall.start();
    // A loop of its own: quitting the application's loop would close its windows.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    const double cpu = threadCpuMs() - cpu0;
    return {100.0 * cpu / double(wall.elapsed()), table.paints};
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    Sandbox dir;
    dir.enter();
    const QString db = dir.filePath(QStringLiteral("data.vlm"));
    QFile::copy(QStringLiteral(KORVEX_APP_DIR "/etalon.ett"), db);
    QFile(db).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // One card with one diagnosis, every point scored on both sides.
    fixtures::execSql(
        db, {QStringLiteral("INSERT INTO Card_Index (Number, Famili, Name, Otches, Date, Pol) "
                            "VALUES (1, 'Ivanova', 'Anna', 'Petrovna', 45000, 0)"),
             QStringLiteral("INSERT INTO Table_Date_Krv (Ind_Kl, Nomer_Izm, Data_Izmer, Utest) "
                            "VALUES (1, 1, 46000, 2.5)"),
             QStringLiteral("INSERT INTO Tabl_Izmer_Krv (Ind_kl, Ind_izmer, Ind_Toch, Base_Left, "
                            "Base_Right) SELECT 1, 1, Nomer_Toch, 1 + Nomer_Toch % 15, "
                            "1 + (Nomer_Toch + 7) % 15 FROM Table_Toch_Krv")});
    const QString ini = dir.filePath(QStringLiteral("settings.ini"));
    SettingsStore::setDefaultFile(ini);
    {
        SettingsStore store(ini);
        store.WriteFirstStartDefaults();
        store.OpenKey(SettingsStore::MainKey, true);
        store.WriteString(QStringLiteral("Path"), db);
        store.WriteString(QStringLiteral("WorkDir"), dir.path() + QLatin1Char('/'));
        store.WriteString(QStringLiteral("Com_Port"), QStringLiteral("1"));
    }
    TForm9::displayMs = 0;
    BenchLink* link = nullptr;
    QMainWindow* w = CreateForms([&link](QObject* parent) { return link = new BenchLink(parent); });
    link->Open();
    w->resize(1280, 900);
    w->show();
    PaintCounter table;
    diagnosis(w)->DiagPage->DBGrid2->viewport()->installEventFilter(&table);
    // The start-up ends on the card index: let it, then show the diagnosis page and give it
    // half a second for its first paints.
    run(table, 1000, 0, {});
    shell(w)->Activate(Page::Diagnosis); // shows the card's diagnosis
    run(table, 500, 0, {});
    if (!diagnosis(w)->DiagPage->DBGrid2->isVisible() ||
        diagnosis(w)->DiagPage->DBGrid2->model()->rowCount() != 87) {
        std::printf("the diagnosis page does not show the diagnosis (window %d, page %d, "
                    "table %d, rows %d)\n",
                    int(w->isVisible()), int(sheet(w, 2)->isVisible()),
                    int(diagnosis(w)->DiagPage->DBGrid2->isVisible()),
                    diagnosis(w)->DiagPage->DBGrid2->model()->rowCount());
        return 1;
    }

    const Phase shown = run(table, seconds * 1000, 0, {});
    std::printf("diagnosis page showing a diagnosis, %d s: UI thread %.2f %% of a core "
                "(goal < 1 %%: %s), %d table paints\n",
                seconds, shown.cpuPercent, shown.cpuPercent < 1.0 ? "met" : "MISSED", shown.paints);

    // The point phase of a running diagnosis after the settling time, manual capture.
    runState(w).DiagnosisActive = true;
    runState(w).PointPhase = true;
    runState(w).UtestWhole = 2;
    checkBox(w, "CheckBox1")->setChecked(false);
    diagnosis(w)->ToolButton8Click();
    if (checkBox(w, "CheckBox1")->isChecked()) diagnosis(w)->ToolButton8Click();
    diagnosis(w)->Live->ShowMeasurementView();
    int n = 0;
    const Phase measuring = run(table, seconds * 1000, 10, [&] {
        // A point current wandering between 4.0 and 13.9 uA.
        const int tenths = 40 + (n++ * 7) % 100;
        const char frame[4] = {char(0xEB), char(((tenths / 100) << 4) | ((tenths / 10) % 10)), 0x00,
                               char(0xF0 | (tenths % 10))};
        link->Arrive(QByteArray(frame, 4));
    });
    std::printf("measuring, a point current frame every 10 ms, %d s: UI thread %.2f %% of a "
                "core, %d frames, %d table paints\n",
                seconds, measuring.cpuPercent, n, measuring.paints);
    DestroyForms();
    SettingsStore::setDefaultFile(QString());
    return 0;
}
