// Wall time of a diagnosis-length stretch of program time on the virtual clock: 87 pauses of
// 2.4 s with the simulated device in standby (a frame every 100 ms, each read by a handler),
// with and without a 1 ms timer running through it (the Utest readout's interval).
#include "base/delay.h"
#include "device/simulateddevicelink.h"
#include "base/timeservice.h"
#include "base/virtualtime.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

void BM_87PausesInStandby(benchmark::State& state) {
    const bool readoutTimer = state.range(0) != 0;
    for (auto _ : state) {
        VirtualTime vt;
        TimeServiceScope scope(vt);
        SimulatedDeviceLink link;
        link.Open();
        QObject::connect(&link, &DeviceLink::rxChar, [&](int) { link.ReadText(); });
        link.Command(QStringLiteral("standby"));
        QObject owner;
        ClockTimer* timer5 = vt.createTimer(&owner);
        timer5->setInterval(1);
        if (readoutTimer) timer5->start();
        for (int point = 0; point < 87; ++point)
            Delay(2400);
        benchmark::DoNotOptimize(link.NotificationCount());
        state.counters["notifications"] = double(link.NotificationCount());
    }
}
BENCHMARK(BM_87PausesInStandby)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
