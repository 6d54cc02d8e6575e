// SerialDevice on POSIX systems: termios on a file descriptor; time-outs by poll.
#include "device/serialdevice.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

// The descriptor is closed directly, so a failure here is not recorded in m_lastError.
SerialDevice::~SerialDevice() {
    if (isOpen()) ::close(int(m_handle));
}

// The new descriptor stays in a local until every setting has been accepted, so a failed open
// leaves the object closed. A device that is already open returns true at once and keeps its old
// path and time-outs.
bool SerialDevice::open(const QString& path, const Timeouts& timeouts, int queueSize) {
    // The kernel's queues have a fixed size (4 KiB on Linux), already larger than asked for.
    Q_UNUSED(queueSize);
    if (isOpen()) return true;
    const QByteArray name = QFile::encodeName(path);
    // The descriptor never blocks: reads and writes are timed with poll.
    const int fd = ::open(name.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        m_lastError = errno;
        return false;
    }
    termios t{};
    // isatty turns away ordinary files before any terminal call. TIOCEXCL makes further opens by
    // ordinary processes fail while this one holds the port.
    bool ok = ::isatty(fd) && ::ioctl(fd, TIOCEXCL) == 0 && ::tcgetattr(fd, &t) == 0;
    if (ok) {
        cfmakeraw(&t);
        // CLOCAL ignores the carrier line, which a simple device may not drive; CREAD switches the
        // receiver on.
        t.c_cflag |= CLOCAL | CREAD;
        t.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS);
        // The character size is a field of several bits, so it must be cleared before CS8 goes in.
        t.c_cflag = (t.c_cflag & ~CSIZE) | CS8;
        t.c_iflag &= ~(IXON | IXOFF | IXANY);
        // With both values 0 a read returns at once with what is there; the waiting is left to
        // poll.
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        ok = cfsetispeed(&t, B9600) == 0 && cfsetospeed(&t, B9600) == 0 &&
             ::tcsetattr(fd, TCSANOW, &t) == 0;
    }
    if (!ok) {
        // The error is kept before ::close, which could overwrite errno.
        m_lastError = errno ? errno : ENOTTY;
        ::close(fd);
        return false;
    }
    m_handle = fd;
    m_timeouts = timeouts;
    // DTR off, RTS on. Pseudo-terminals have no modem lines: their refusal is harmless.
    int dtr = TIOCM_DTR, rts = TIOCM_RTS;
    (void)::ioctl(fd, TIOCMBIC, &dtr);
    (void)::ioctl(fd, TIOCMBIS, &rts);
    return true;
}

bool SerialDevice::close() {
    if (!isOpen()) return true;
    const int fd = int(m_handle);
    // The handle is forgotten before the close, so even a failed close leaves the object closed
    // and the descriptor is not closed twice.
    m_handle = InvalidHandle;
    (void)::ioctl(fd, TIOCNXCL);
    if (::close(fd) != 0) {
        m_lastError = errno;
        return false;
    }
    return true;
}

bool SerialDevice::purge() {
    if (::tcflush(int(m_handle), TCIOFLUSH) != 0) {
        m_lastError = errno;
        return false;
    }
    return true;
}

bool SerialDevice::writeByte(char b, bool& written) {
    written = false;
    const int fd = int(m_handle);
    pollfd p{fd, POLLOUT, 0};
    // The wait for one byte is the sum of both parts: 5 ms per byte and a constant of 50 ms give
    // 55 ms.
    const int r = ::poll(&p, 1, m_timeouts.writePerByteMs + m_timeouts.writeConstantMs);
    if (r < 0) {
        m_lastError = errno;
        return false;
    }
    if (r == 0) return true; // time-out: nothing written, as the system reports it
    // poll reports these conditions without being asked and counts them as ready, so they must be
    // ruled out before the write.
    if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) {
        m_lastError = EIO;
        return false;
    }
    const ssize_t n = ::write(fd, &b, 1);
    // EAGAIN means the queue had no room after all; it is reported like a time-out, as true with
    // `written` false.
    if (n < 0 && errno != EAGAIN) {
        m_lastError = errno;
        return false;
    }
    written = n == 1;
    return true;
}

bool SerialDevice::readByte(char& b, bool& got) {
    got = false;
    const int fd = int(m_handle);
    pollfd p{fd, POLLIN, 0};
    const int r = ::poll(&p, 1, m_timeouts.readPerByteMs + m_timeouts.readConstantMs);
    if (r < 0) {
        m_lastError = errno;
        return false;
    }
    // A time-out is no error: the result is true, `got` stays false and `b` is left untouched.
    if (r == 0) return true;
    const ssize_t n = ::read(fd, &b, 1);
    if (n < 0 && errno != EAGAIN) {
        m_lastError = errno;
        return false;
    }
    got = n == 1;
    return true;
}

bool SerialDevice::bytesWaiting(int& count) {
    count = 0;
    if (::ioctl(int(m_handle), FIONREAD, &count) != 0) {
        m_lastError = errno;
        return false;
    }
    return true;
}

QString SerialDevice::errorText(int osError) {
    return QString::fromLocal8Bit(std::strerror(osError));
}
