/*
 * Wraps a SerialDevice so that failed system calls become ECommError exceptions carrying the
 * system's error number. Open() is the exception: it reports failure by returning false. The
 * transfer calls need an open port and check for it first.
 */
#include "device/commport.h"
#include "device/portmap.h"
#include "shell/prompts.h"
#include <QCoreApplication>

ECommError::ECommError(int code, int osError)
    : KorvexError(
          QCoreApplication::translate("Device", "Communication error %1 (system error %2: %3)")
              .arg(code)
              .arg(osError)
              .arg(SerialDevice::errorText(osError))),
      m_code(code), m_osError(osError) {}

TCommPort::~TCommPort() = default; // the device closes itself

bool TCommPort::Open(int n) {
    // An open port is kept whatever n is: with port 3 open, Open(5) returns true and PortNumber()
    // stays 3. Close() must come first to change ports.
    if (IsOpen()) return true;
    if (n < 1 || n > 8) {
        Prompts::instance().message(nullptr, Prompts::Kind::Warning,
                                    QCoreApplication::translate("Device", "Error connection"),
                                    QCoreApplication::translate("Device", "Error."),
                                    QMessageBox::Ok, QMessageBox::Ok);
        m_portNum = 0;
        return false;
    }
    m_portNum = n;
    const SerialDevice::Timeouts timeouts{ReadIntervalMs, ReadTotalPerByteMs, ReadTotalConstantMs,
                                          WriteTotalPerByteMs, WriteTotalConstantMs};
    if (!m_device.open(portmap::devicePath(n), timeouts, QueueSize)) {
        m_portNum = 0;
        return false;
    }
    return true;
}

void TCommPort::Close() {
    if (!IsOpen()) return;
    // Cleared before the device is closed, so the number is 0 even when the close fails and
    // throws.
    m_portNum = 0;
    if (!m_device.close()) throw ECommError(ECommError::CloseFailed, m_device.lastError());
}

// The system error is 0 here because no system call was made.
void TCommPort::requireOpen() const {
    if (!IsOpen()) throw ECommError(ECommError::PortNotOpen, 0);
}

void TCommPort::Purge() {
    requireOpen();
    if (!m_device.purge()) throw ECommError(ECommError::PurgeFailed, m_device.lastError());
}

void TCommPort::WriteByte(char b) {
    requireOpen();
    bool written = false; // a time-out writes nothing, as the system reports it
    if (!m_device.writeByte(b, written))
        throw ECommError(ECommError::WriteFailed, m_device.lastError());
}

bool TCommPort::ReadByte(char& b) {
    requireOpen();
    bool got = false;
    // A time-out is not an error: the call succeeds with got still false. Only a failed read
    // throws.
    if (!m_device.readByte(b, got)) throw ECommError(ECommError::ReadFailed, m_device.lastError());
    return got;
}

int TCommPort::BytesWaiting() {
    requireOpen();
    int n = 0;
    if (!m_device.bytesWaiting(n)) throw ECommError(ECommError::StatusFailed, m_device.lastError());
    return n;
}

// Refused while open, since PortName() would otherwise name a port other than the open one. The
// range is checked later, in Open().
void TCommPort::SetPortNumber(int n) {
    if (IsOpen()) throw ECommError(ECommError::PortAlreadyOpen, 0);
    m_portNum = n;
}
