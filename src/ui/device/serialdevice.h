#pragma once
// The operating system's side of TCommPort: one raw serial device, opened by its path with the
// line settings of the port search (9600 baud, 8 data bits, no parity, 1 stop bit, no flow
// control, not shared; DTR off and RTS on once open). One implementation per platform, chosen
// by the build: serialdevice_posix.cpp (termios) and serialdevice_win.cpp (Win32
// communications functions). Failures return false and keep the system's error number.
#include <QString>
#include <cstdint>

class SerialDevice {
public:
    struct Timeouts {
        int readIntervalMs; // longest gap between two bytes of one read
        int readPerByteMs;  // a read waits at most readPerByteMs per byte + readConstantMs
        int readConstantMs;
        int writePerByteMs; // a write waits at most writePerByteMs per byte + writeConstantMs
        int writeConstantMs;
    };

    SerialDevice() = default;
    ~SerialDevice();
    SerialDevice(const SerialDevice&) = delete;
    SerialDevice& operator=(const SerialDevice&) = delete;

    // Existing devices only. `queueSize` is asked for both directions where the system lets
    // the program choose it.
    bool open(const QString& path, const Timeouts& timeouts, int queueSize);
    bool isOpen() const { return m_handle != InvalidHandle; }
    // Closes even when the system reports an error; false then.
    bool close();
    // Drops what is queued in both directions.
    bool purge();
    // One byte; `written` is false when the write time-out ran out first.
    bool writeByte(char b, bool& written);
    // One byte within the read time-outs; `got` is false when none came in time.
    bool readByte(char& b, bool& got);
    bool bytesWaiting(int& count);

    int lastError() const { return m_lastError; }
    // The system's text for one of its error numbers.
    static QString errorText(int osError);

private:
    static constexpr std::intptr_t InvalidHandle = -1; // also INVALID_HANDLE_VALUE's value
    std::intptr_t m_handle = InvalidHandle;            // file descriptor or HANDLE
    Timeouts m_timeouts{};
    int m_lastError = 0;
};
