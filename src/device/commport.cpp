/*
 * Drives one serial port through POSIX calls on a non-blocking descriptor. Open configures the
 * device and stores the descriptor only after every required step has succeeded; the transfer and
 * status methods check for an open port first and report system failures as ECommError. Waiting is
 * done by poll with a bounded time, so a silent device cannot hang the caller.
 */
#include "commport.h"
#include "portmap.h"
#include "shell/prompts.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

// An osError of 0 goes with the errors the class raises by itself, such as using a closed port.
ECommError::ECommError(int code, int osError)
    : KorvexError(QStringLiteral("Communication error %1 (system error %2: %3)")
                      .arg(code)
                      .arg(osError)
                      .arg(QString::fromLocal8Bit(std::strerror(osError)))),
      m_code(code), m_osError(osError) {}

// Closes quietly: unlike Close(), it ignores a failure, since a destructor must not throw.
TCommPort::~TCommPort() {
    if (m_fd >= 0) ::close(m_fd);
}

bool TCommPort::Open(int n) {
    // An open port is kept as it is, whatever n says.
    if (IsOpen()) return true;
    if (n < 1 || n > 8) {
        Prompts::instance().message(nullptr, Prompts::Kind::Warning,
                                    QStringLiteral("Error connection"), QStringLiteral("Error."),
                                    QMessageBox::Ok, QMessageBox::Ok);
        m_portNum = 0;
        return false;
    }
    m_portNum = n;
    const QByteArray path = QFile::encodeName(portmap::devicePath(n));
    // Existing devices only, not shared with anyone else.
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        m_portNum = 0;
        return false;
    }
    termios t{};
    // The order matters: a path that is not a terminal is turned down before exclusive use is
    // claimed or settings are read.
    bool ok = ::isatty(fd) && ::ioctl(fd, TIOCEXCL) == 0 && ::tcgetattr(fd, &t) == 0;
    if (ok) {
        cfmakeraw(&t);
        // CLOCAL ignores the modem status lines and CREAD enables the receiver; the lines below
        // give 8 data bits, no parity, one stop bit and no flow control.
        t.c_cflag |= CLOCAL | CREAD;
        t.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS);
        t.c_cflag = (t.c_cflag & ~CSIZE) | CS8;
        t.c_iflag &= ~(IXON | IXOFF | IXANY);
        // Reads are timed with poll; the descriptor itself never blocks.
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        ok = cfsetispeed(&t, B9600) == 0 && cfsetospeed(&t, B9600) == 0 &&
             ::tcsetattr(fd, TCSANOW, &t) == 0;
    }
    if (!ok) {
        ::close(fd);
        m_portNum = 0;
        return false;
    }
    m_fd = fd;
    // DTR off, RTS on. Pseudo-terminals have no modem lines: their refusal is harmless.
    int dtr = TIOCM_DTR, rts = TIOCM_RTS;
    (void)::ioctl(m_fd, TIOCMBIC, &dtr);
    (void)::ioctl(m_fd, TIOCMBIS, &rts);
    return true;
}

void TCommPort::Close() {
    if (!IsOpen()) return;
    const int fd = m_fd;
    // Cleared before the system call, so the object counts as closed even if close() fails and the
    // destructor cannot close the same number twice.
    m_fd = -1;
    m_portNum = 0;
    (void)::ioctl(fd, TIOCNXCL);
    if (::close(fd) != 0) throw ECommError(ECommError::CloseFailed, errno);
}

void TCommPort::requireOpen() const {
    if (!IsOpen()) throw ECommError(ECommError::PortNotOpen, 0);
}

void TCommPort::Purge() {
    requireOpen();
    // Discards both input not yet read and output not yet sent.
    if (::tcflush(m_fd, TCIOFLUSH) != 0) throw ECommError(ECommError::PurgeFailed, errno);
}

void TCommPort::WriteByte(char b) {
    requireOpen();
    pollfd p{m_fd, POLLOUT, 0};
    const int r = ::poll(&p, 1, WriteTotalPerByteMs + WriteTotalConstantMs);
    if (r < 0) throw ECommError(ECommError::WriteFailed, errno);
    if (r == 0) return; // time-out: nothing written, as the system reports it
    // poll reports these conditions in revents without setting errno, hence the fixed EIO.
    if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) throw ECommError(ECommError::WriteFailed, EIO);
    // EAGAIN is handled like the time-out above: the byte is not written and no exception is
    // thrown.
    if (::write(m_fd, &b, 1) < 0 && errno != EAGAIN)
        throw ECommError(ECommError::WriteFailed, errno);
}

// False means no byte came in time, or that read() had none to give; b is then left unchanged.
bool TCommPort::ReadByte(char& b) {
    requireOpen();
    pollfd p{m_fd, POLLIN, 0};
    const int r = ::poll(&p, 1, ReadTotalPerByteMs + ReadTotalConstantMs);
    if (r < 0) throw ECommError(ECommError::ReadFailed, errno);
    if (r == 0) return false;
    const ssize_t n = ::read(m_fd, &b, 1);
    if (n < 0 && errno != EAGAIN) throw ECommError(ECommError::ReadFailed, errno);
    return n == 1;
}

int TCommPort::BytesWaiting() {
    requireOpen();
    int n = 0;
    if (::ioctl(m_fd, FIONREAD, &n) != 0) throw ECommError(ECommError::StatusFailed, errno);
    return n;
}

void TCommPort::SetPortNumber(int n) {
    // The number identifies the open device, so it may change only while the port is closed. No
    // range check is made here; Open checks its own argument.
    if (IsOpen()) throw ECommError(ECommError::PortAlreadyOpen, 0);
    m_portNum = n;
}
