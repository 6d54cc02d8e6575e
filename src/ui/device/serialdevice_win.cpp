// SerialDevice on Windows: the Win32 communications functions on a file handle, without
// overlapped I/O; the time-outs are the port's own (SetCommTimeouts).
#include "device/serialdevice.h"

#include <QCoreApplication>
#include <windows.h>

namespace {

// m_handle holds the handle as an integer; this turns it back for the Win32 calls.
HANDLE handleOf(std::intptr_t h) {
    return reinterpret_cast<HANDLE>(h);
}

} // namespace

SerialDevice::~SerialDevice() {
    if (isOpen()) CloseHandle(handleOf(m_handle));
}

// As on POSIX, an open device returns true unchanged, and m_handle is set only after the whole
// configuration has succeeded.
bool SerialDevice::open(const QString& path, const Timeouts& timeouts, int queueSize) {
    if (isOpen()) return true;
    // "COM10" and above are only reachable through the device namespace; it works for all.
    const QString name =
        path.startsWith(QLatin1String("\\\\")) ? path : QStringLiteral("\\\\.\\") + path;
    // Share mode 0 gives this process the port alone. Without FILE_FLAG_OVERLAPPED, ReadFile and
    // WriteFile return only when the byte is through or the time-outs have run out.
    HANDLE h = CreateFileW(reinterpret_cast<LPCWSTR>(name.utf16()), GENERIC_READ | GENERIC_WRITE, 0,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        m_lastError = int(GetLastError());
        return false;
    }
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    COMMTIMEOUTS t{};
    t.ReadIntervalTimeout = DWORD(timeouts.readIntervalMs);
    // The total time-out is the multiplier times the bytes asked for, plus the constant. Transfers
    // here are one byte long, so 5 and 50 give 55 ms.
    t.ReadTotalTimeoutMultiplier = DWORD(timeouts.readPerByteMs);
    t.ReadTotalTimeoutConstant = DWORD(timeouts.readConstantMs);
    t.WriteTotalTimeoutMultiplier = DWORD(timeouts.writePerByteMs);
    t.WriteTotalTimeoutConstant = DWORD(timeouts.writeConstantMs);
    // The current state is read first, so that the DCB fields not set below keep the driver's
    // values.
    bool ok = GetCommState(h, &dcb);
    if (ok) {
        dcb.BaudRate = CBR_9600;
        dcb.ByteSize = 8;
        dcb.Parity = NOPARITY;
        dcb.StopBits = ONESTOPBIT;
        // Windows supports binary mode only, so this must be TRUE.
        dcb.fBinary = TRUE;
        // With all handshaking off, no modem line holds back output, and XON and XOFF bytes pass
        // through as ordinary data.
        dcb.fOutxCtsFlow = FALSE;
        dcb.fOutxDsrFlow = FALSE;
        dcb.fDsrSensitivity = FALSE;
        dcb.fDtrControl = DTR_CONTROL_DISABLE;
        dcb.fRtsControl = RTS_CONTROL_DISABLE;
        dcb.fOutX = FALSE;
        dcb.fInX = FALSE;
        ok = SetCommState(h, &dcb) && SetupComm(h, DWORD(queueSize), DWORD(queueSize)) &&
             SetCommTimeouts(h, &t);
    }
    if (!ok) {
        // The error code is fetched before CloseHandle can replace it.
        m_lastError = int(GetLastError());
        CloseHandle(h);
        return false;
    }
    m_handle = reinterpret_cast<std::intptr_t>(h);
    m_timeouts = timeouts;
    // The DCB switched both lines off without handshaking, which leaves RTS free to be raised by
    // hand here. A refusal of either call does not fail the open.
    EscapeCommFunction(h, CLRDTR);
    EscapeCommFunction(h, SETRTS);
    return true;
}

bool SerialDevice::close() {
    if (!isOpen()) return true;
    HANDLE h = handleOf(m_handle);
    // Cleared first, so the object counts as closed even when CloseHandle fails.
    m_handle = InvalidHandle;
    if (!CloseHandle(h)) {
        m_lastError = int(GetLastError());
        return false;
    }
    return true;
}

bool SerialDevice::purge() {
    // The abort flags end pending reads and writes; the clear flags empty both queues.
    if (!PurgeComm(handleOf(m_handle),
                   PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR)) {
        m_lastError = int(GetLastError());
        return false;
    }
    return true;
}

bool SerialDevice::writeByte(char b, bool& written) {
    DWORD n = 0;
    written = false;
    if (!WriteFile(handleOf(m_handle), &b, 1, &n, nullptr)) {
        m_lastError = int(GetLastError());
        return false;
    }
    written = n == 1; // 0: the write time-out ran out
    return true;
}

bool SerialDevice::readByte(char& b, bool& got) {
    DWORD n = 0;
    got = false;
    if (!ReadFile(handleOf(m_handle), &b, 1, &n, nullptr)) {
        m_lastError = int(GetLastError());
        return false;
    }
    got = n == 1; // 0: the read time-outs ran out
    return true;
}

bool SerialDevice::bytesWaiting(int& count) {
    DWORD errors = 0;
    COMSTAT status{};
    count = 0;
    // The call also resets the port's error state; the line errors it returns in `errors` are not
    // passed on.
    if (!ClearCommError(handleOf(m_handle), &errors, &status)) {
        m_lastError = int(GetLastError());
        return false;
    }
    // Bytes received by the driver but not yet read.
    count = int(status.cbInQue);
    return true;
}

QString SerialDevice::errorText(int osError) {
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in `text`, hence
    // the cast of a pointer to a pointer. IGNORE_INSERTS leaves placeholders in the message alone,
    // since no arguments are given.
    const DWORD size = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, DWORD(osError), 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    // A size of 0 means the system has no text for the code, and code 5 then reads "error 5".
    // Trimming removes the line break that system messages end with.
    const QString result = size ? QString::fromWCharArray(text, int(size)).trimmed()
                                : QCoreApplication::translate("Device", "error %1").arg(osError);
    // The buffer came from the system, so LocalFree must release it, after `result` has copied the
    // text.
    if (text) LocalFree(text);
    return result;
}
