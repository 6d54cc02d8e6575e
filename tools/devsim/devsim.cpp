// devsim: a stand-in for the diagnosis device on a pseudo-terminal.
//
// Opens a pseudo-terminal pair, prints the path of the port end on the first line of its
// standard output, and then behaves as the device: answers "R" with the mode report, starts
// the KORVEX test-voltage sweep on "B", sends standby frames, point current frames for a
// touch and a point end frame. It is driven by a script file and/or commands on its standard
// input (see usage() or README.md beside this file).
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <poll.h>
#include <pty.h>
#include <random>
#include <sstream>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
volatile std::sig_atomic_t g_stop = 0;
using Bytes = std::vector<std::uint8_t>;

const char* const kUsage = R"(usage: devsim [options]
  --link PATH     also place a symbolic link to the port at PATH (removed on exit)
  --script FILE   run the commands of FILE first (then those on standard input)
  --gap MS        pause between two frames (default 10)
  --standby MS    pause between two standby frames (default 100)
  --mode D        mode digit reported at start (default 0)
  --utest V       voltage at which the sweep marks Utest as determined (default 2.50)
  --no-utest      the sweep finds no Utest and ends with marker 0xC at 3.97 V
  --auto-touch MS while in standby, touch a point every MS milliseconds (a current of
                  1 to 14 microampere with a little noise): a demonstration without hands
  --verbose       log what is received and sent to standard error
  --help          this text

The first line of standard output is the path of the port end of the pseudo-terminal.

Device behaviour: "R" is answered with "R" and the mode digit. "B" switches to KORVEX mode
(mode 2), reports "R2" and sweeps the test voltage from 0.50 V in 0.05 V steps with Utest
selection frames (0xEA), marking the frame at the Utest voltage with 0xB (or, with no Utest,
the 3.97 V frame with 0xC); then standby frames (0xE8) follow until a touch. "i", "Z", "I"
and anything else are accepted silently.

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
    int gapMs = 10;
    int standbyMs = 100;
    char mode = '0';
    double utest = 2.50;
    bool findUtest = true;
    double endVoltage = 3.97;
    bool verbose = false;
    int autoTouchMs = 0;
};

std::uint8_t bcd(int v) {
    v = std::abs(v) % 100;
    return std::uint8_t(((v / 10) << 4) | (v % 10));
}

// 0xE4..0xE8: signed integer, -99..999.
Bytes integerFrame(std::uint8_t header, int value) {
    value = std::clamp(value, -99, 999);
    if (value < 0) return {header, bcd(-value), 0x00, 0xFF};
    return {header, bcd(value % 100), 0x00, std::uint8_t(0xF0 | (value / 100))};
}

// 0xEB, 0xEC: current in microampere with one decimal, 0..99.9.
Bytes currentFrame(std::uint8_t header, double current) {
    const int tenths = std::clamp(int(std::lround(current * 10)), 0, 999);
    return {header, bcd(tenths / 10), 0x00, std::uint8_t(0xF0 | (tenths % 10))};
}

// 0xEA: current (whole microampere), voltage (two decimals), marker nibble.
Bytes utestFrame(int current, double voltage, std::uint8_t marker) {
    current = std::clamp(current, 0, 999);
    const int cents = std::clamp(int(std::lround(voltage * 100)), 0, 9999);
    return {0xEA, bcd(current % 100), 0x00, std::uint8_t((marker << 4) | (current / 100)),
            0x00, bcd(cents % 100),   0x00, bcd(cents / 100)};
}

class Device {
public:
    explicit Device(const Options& o) : opt(o), mode(o.mode) {}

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

