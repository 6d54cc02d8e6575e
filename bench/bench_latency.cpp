// Latency of the device link: from a frame written on the device's end of a pseudo-terminal
// to the decoded frame reaching the frame handler, through the serial link's received-data
// notifications and the frame decoder on an event loop, as in the program. Prints the median
// and the 99th percentile over a few thousand frames (target: p99 under 5 ms).
#include "device/framedecoder.h"
#include "device/seriallink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        std::perror("openpty");
        return 1;
    }
    termios t{};
    tcgetattr(slave, &t);
    cfmakeraw(&t);
    tcsetattr(slave, TCSANOW, &t);

    SerialLink link;
    link.SetDevicePath(QString::fromLocal8Bit(ttyname(slave)));
    link.Open();
    FrameDecoder decoder;
    QElapsedTimer clock;
    clock.start();
    qint64 handledAt = -1;
    QEventLoop loop;
    decoder.setFrameHandler([&](const DecodedFrame&, FrameUse& use) {
        handledAt = clock.nsecsElapsed();
        use.used = true; // a diagnosis current frame, taken as the measurement engine does
        loop.quit();
    });
    QObject::connect(&link, &SerialLink::rxChar,
                     [&](int count) { decoder.onReceived(link, count); });

    const int frames = argc > 1 ? std::max(100, std::atoi(argv[1])) : 3000;
    const unsigned char frame[4] = {0xEB, 0x12, 0x00, 0xF5};
    std::vector<double> ms;
    ms.reserve(size_t(frames));
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    for (int i = 0; i < frames; ++i) {
        handledAt = -1;
        const qint64 sentAt = clock.nsecsElapsed();
        if (::write(master, frame, sizeof frame) != sizeof frame) return 1;
        guard.start(1000);
        loop.exec();
        if (handledAt < 0) {
            std::fprintf(stderr, "frame %d was not handled within 1 s\n", i);
            return 1;
        }
        ms.push_back(double(handledAt - sentAt) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    const double p99 = ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.99))];
    std::printf("device link latency, pty write -> frame handled (%d frames): median %.3f ms, "
                "p99 %.3f ms, max %.3f ms (target p99 < 5 ms: %s)\n",
                frames, median, p99, ms.back(), p99 < 5.0 ? "met" : "MISSED");
    link.Close();
    ::close(master);
    ::close(slave);
    return 0;
}
