/*
 * Simulates the device as a state machine driven by calls that pass in the time. Received bytes
 * and scripted commands change the activity and fill two queues, one for answers and one for a
 * touch. nextFrame hands out at most one frame per call: answers first, then the touch, then
 * sweep, automatic touch or standby frames made on demand. nextWakeMs mirrors that order to tell
 * the caller when to come back.
 */
#include "device/devicemodel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace deviceframes {

namespace {
// Packs the last two decimal digits into one byte, tens in the high nibble: 47 becomes 0x47.
std::uint8_t bcd(int v) {
    v = std::abs(v) % 100;
    return std::uint8_t(((v / 10) << 4) | (v % 10));
}
} // namespace

DeviceModel::Bytes integerFrame(std::uint8_t header, int value) {
    value = std::clamp(value, -99, 999);
    // The low nibble of byte 3 holds either the hundreds or 0xF as the minus sign, so a negative
    // value has just two digits: -7 gives 07 00 FF after the header, 250 gives 50 00 F2.
    if (value < 0) return {header, bcd(-value), 0x00, 0xFF};
    return {header, bcd(value % 100), 0x00, std::uint8_t(0xF0 | (value / 100))};
}

DeviceModel::Bytes currentFrame(std::uint8_t header, double current) {
    const int tenths = std::clamp(int(std::lround(current * 10)), 0, 999);
    return {header, bcd(tenths / 10), 0x00, std::uint8_t(0xF0 | (tenths % 10))};
}

DeviceModel::Bytes utestFrame(int current, double voltage, std::uint8_t marker) {
    current = std::clamp(current, 0, 999);
    // For 9 microampere at 2.50 V with marker 0xB, cents is 250 and the frame is EA 09 00 B0 00 50
    // 00 02.
    const int cents = std::clamp(int(std::lround(voltage * 100)), 0, 9999);
    return {0xEA, bcd(current % 100), 0x00, std::uint8_t((marker << 4) | (current / 100)),
            0x00, bcd(cents % 100),   0x00, bcd(cents / 100)};
}

} // namespace deviceframes

using namespace deviceframes;

// The timers start at nowMs, so nothing is held back, yet no frame goes out until a command or a
// received byte starts an activity or queues an answer.
DeviceModel::DeviceModel(const Options& options, std::int64_t nowMs)
    : m_opt(options), m_mode(options.mode), m_utest(options.utest), m_findUtest(options.findUtest),
      m_endVoltage(options.endVoltage), m_nextSend(nowMs), m_nextStandby(nowMs),
      m_commandsResume(nowMs), m_nextTouch(nowMs), m_rng(options.seed) {}

void DeviceModel::addCommand(const std::string& line) {
    m_commands.push_back(line);
}

void DeviceModel::runCommands(std::int64_t nowMs) {
    // The due time is checked again before each command, because a "wait" that has just run moves
    // m_commandsResume ahead and must hold back the rest of the list.
    while (!m_ended && !m_commands.empty() && nowMs >= m_commandsResume) {
        const std::string line = m_commands.front();
        m_commands.pop_front();
        command(line, nowMs);
    }
}

void DeviceModel::receive(const std::uint8_t* data, std::size_t size, std::int64_t nowMs) {
    if (m_silent || m_ended) return;
    for (std::size_t i = 0; i < size; ++i) {
        switch (data[i]) {
        case 'R':
            // The answer goes before anything spontaneous still queued.
            m_urgent.push_back({'R', std::uint8_t(m_mode)});
            break;
        case 'I':
            // Utest determined, the points are measured: the device leaves its standby frames
            // and sends nothing between touches, until "i" or "B".
            m_pointMode = true;
            if (m_activity == Activity::Standby) m_activity = Activity::None;
            m_nextTouch = nowMs + m_opt.autoTouchMs;
            break;
        case 'i':
            if (m_pointMode) {
                m_pointMode = false;
                // A touch still running is left alone: with m_pointMode now false, nextFrame
                // enters standby after its last frame.
                if (m_activity == Activity::None) startStandby(nowMs);
            }
            break;
        case 'B':
            m_pointMode = false;
            m_mode = '2';
            m_urgent.push_back({'R', '2'});
            startSweep();
            // The device switches over before it sweeps: the report stands alone, long enough
            // for the program, which looks for it from a second after "B" on.
            m_settleMs = 1500;
            break;
        default: // "Z" and anything else: nothing to say
            break;
        }
    }
}

