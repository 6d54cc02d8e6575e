#pragma once
// The diagnosis device as a simulator sees it: what it answers to the program's command
// characters, the test-voltage sweep, standby, touches, and a small command language that
// scripts it. It has no port and no clock: its front end tells it the time (milliseconds on any
// monotonic clock) and the bytes the program wrote, takes the frames it sends, and asks it when
// it next wants to be woken. Two front ends use it: devsim on a pseudo-terminal and
// SimulatedDeviceLink inside the program's process.
//
// Plain standard C++ (no Qt), so the pseudo-terminal front end stays a small program.
#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <vector>

class DeviceModel {
public:
    using Bytes = std::vector<std::uint8_t>;

    struct Options {
        int gapMs = 10;           // pause between two frames
        int standbyMs = 100;      // pause between two standby frames
        char mode = '0';          // mode digit reported at start
        double utest = 2.50;      // the sweep marks Utest as determined at this voltage...
        bool findUtest = true;    // ...or finds none
        double endVoltage = 3.97; // and ends with marker 0xC here
        int autoTouchMs = 0;      // in standby, touch a point this often (0 = never)
        unsigned seed = 12345;    // noise of touches
    };

    explicit DeviceModel(const Options& options, std::int64_t nowMs = 0);

    // The command language (one command a line, "#" starts a comment):
    //   mode D | report | utest V | noutest [V] | sweep | standby | touch I [N [NOISE]] | stop |
    //   gap MS | send HEX... | wait MS | silent | talk | unplug | quit
    // Commands wait in a list; "wait MS" holds the rest of the list back for MS milliseconds.
    void addCommand(const std::string& line);
    // Runs the commands of the list that are due at now.
    void runCommands(std::int64_t nowMs);

    // The program wrote these bytes.
    void receive(const std::uint8_t* data, std::size_t size, std::int64_t nowMs);
    // The frame to send at now, in one write; empty when none is due.
    Bytes nextFrame(std::int64_t nowMs);
    // The earliest time at which runCommands or nextFrame have something to do; -1 when only
    // bytes or a command from outside can give the device something to do.
    std::int64_t nextWakeMs() const;

    // "unplug" or "quit" ran: the device is gone.
    bool ended() const { return m_ended; }
    bool silent() const { return m_silent; }
    char mode() const { return m_mode; }

    // Told about every command that runs (a log) and about commands it does not know.
    std::function<void(const std::string& line)> onCommand;
    std::function<void(const std::string& word)> onUnknownCommand;

private:
    enum class Activity { None, Sweep, Standby, Touch };

    void command(const std::string& line, std::int64_t nowMs);
    void startSweep();
    void startStandby(std::int64_t nowMs);
    void touch(double current, int count, double noise);
    Bytes nextSweepFrame(std::int64_t nowMs);

    Options m_opt;
    char m_mode;
    bool m_silent = false;
    bool m_ended = false;
    // After "I": no standby frames until "i", "B" or "standby".
    bool m_pointMode = false;
    int m_settleMs = 50; // pause after an answer
    Activity m_activity = Activity::None;
    double m_sweepVoltage = 0.5;
    double m_utest;
    bool m_findUtest;
    double m_endVoltage;
    std::deque<Bytes> m_urgent; // answers to commands, before anything spontaneous
    std::deque<Bytes> m_queue;  // a touch in progress
    std::deque<std::string> m_commands;
    std::int64_t m_nextSend;
    std::int64_t m_nextStandby;
    std::int64_t m_commandsResume;
    std::int64_t m_nextTouch;
    std::mt19937 m_rng;
};

// Frame builders of the device's protocol (packed BCD).
namespace deviceframes {
// 0xE4..0xE8: signed integer, -99..999.
DeviceModel::Bytes integerFrame(std::uint8_t header, int value);
// 0xEB, 0xEC: current in microampere with one decimal, 0..99.9.
DeviceModel::Bytes currentFrame(std::uint8_t header, double current);
// 0xEA: current (whole microampere), voltage (two decimals), marker nibble.
DeviceModel::Bytes utestFrame(int current, double voltage, std::uint8_t marker);
} // namespace deviceframes
