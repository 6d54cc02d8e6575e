// Makes the sound the program plays when a point is taken:
//   makesound <output.wav>
// A short soft bell: 880 Hz with a quiet octave above it, 150 ms, a 6 ms rise and a smooth
// fall to silence, 16-bit PCM mono at 22050 Hz. It starts and ends at zero, so it never clicks.
// The same program gives the same bytes; the file is written under a temporary name and
// renamed into place.
#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <QtEndian>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {
constexpr int kRate = 22050;
constexpr int kSamples = kRate * 150 / 1000;
constexpr double kTone = 880.0;
constexpr double kPeak = 0.45 * 32767; // of full scale: clearly heard, never harsh
constexpr double kRise = 0.006;        // s
constexpr double kDecay = 0.07;        // s, time constant of the fall

void put16(QByteArray& out, quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}
void put32(QByteArray& out, quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

QByteArray wave() {
    QByteArray pcm;
    pcm.reserve(2 * kSamples);
    const double pi = std::numbers::pi;
    const double length = double(kSamples - 1) / kRate;
    for (int i = 0; i < kSamples; ++i) {
        const double t = double(i) / kRate;
        // Raised-cosine rise, then a fall shaped like a struck bell that reaches zero at the end.
        const double rise = t < kRise ? 0.5 - 0.5 * std::cos(pi * t / kRise) : 1.0;
        const double rest = (length - t) / (length - kRise);
        const double fall =
            t < kRise ? 1.0 : std::exp(-(t - kRise) / kDecay) * rest * rest * (3 - 2 * rest);
        const double s = std::sin(2 * pi * kTone * t) + 0.25 * std::sin(4 * pi * kTone * t);
        const double v = kPeak / 1.25 * rise * fall * s;
        put16(pcm, quint16(qint16(std::lround(v))));
    }

    QByteArray out;
    out.append("RIFF");
    put32(out, quint32(36 + pcm.size()));
    out.append("WAVE");
    out.append("fmt ");
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, kRate);
    put32(out, kRate * 2); // bytes per second
    put16(out, 2);         // bytes per sample frame
    put16(out, 16);        // bits per sample
    out.append("data");
    put32(out, quint32(pcm.size()));
    out.append(pcm);
    return out;
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: makesound <output.wav>\n");
        return 2;
    }
    QSaveFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly) || out.write(wave()) < 0 || !out.commit()) {
        std::fprintf(stderr, "makesound: cannot write %s: %s\n", argv[1],
                     qPrintable(out.errorString()));
        return 1;
    }
    return 0;
}