void DeviceModel::startSweep() {
    m_activity = Activity::Sweep;
    m_sweepVoltage = 0.50;
    m_queue.clear();
}

void DeviceModel::startStandby(std::int64_t nowMs) {
    m_activity = Activity::Standby;
    m_queue.clear();
    m_nextTouch = nowMs + m_opt.autoTouchMs;
}

// One frame per write, paced: gapMs between frames, longer after an answer.
DeviceModel::Bytes DeviceModel::nextFrame(std::int64_t nowMs) {
    if (m_silent || m_ended || nowMs < m_nextSend) return {};
    Bytes frame;
    int pauseMs = m_opt.gapMs;
    if (!m_urgent.empty()) {
        frame = m_urgent.front();
        m_urgent.pop_front();
        // An answer is followed by a longer pause, so that it reaches the program alone.
        pauseMs = std::max(pauseMs, m_settleMs);
        // The 1500 ms set by "B" hold for one answer; the next gets 50 ms again, or gapMs if that
        // is longer.
        m_settleMs = 50;
    } else if (!m_queue.empty()) {
        frame = m_queue.front();
        m_queue.pop_front();
        if (m_queue.empty() && m_activity == Activity::Touch) {
            if (m_pointMode) {
                m_activity = Activity::None; // ready for the next point
                m_nextTouch = nowMs + m_opt.autoTouchMs;
            } else {
                startStandby(nowMs);
            }
        }
    } else if (m_activity == Activity::Sweep) {
        frame = nextSweepFrame(nowMs);
    } else if ((m_activity == Activity::Standby || (m_activity == Activity::None && m_pointMode)) &&
               m_opt.autoTouchMs > 0 && nowMs >= m_nextTouch) {
        std::uniform_int_distribution<int> level(10, 140);
        touch(level(m_rng) / 10.0, 80, 0.2);
        // touch() queues at least its end frame, so front() has a frame to take; the others follow
        // through the queue branch above.
        frame = m_queue.front();
        m_queue.pop_front();
    } else if (m_activity == Activity::Standby) {
        if (nowMs < m_nextStandby) return {};
        frame = integerFrame(0xE8, 0);
        m_nextStandby = nowMs + m_opt.standbyMs;
    } else {
        return {};
    }
    m_nextSend = nowMs + pauseMs;
    return frame;
}

DeviceModel::Bytes DeviceModel::nextSweepFrame(std::int64_t nowMs) {
    const double v = m_sweepVoltage;
    const int current = int(std::lround(v * v * 1.5));
    std::uint8_t marker = 0xF;
    // The tolerance absorbs the rounding error of repeated 0.05 steps. With Utest at 2.50 the 41st
    // frame, counting the one at 0.50, carries 0xB and 9 microampere. Without Utest and with an
    // end voltage of 3.97, the step after 3.95 is 4.00, which the min below sends as 3.97.
    if (m_findUtest && v + 1e-9 >= m_utest) {
        marker = 0xB;
    } else if (!m_findUtest && v + 1e-9 >= m_endVoltage) {
        marker = 0xC;
    }
    const Bytes frame =
        utestFrame(current, m_findUtest ? std::min(v, m_utest) : std::min(v, m_endVoltage), marker);
    if (marker != 0xF) {
        startStandby(nowMs);
        // startStandby leaves m_nextStandby as it was; setting it here keeps the first standby
        // frame a full standbyMs behind the sweep's last frame.
        m_nextStandby = nowMs + m_opt.standbyMs;
    } else {
        m_sweepVoltage += 0.05;
    }
    return frame;
}

