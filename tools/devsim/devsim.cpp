// devsim: a stand-in for the diagnosis device on a pseudo-terminal.
//
// Opens a pseudo-terminal pair, prints the path of the port end on the first line of its
// standard output, and then behaves as the device: answers "R" with the mode report, starts
// the KORVEX test-voltage sweep on "B", sends standby frames, point current frames for a
// touch and a point end frame. It is driven by a script file and/or commands on its standard
// input (see usage() or README.md beside this file). What the device does is DeviceModel's;
// this program only carries its frames over the pseudo-terminal on the real clock.
#include "device/devicemodel.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_stop = 0;
using Bytes = DeviceModel::Bytes;

const char* const kUsage = R"(usage: devsim [options]
  --link PATH     also place a symbolic link to the port at PATH (removed on exit)
  --script FILE   run the commands of FILE first (then those on standard input)
  --gap MS        pause between two frames (default 10)
  --standby MS    pause between two standby frames (default 100)
  --mode D        mode digit reported at start (default 0)
  --utest V       voltage at which the sweep marks Utest as determined (default 2.50)
  --no-utest      the sweep finds no Utest and ends with marker 0xC at 3.97 V
  --auto-touch MS in standby and while measuring points, touch a point every MS
                  milliseconds (a current of 1 to 14 microampere with a little noise): a
                  demonstration without hands
  --verbose       log what is received and sent to standard error
  --help          this text

The first line of standard output is the path of the port end of the pseudo-terminal.

Device behaviour: "R" is answered with "R" and the mode digit. "B" switches to KORVEX mode
(mode 2), reports "R2" and sweeps the test voltage from 0.50 V in 0.05 V steps with Utest
selection frames (0xEA), marking the frame at the Utest voltage with 0xB (or, with no Utest,
the 3.97 V frame with 0xC); then standby frames (0xE8) follow until a touch. "I" (Utest
determined, points follow) stops the standby frames: nothing is sent between touches until
"i" (standby again), "B" or the command standby. "Z" and anything else are accepted silently.

Commands (one per line, from --script and standard input; "#" starts a comment):
  mode D          set the mode digit and send its report ("R" D)
  report          send the current mode report
  utest V         the next sweep marks Utest as determined at V volts
  noutest [V]     the next sweep finds no Utest and ends with marker 0xC at V (default 3.97)
  sweep           start the sweep now (as after "B", without the "R2")
  standby         send standby frames until a touch
  touch I [N [NOISE]]
                  a touch: N point current frames (0xEB, default 80) of I microampere,
                  each off by up to +-NOISE (default 0), then a point end frame (0xEC)
  stop            send nothing spontaneous any more (answers "R" still)
  gap MS          pause between two frames
  send HEX...     write these bytes in one piece (e.g. "send EB 12 00 F5")
  wait MS         pause the command list for MS milliseconds
  silent          stop sending and answering (device switched off)
  talk            back from silent
  unplug          close the pseudo-terminal and end (the cable is pulled)
  quit            end
)";

struct Options {
    std::string link;
    std::string script;
    bool verbose = false;
    DeviceModel::Options device;
};

// Milliseconds on the steady clock, the model's time.
std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

class PtyDevice {
public:
    explicit PtyDevice(const Options& o) : opt(o), model(o.device, nowMs()) {
        model.onCommand = [this](const std::string& line) {
            if (opt.verbose) std::fprintf(stderr, "devsim command: %s\n", line.c_str());
        };
        model.onUnknownCommand = [](const std::string& word) {
            std::fprintf(stderr, "devsim: unknown command: %s\n", word.c_str());
        };
    }

