#pragma once
// TCommPort: the port search's own small serial class, straight on the operating system's
// serial interface (SerialDevice: termios or the Win32 communications functions), through the
// same port-number mapping as the main link.
// 9600 baud 8N1, no flow control; reads wait at most 10 ms between bytes and 1 ms per byte
// + 250 ms in all, writes at most 1 ms per byte + 250 ms.
#include "device/serialdevice.h"
#include "base/korvexerror.h"

#include <QString>

// Error of TCommPort: a code of the list below and the system's error number (errno, or
// GetLastError on Windows).
class ECommError : public KorvexError {
public:
    enum Code {
        PortAlreadyOpen = 6,
        PortNotOpen = 7,
        WriteFailed = 9,
        ReadFailed = 10,
        CloseFailed = 11,
        PurgeFailed = 12,
        StatusFailed = 18,
    };
    ECommError(int code, int osError);
    int code() const { return m_code; }
    int osError() const { return m_osError; }

private:
    int m_code;
    int m_osError;
};

class TCommPort {
public:
    TCommPort() = default;
    ~TCommPort();
    TCommPort(const TCommPort&) = delete;
    TCommPort& operator=(const TCommPort&) = delete;

    // Opens port number n (1..8). A number outside that range shows "Error." and fails.
    bool Open(int n);
    void Close();
    bool IsOpen() const { return m_device.isOpen(); }
    void Purge();
    void WriteByte(char b);
    // One byte within the read time-outs; false when none came in time.
    bool ReadByte(char& b);
    int BytesWaiting();
    void SetPortNumber(int n);
    int PortNumber() const { return m_portNum; }
    QString PortName() const { return QStringLiteral("COM%1").arg(m_portNum); }

    // Time-outs in milliseconds.
    static constexpr int ReadIntervalMs = 10;
    static constexpr int ReadTotalPerByteMs = 1;
    static constexpr int ReadTotalConstantMs = 250;
    static constexpr int WriteTotalPerByteMs = 1;
    static constexpr int WriteTotalConstantMs = 250;
    // Queue sizes asked for (Windows sets them; the Linux kernel's own are fixed at 4 KiB,
    // already larger than what the search ever has in flight).
    static constexpr int QueueSize = 1024;

private:
    void requireOpen() const;
    SerialDevice m_device;
    int m_portNum = 0;
};
