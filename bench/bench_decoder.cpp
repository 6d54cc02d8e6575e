// Throughput of the frame decoder, against the line rate of the device link (9600 baud, about
// 960 bytes/s). The "x_line_rate" counter is the decoded bytes per second divided by 960.
#include "device/bytesource.h"
#include "device/framedecoder.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QList>
#include <initializer_list>
#include <random>

namespace {

constexpr double kLineRateBytesPerSecond = 960.0;

QByteArray bytes(std::initializer_list<int> values) {
    QByteArray a;
    for (int v : values)
        a.append(char(v));
    return a;
}

int bcd(int twoDigits) {
    return std::uint8_t((twoDigits / 10) << 4 | twoDigits % 10);
}

// A 4-byte frame with bytes 1 and 3 as the device packs a current of whole.tenths-hundredths µA.
QByteArray currentFrame(std::uint8_t header, int hundredths) {
    const int whole = hundredths / 100;
    const int tenths = hundredths / 10 % 10;
    const int hund = hundredths % 10;
    return bytes({header, bcd(whole), 0, hund << 4 | tenths});
}

QByteArray utestFrame(int microamps, int centivolts, std::uint8_t marker) {
    return bytes({0xEA, bcd(microamps % 100), 0, marker << 4 | (microamps / 100) % 10, 0,
                  bcd(centivolts % 100), 0, bcd(centivolts / 100)});
}

// One diagnosis as the device sends it, one frame per notification: the mode report, a Utest
// sweep ending with the determined marker, standby frames, then points of noisy current frames
// each closed by a point end frame.
QList<QByteArray> realisticSession() {
    QList<QByteArray> arrivals;
    arrivals << QByteArray("R2");
    for (int cv = 50; cv <= 250; cv += 5)
        arrivals << utestFrame(cv / 10, cv, cv == 250 ? 0xB : 0xF);
    for (int i = 0; i < 20; ++i)
        arrivals << bytes({0xE8, bcd(i % 10), 0, 0xF0});
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> noise(-30, 30);
    for (int point = 0; point < 87; ++point) {
        const int level = 100 + point * 97 % 1400;
        for (int sample = 0; sample < 40; ++sample)
            arrivals << currentFrame(0xEB, std::max(0, level + noise(rng)));
        arrivals << currentFrame(0xEC, level);
    }
    return arrivals;
}

// The port's input queue over one recorded stream: each arrival makes the next bytes of the
// stream waiting, as the driver does, so that only the decoder's own work is measured.
class StreamSource : public ByteSource {
public:
    explicit StreamSource(const QByteArray& stream) : stream_(stream) {}
    void arrive(int count) { limit_ += count; }
    void rewind() { head_ = limit_ = 0; }
    int BytesWaiting() override { return int(limit_ - head_); }
    bool ReadChar(char& c) override {
        if (head_ >= limit_) return false;
        c = stream_[head_++];
        return true;
    }

private:
    const QByteArray stream_;
    qsizetype head_ = 0;
    qsizetype limit_ = 0;
};

// Feeds the arrivals through the decoder, consuming frames as the measurement engine does.
void runStream(benchmark::State& state, const QList<QByteArray>& arrivals) {
    QByteArray stream;
    for (const QByteArray& a : arrivals)
        stream += a;
    StreamSource port(stream);

    FrameDecoder decoder;
    qint64 frames = 0;
    decoder.setFrameHandler([&](const DecodedFrame& f, FrameUse& use) {
        ++frames;
        benchmark::DoNotOptimize(f.value);
        use.used = f.isDiagnosisCurrent() || f.kind == FrameKind::UtestSelection;
    });
    for (auto _ : state) {
        port.rewind();
        for (const QByteArray& a : arrivals) {
            port.arrive(int(a.size()));
            decoder.onReceived(port, port.BytesWaiting());
        }
    }
    state.SetBytesProcessed(state.iterations() * stream.size());
    state.counters["x_line_rate"] =
        benchmark::Counter(double(stream.size()) / kLineRateBytesPerSecond,
                           benchmark::Counter::kIsIterationInvariantRate);
    state.counters["frames_per_run"] = double(frames) / double(state.iterations());
}

void BM_DecoderRealisticStream(benchmark::State& state) {
    runStream(state, realisticSession());
}
BENCHMARK(BM_DecoderRealisticStream);

// Random bytes in notifications of 1 to 12 bytes (some of them over the discard limit).
void BM_DecoderRandomBytes(benchmark::State& state) {
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> chunk(1, 12);
    QList<QByteArray> arrivals;
    for (int total = 0; total < (1 << 16);) {
        QByteArray a(chunk(rng), Qt::Uninitialized);
        for (char& c : a)
            c = char(byte(rng));
        total += int(a.size());
        arrivals << a;
    }
    runStream(state, arrivals);
}
BENCHMARK(BM_DecoderRandomBytes);

} // namespace

BENCHMARK_MAIN();
