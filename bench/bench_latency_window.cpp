// Latency in the real main window, offscreen: from the bytes of a point current frame arriving
// on the link to the decoded frame having gone through the measurement engine and the gauges,
// the level bar and the current chart having been painted. The window runs a diagnosis in its
// point phase (manual capture, so every frame draws and none pauses). The operating system's
// part of the line (a pseudo-terminal) is measured by bench_latency. Prints the median and the
// 99th percentile (target: p99 under 2 ms).
#include "base/settingsstore.h"
#include "db/dataset.h"
#include "device/devicelink.h"
#include "diagnosis/diagnosispage.h"
#include "measure/liveindicators.h"
#include "measure/measurementengine.h"
#include "shell/forms.h"
#include "shell/prompts.h"
#include "shell/splash.h"
#include "support/fixtures.h"
#include "support/sandbox.h"
#include "support/windowparts.h"

#include "benchlink.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Sandbox dir;
    dir.enter();
    const QString db = dir.filePath(QStringLiteral("data.vlm"));
    QFile::copy(QStringLiteral(KORVEX_APP_DIR "/etalon.ett"), db);
    QFile(db).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    fixtures::execSql(
        db, {QStringLiteral("INSERT INTO Card_Index (Number, Famili, Name, Otches, Date, Pol) "
                            "VALUES (1, 'Ivanova', 'Anna', 'Petrovna', 45000, 0)"),
             QStringLiteral("INSERT INTO Table_Date_Krv (Ind_Kl, Nomer_Izm, Data_Izmer, Utest) "
                            "VALUES (1, 1, 46000, 2.5)"),
             QStringLiteral("INSERT INTO Tabl_Izmer_Krv (Ind_kl, Ind_izmer, Ind_Toch) SELECT 1, "
                            "1, Nomer_Toch FROM Table_Toch_Krv")});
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
    link->Open(); // no serial port to find: the line is the benchmark's
    w->resize(1280, 900);
    w->show();
    shell(w)->Activate(Page::Diagnosis);
    app.processEvents();
    // The point phase of a running diagnosis after the settling time, capture by point end.
    runState(w).DiagnosisActive = true;
    runState(w).PointPhase = true;
    runState(w).UtestWhole = 2;
    // Manual capture, set on the engine itself: the window's "Mode" command belongs to a
    // diagnosis started by New diagnosis, which this benchmark puts in place by hand.
    checkBox(w, "CheckBox1")->setChecked(false);
    diagnosis(w)->Engine->CheckBox1Click(false);
    diagnosis(w)->Live->ShowMeasurementView();
    app.processEvents();

    const int frames = argc > 1 ? std::max(100, std::atoi(argv[1])) : 3000;
    std::vector<double> ms;
    ms.reserve(size_t(frames));
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < frames; ++i) {
        const QByteArray frame("\xEB\x12\x00\xF5", 4); // a point current frame
        const qint64 t0 = clock.nsecsElapsed();
        link->Arrive(frame);
        app.processEvents(); // the widgets the frame changed are painted
        ms.push_back(double(clock.nsecsElapsed() - t0) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    const double p99 = ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.99))];
    std::printf("window latency, bytes on the link -> engine -> gauges, level bar, chart painted "
                "(%d frames): median %.3f ms, p99 %.3f ms, max %.3f ms (target p99 < 2 ms: %s); "
                "current gauge %d, chart samples %d\n",
                frames, median, p99, ms.back(), p99 < 2.0 ? "met" : "MISSED",
                diagnosis(w)->Live->CGauge1->value(), diagnosis(w)->Live->Series6->count());
    DestroyForms();
    SettingsStore::setDefaultFile(QString());
    return 0;
}