    // Runs until quit/unplug or a fatal error.
    int run(std::istream* script) {
        std::printf("%s\n", path.c_str());
        std::fflush(stdout);
        bool stdinOpen = true;
        std::string stdinLine;
        while (!done && !g_stop) {
            // Commands of the script, unless it is waiting.
            while (script && !done && Clock::now() >= scriptResume) {
                std::string line;
                if (!std::getline(*script, line)) {
                    script = nullptr;
                    break;
                }
                command(line);
            }
            if (done) break;

            pollfd fds[2];
            int n = 0;
            fds[n++] = {master, POLLIN, 0};
            const bool readStdin = stdinOpen && !script;
            if (readStdin) fds[n++] = {STDIN_FILENO, POLLIN, 0};
            const int timeout = nextTimeoutMs(script != nullptr);
            const int r = ::poll(fds, nfds_t(n), timeout);
            if (r < 0 && errno != EINTR) return 1;
            if (r > 0 && (fds[0].revents & POLLIN)) receive();
            if (readStdin && r > 0 && (fds[1].revents & (POLLIN | POLLHUP))) {
                char buf[256];
                const ssize_t got = ::read(STDIN_FILENO, buf, sizeof buf);
                if (got <= 0) {
                    stdinOpen = false;
                } else {
                    stdinLine.append(buf, size_t(got));
                    size_t nl;
                    while ((nl = stdinLine.find('\n')) != std::string::npos && !done) {
                        command(stdinLine.substr(0, nl));
                        stdinLine.erase(0, nl + 1);
                    }
                }
            }
            pump();
        }
        return 0;
    }

private:
    enum class Activity { None, Sweep, Standby, Touch };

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
        if (silent) return;
        for (ssize_t i = 0; i < got; ++i) {
            switch (buf[i]) {
            case 'R':
                // The answer goes before anything spontaneous still queued.
                urgent.push_back({'R', std::uint8_t(mode)});
                break;
            case 'B':
                mode = '2';
                urgent.push_back({'R', '2'});
                startSweep();
                // The device switches over before it sweeps: the report stands alone.
                settleMs = 200;
                break;
            default: // "i", "Z", "I" and anything else: nothing to say
                break;
            }
        }
    }

    void startSweep() {
        activity = Activity::Sweep;
        sweepVoltage = 0.50;
        queue.clear();
    }

    void startStandby() {
        activity = Activity::Standby;
        queue.clear();
        nextTouch = Clock::now() + std::chrono::milliseconds(opt.autoTouchMs);
    }

    // What to send next, one frame per write, paced.
    void pump() {
        const auto now = Clock::now();
        if (silent || now < nextSend) return;
        Bytes frame;
        int pauseMs = opt.gapMs;
        if (!urgent.empty()) {
            frame = urgent.front();
            urgent.pop_front();
            // An answer is followed by a longer pause, so that it reaches the program alone.
            pauseMs = std::max(pauseMs, settleMs);
            settleMs = 50;
        } else if (!queue.empty()) {
            frame = queue.front();
            queue.pop_front();
            if (queue.empty() && activity == Activity::Touch) startStandby();
        } else if (activity == Activity::Sweep) {
            frame = nextSweepFrame();
        } else if (activity == Activity::Standby && opt.autoTouchMs > 0 && now >= nextTouch) {
            std::uniform_int_distribution<int> level(10, 140);
            touch(level(rng) / 10.0, 80, 0.2);
            frame = queue.front();
            queue.pop_front();
        } else if (activity == Activity::Standby) {
            if (now < nextStandby) return;
            frame = integerFrame(0xE8, 0);
            nextStandby = now + std::chrono::milliseconds(opt.standbyMs);
        } else {
            return;
        }
        write(frame);
        nextSend = now + std::chrono::milliseconds(pauseMs);
    }

    Bytes nextSweepFrame() {
        const double v = sweepVoltage;
        const int current = int(std::lround(v * v * 1.5));
        std::uint8_t marker = 0xF;
        if (findUtest && v + 1e-9 >= utest) {
            marker = 0xB;
        } else if (!findUtest && v + 1e-9 >= endVoltage) {
            marker = 0xC;
        }
        const Bytes frame =
            utestFrame(current, findUtest ? std::min(v, utest) : std::min(v, endVoltage), marker);
        if (marker != 0xF) {
            startStandby();
            nextStandby = Clock::now() + std::chrono::milliseconds(opt.standbyMs);
        } else {
            sweepVoltage += 0.05;
        }
        return frame;
    }

    void write(const Bytes& frame) {
        if (master < 0) return;
        const ssize_t w = ::write(master, frame.data(), frame.size());
        if (w < 0 && errno != EAGAIN) std::perror("devsim: write");
        log("sent", frame);
    }

    int nextTimeoutMs(bool scriptWaiting) {
        const auto now = Clock::now();
        auto until = now + std::chrono::milliseconds(200);
        if (!silent) {
            if (!urgent.empty() || !queue.empty() || activity == Activity::Sweep)
                until = std::min(until, nextSend);
            else if (activity == Activity::Standby)
                until = std::min(until, std::max(nextSend, nextStandby));
        }
        if (scriptWaiting) until = std::min(until, scriptResume);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
        return int(std::max<long long>(0, ms));
    }

    void command(std::string line) {
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream in(line);
        std::string word;
        if (!(in >> word)) return;
        if (opt.verbose) std::fprintf(stderr, "devsim command: %s\n", line.c_str());
        if (word == "mode") {
            std::string d;
            in >> d;
            if (!d.empty()) mode = d[0];
            urgent.push_back({'R', std::uint8_t(mode)});
        } else if (word == "report") {
            urgent.push_back({'R', std::uint8_t(mode)});
        } else if (word == "utest") {
            in >> utest;
            findUtest = true;
        } else if (word == "noutest") {
            findUtest = false;
            double v;
            if (in >> v) endVoltage = v;
        } else if (word == "sweep") {
            startSweep();
        } else if (word == "standby") {
            startStandby();
        } else if (word == "touch") {
            double current = 5.0, noise = 0.0;
            int count = 80;
            in >> current;
            in >> count;
            in >> noise;
            touch(current, std::max(0, count), std::max(0.0, noise));
        } else if (word == "stop") {
            activity = Activity::None;
            queue.clear();
        } else if (word == "gap") {
            in >> opt.gapMs;
        } else if (word == "send") {
            Bytes raw;
            std::string hex;
            while (in >> hex)
                raw.push_back(std::uint8_t(std::strtoul(hex.c_str(), nullptr, 16)));
            if (!raw.empty()) urgent.push_back(raw);
        } else if (word == "wait") {
            int ms = 0;
            in >> ms;
            scriptResume = Clock::now() + std::chrono::milliseconds(ms);
        } else if (word == "silent") {
            silent = true;
            urgent.clear();
        } else if (word == "talk") {
            silent = false;
        } else if (word == "unplug" || word == "quit") {
            done = true;
        } else {
            std::fprintf(stderr, "devsim: unknown command: %s\n", word.c_str());
        }
    }

    void touch(double current, int count, double noise) {
        std::uniform_real_distribution<double> spread(-noise, noise);
        queue.clear();
        double value = current;
        for (int i = 0; i < count; ++i) {
            value = std::max(0.0, current + (noise > 0 ? spread(rng) : 0.0));
            queue.push_back(currentFrame(0xEB, value));
        }
        queue.push_back(currentFrame(0xEC, value));
        activity = Activity::Touch;
    }

    Options opt;
    int master = -1;
    int slave = -1;
    std::string path;
    char mode;
    bool silent = false;
    bool done = false;
    int settleMs = 50; // pause after an answer
    Activity activity = Activity::None;
    double sweepVoltage = 0.5;
    double utest = opt.utest;
    bool findUtest = opt.findUtest;
    double endVoltage = opt.endVoltage;
    std::deque<Bytes> urgent; // answers to commands
    std::deque<Bytes> queue;  // a touch in progress
    Clock::time_point nextSend = Clock::now();
    Clock::time_point nextStandby = Clock::now();
    Clock::time_point scriptResume = Clock::now();
    Clock::time_point nextTouch = Clock::now();
    std::mt19937 rng{12345};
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
            opt.gapMs = std::atoi(value("--gap").c_str());
        else if (a == "--standby")
            opt.standbyMs = std::atoi(value("--standby").c_str());
        else if (a == "--mode")
            opt.mode = value("--mode")[0];
        else if (a == "--utest")
            opt.utest = std::atof(value("--utest").c_str());
        else if (a == "--no-utest")
            opt.findUtest = false;
        else if (a == "--verbose")
            opt.verbose = true;
        else if (a == "--auto-touch")
            opt.autoTouchMs = std::atoi(value("--auto-touch").c_str());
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

    Device device(opt);
    if (!device.open()) return 1;
    auto onSignal = [](int) { g_stop = 1; };
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    std::signal(SIGPIPE, SIG_IGN);
    const int rc = device.run(scriptFile.is_open() ? &scriptFile : nullptr);
    device.close();
    return rc;
}