std::int64_t DeviceModel::nextWakeMs() const {
    std::int64_t wake = -1;
    auto consider = [&wake](std::int64_t t) { wake = wake < 0 ? t : std::min(wake, t); };
    if (!m_ended && !m_silent) {
        if (!m_urgent.empty() || !m_queue.empty() || m_activity == Activity::Sweep) {
            consider(m_nextSend);
        } else if (m_activity == Activity::None && m_pointMode && m_opt.autoTouchMs > 0) {
            consider(std::max(m_nextSend, m_nextTouch));
        } else if (m_activity == Activity::Standby) {
            // The earlier of the two events counts, but not before the send gap is over: with
            // standby due at 1100, a touch at 1050 and m_nextSend at 1060, the wake time is 1060.
            const std::int64_t next =
                m_opt.autoTouchMs > 0 ? std::min(m_nextStandby, m_nextTouch) : m_nextStandby;
            consider(std::max(m_nextSend, next));
        }
    }
    // Kept outside the silence check, since a silent device must still wake to run a "talk" from
    // its list.
    if (!m_ended && !m_commands.empty()) consider(m_commandsResume);
    return wake;
}

void DeviceModel::command(const std::string& text, std::int64_t nowMs) {
    std::string line = text;
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream in(line);
    std::string word;
    if (!(in >> word)) return;
    if (onCommand) onCommand(line);
    if (word == "mode") {
        std::string d;
        in >> d;
        if (!d.empty()) m_mode = d[0];
        m_urgent.push_back({'R', std::uint8_t(m_mode)});
    } else if (word == "report") {
        m_urgent.push_back({'R', std::uint8_t(m_mode)});
    } else if (word == "utest") {
        in >> m_utest;
        m_findUtest = true;
    } else if (word == "noutest") {
        m_findUtest = false;
        double v;
        if (in >> v) m_endVoltage = v;
    } else if (word == "sweep") {
        startSweep();
    } else if (word == "standby") {
        m_pointMode = false; // fallen back to standby
        startStandby(nowMs);
    } else if (word == "touch") {
        // Missing arguments keep these defaults: "touch 12.3" queues 80 equal frames of 12.3 and
        // the end frame.
        double current = 5.0, noise = 0.0;
        int count = 80;
        in >> current;
        in >> count;
        in >> noise;
        touch(current, std::max(0, count), std::max(0.0, noise));
    } else if (word == "stop") {
        m_activity = Activity::None;
        m_pointMode = false;
        m_queue.clear();
    } else if (word == "gap") {
        in >> m_opt.gapMs;
    } else if (word == "send") {
        Bytes raw;
        std::string hex;
        while (in >> hex)
            raw.push_back(std::uint8_t(std::strtoul(hex.c_str(), nullptr, 16)));
        if (!raw.empty()) m_urgent.push_back(raw);
    } else if (word == "wait") {
        int ms = 0;
        in >> ms;
        m_commandsResume = nowMs + ms;
    } else if (word == "silent") {
        m_silent = true;
        // Just the answers are dropped. m_queue and m_activity stay, so after "talk" a touch or
        // sweep goes on where it stopped.
        m_urgent.clear();
    } else if (word == "talk") {
        m_silent = false;
    } else if (word == "unplug" || word == "quit") {
        m_ended = true;
    } else if (onUnknownCommand) {
        onUnknownCommand(word);
    }
}

void DeviceModel::touch(double current, int count, double noise) {
    std::uniform_real_distribution<double> spread(-noise, noise);
    m_queue.clear();
    double value = current;
    for (int i = 0; i < count; ++i) {
        // The noise is added to current, not to the previous value, so the readings do not drift;
        // the floor of 0 matches what a current frame can hold.
        value = std::max(0.0, current + (noise > 0 ? spread(m_rng) : 0.0));
        m_queue.push_back(currentFrame(0xEB, value));
    }
    // The end frame repeats the last reading, or carries current itself when count is 0.
    m_queue.push_back(currentFrame(0xEC, value));
    m_activity = Activity::Touch;
}
