// The measurement engine: the cost of one frame, and a whole automatic diagnosis of the 87
// points on the virtual clock (simulated device, frame decoder, engine, point store), whose CPU
// time should stay well under a second although it covers minutes of device time.
#include "base/commandboundary.h"
#include "base/timeservice.h"
#include "base/virtualtime.h"
#include "db/connection.h"
#include "db/statements.h"
#include "diagnosis/diagnosislistmodel.h"
#include "device/devicemodel.h"
#include "device/framedecoder.h"
#include "device/simulateddevicelink.h"
#include "diagnosis/diagnosispointstore.h"
#include "diagnosis/diagnosisrecords.h"
#include "diagnosis/pointtablemodel.h"
#include "measure/recordingports.h"
#include "measure/measurementengine.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Every port of the engine doing nothing but counting stores (no texts are made).
class Quiet : public RecordingPorts {
public:
    DeviceLink* link = nullptr;
    Quiet() {
        keepLog = false;
        onWrite = [this](char c) {
            if (link) link->WriteChar(c);
        };
    }
};

DecodedFrame decoded(const DeviceModel::Bytes& bytes) {
    DecodedFrame f;
    FrameDecoder::decode(
        QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())), f);
    return f;
}

// One frame through the engine during a diagnosis, in the point phase: 0 a contact sample in
// automatic mode (counted, never taken), 1 a point current in manual mode, 2 a Utest selection
// reading, 3 a no-contact sample.
void BM_EngineFrame(benchmark::State& state) {
    VirtualTime clock;
    TimeServiceScope scope(clock);
    RunState run;
    run.DiagnosisActive = true;
    Quiet quiet;
    MeasurementEngine engine(run, quiet, quiet, quiet);
    DecodedFrame frame;
    switch (state.range(0)) {
    case 0:
        frame = decoded(deviceframes::currentFrame(FrameHeader::PointCurrent, 7.3));
        run.PointPhase = true;
        break;
    case 1:
        frame = decoded(deviceframes::currentFrame(FrameHeader::PointCurrent, 7.3));
        run.PointPhase = true;
        engine.CheckBox1Click(false);
        break;
    case 2:
        frame = decoded(deviceframes::utestFrame(6, 1.85, 0xF));
        break;
    default:
        frame = decoded(deviceframes::currentFrame(FrameHeader::PointCurrent, 0.1));
        run.PointPhase = true;
        break;
    }
    for (auto _ : state) {
        engine.state().StableCount = 0; // counted, never taken
        FrameUse use;
        engine.HandleFrame(frame, use);
        benchmark::DoNotOptimize(use.used);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EngineFrame)->DenseRange(0, 3)->Unit(benchmark::kNanosecond);

// The template with one card, one diagnosis and its 87 measurement rows.
QString makeDiagnosisFile(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("data.vlm"));
    QFile::remove(path);
    if (!QFile::copy(QStringLiteral(KORVEX_APP_DIR "/etalon.ett"), path))
        qFatal("no template: build the etalon target");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    Connection conn;
    conn.setConnectionString(Connection::BuildConnectionString(path));
    conn.Open();
    conn.BeginTrans();
    conn.Execute(QStringLiteral("INSERT INTO Card_Index (Number, Famili) VALUES (1, 'Bench')"));
    conn.Execute(QStringLiteral("INSERT INTO Table_Date_Krv (Nomer_Izm, Ind_Kl) VALUES (1, 1)"));
    for (int k = 1; k <= 87; ++k)
        conn.Execute(QStringLiteral("INSERT INTO Tabl_Izmer_Krv (Ind_kl, Ind_izmer, Ind_Toch) "
                                    "VALUES (1, 1, %1)")
                         .arg(k));
    conn.CommitTrans();
    return path;
}

// A whole automatic diagnosis on the virtual clock: the sweep, the settling time, then 87
// touches of 90 samples with a 2.4 s pause after each taken point. Arg 0: points counted only;
// arg 1: stored through the data sets into the file.
void BM_AutomaticDiagnosis87(benchmark::State& state) {
    const bool toFile = state.range(0) == 1;
    QTemporaryDir dir;
    qint64 virtualMs = 0;
    int stored = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = toFile ? makeDiagnosisFile(dir) : QString();
        state.ResumeTiming();

        VirtualTime clock;
        TimeServiceScope scope(clock);
        Connection conn;
        PointTableModel points(&conn);
        DiagnosisListModel diagnoses(&conn);
        DiagnosisRecords records(&conn, &diagnoses, &points);
        DiagnosisPointStore fileStore(records);
        if (toFile) {
            conn.setConnectionString(Connection::BuildConnectionString(path));
            conn.Open();
            diagnoses.read(1);
            points.show(statements::PointSetOfDiagnosis(1, 1));
            fileStore.Begin(1, 1, true);
        }

        SimulatedDeviceLink link;
        RunState run;
        run.DiagnosisActive = true;
        run.DeviceMode = run.ShownMode = QChar('2');
        run.PauseMs = 2400;
        FrameDecoder decoder(run);
        Quiet quiet;
        quiet.link = &link;
        PointStore& store = toFile ? static_cast<PointStore&>(fileStore) : quiet;
        MeasurementEngine engine(run, quiet, store, quiet);
        decoder.setFrameHandler(
            [&engine](const DecodedFrame& f, FrameUse& use) { engine.HandleFrame(f, use); });
        CommandBoundary::Connect(&link, &DeviceLink::rxChar, &link,
                                 [&](int count) { decoder.onReceived(link, count); });
        link.Open();
        link.WriteChar('B');
        clock.advance(3000 + MeasurementEngine::kSettleMs);
        for (int k = 1; k <= 87; ++k) {
            link.Command(QStringLiteral("touch %1 90 0").arg(1.0 + k % 14 + 0.3));
            clock.advance(91 * 10 + run.PauseMs + 500);
        }
        virtualMs = clock.nowMs();
        stored = toFile ? fileStore.Target().row + 1 : quiet.stores;
    }
    state.counters["virtual_s"] = double(virtualMs) / 1000.0;
    state.counters["points"] = stored;
}
BENCHMARK(BM_AutomaticDiagnosis87)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