    bool open() {
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
            std::perror("devsim: openpty");
            return false;
        }
        // Raw line: no echo, no line editing. The port end keeps this until the program
        // sets its own (the same) settings.
        termios t{};
        tcgetattr(slave, &t);
        cfmakeraw(&t);
        cfsetispeed(&t, B9600);
        cfsetospeed(&t, B9600);
        tcsetattr(slave, TCSANOW, &t);
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        // The port end stays open here too, so that the program closing its end does not
        // hang up the line.
        path = ttyname(slave);
        if (!opt.link.empty()) {
            ::unlink(opt.link.c_str());
            if (::symlink(path.c_str(), opt.link.c_str()) != 0) {
                std::perror("devsim: symlink");
                return false;
            }
        }
        return true;
    }

    void close() {
        if (master >= 0) ::close(master);
        if (slave >= 0) ::close(slave);
        master = slave = -1;
        if (!opt.link.empty()) ::unlink(opt.link.c_str());
    }

    // Runs until quit/unplug or a fatal error. The script's commands come first, then those
    // of standard input, all in the model's one command list.
    int run(std::istream* script) {
        std::printf("%s\n", path.c_str());
        std::fflush(stdout);
        std::string line;
        while (script && std::getline(*script, line))
            model.addCommand(line);
        bool stdinOpen = true;
        std::string stdinLine;
        while (!model.ended() && !g_stop) {
            model.runCommands(nowMs());
            if (model.ended()) break;

            pollfd fds[2];
            nfds_t n = 0;
            fds[n++] = {master, POLLIN, 0};
            if (stdinOpen) fds[n++] = {STDIN_FILENO, POLLIN, 0};
            const int r = ::poll(fds, n, pollTimeoutMs());
            if (r < 0 && errno != EINTR) return 1;
            if (r > 0 && (fds[0].revents & POLLIN)) receive();
            if (stdinOpen && r > 0 && (fds[1].revents & (POLLIN | POLLHUP))) {
                char buf[256];
                const ssize_t got = ::read(STDIN_FILENO, buf, sizeof buf);
                if (got <= 0) {
                    stdinOpen = false;
                } else {
                    stdinLine.append(buf, size_t(got));
                    size_t nl;
                    while ((nl = stdinLine.find('\n')) != std::string::npos) {
                        model.addCommand(stdinLine.substr(0, nl));
                        stdinLine.erase(0, nl + 1);
                    }
                    model.runCommands(nowMs());
                    if (model.ended()) break;
                }
            }
            const Bytes frame = model.nextFrame(nowMs());
            if (!frame.empty()) write(frame);
        }
        return 0;
    }

private:
    void log(const char* what, const Bytes& b) {
        if (!opt.verbose) return;
        std::fprintf(stderr, "devsim %s:", what);
        for (auto c : b)
            std::fprintf(stderr, " %02X", c);
        std::fprintf(stderr, "\n");
    }

    void receive() {
        std::uint8_t buf[512];
        const ssize_t got = ::read(master, buf, sizeof buf);
        if (got <= 0) return;
        log("received", Bytes(buf, buf + got));
        model.receive(buf, size_t(got), nowMs());
    }

    void write(const Bytes& frame) {
        if (master < 0) return;
        const ssize_t w = ::write(master, frame.data(), frame.size());
        if (w < 0 && errno != EAGAIN) std::perror("devsim: write");
        log("sent", frame);
    }

    // Until the model wants to be woken, but at least every 200 ms.
    int pollTimeoutMs() const {
        const std::int64_t wake = model.nextWakeMs();
        const std::int64_t now = nowMs();
        const std::int64_t until = wake < 0 ? now + 200 : std::min(wake, now + 200);
        return int(std::max<std::int64_t>(0, until - now));
    }

    Options opt;
    DeviceModel model;
    int master = -1;
    int slave = -1;
    std::string path;
};

} // namespace

int main(int argc, char** argv) {
    Options opt;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](const char* name) -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "devsim: %s needs a value\n", name);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--link")
            opt.link = value("--link");
        else if (a == "--script")
            opt.script = value("--script");
        else if (a == "--gap")
            opt.device.gapMs = std::atoi(value("--gap").c_str());
        else if (a == "--standby")
            opt.device.standbyMs = std::atoi(value("--standby").c_str());
        else if (a == "--mode")
            opt.device.mode = value("--mode")[0];
        else if (a == "--utest")
            opt.device.utest = std::atof(value("--utest").c_str());
        else if (a == "--no-utest")
            opt.device.findUtest = false;
        else if (a == "--verbose")
            opt.verbose = true;
        else if (a == "--auto-touch")
            opt.device.autoTouchMs = std::atoi(value("--auto-touch").c_str());
        else if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            std::fprintf(stderr, "devsim: unknown option %s\n%s", a.c_str(), kUsage);
            return 2;
        }
    }

    std::ifstream scriptFile;
    if (!opt.script.empty()) {
        scriptFile.open(opt.script);
        if (!scriptFile) {
            std::fprintf(stderr, "devsim: cannot read %s\n", opt.script.c_str());
            return 2;
        }
    }

    PtyDevice device(opt);
    if (!device.open()) return 1;
    auto onSignal = [](int) { g_stop = 1; };
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    std::signal(SIGPIPE, SIG_IGN);
    const int rc = device.run(scriptFile.is_open() ? &scriptFile : nullptr);
    device.close();
    return rc;
}
