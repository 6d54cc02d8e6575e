#pragma once
// A pseudo-terminal pair for tests: the port end is opened by the code under test through its
// path, the device end (master) is written and read here. A second descriptor keeps the port
// end open, so the line does not hang up while the code under test has it closed.
#include <QByteArray>
#include <QString>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

class PtyPair {
public:
    PtyPair() {
        if (openpty(&m_master, &m_slave, nullptr, nullptr, nullptr) != 0) return;
        termios t{};
        tcgetattr(m_slave, &t);
        cfmakeraw(&t);
        tcsetattr(m_slave, TCSANOW, &t);
        fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
        m_path = QString::fromLocal8Bit(ttyname(m_slave));
    }
    ~PtyPair() { hangUp(); }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool ok() const { return m_master >= 0 && !m_path.isEmpty(); }
    QString portPath() const { return m_path; }

    // The device sends.
    void send(const QByteArray& bytes) {
        if (m_master >= 0) (void)::write(m_master, bytes.constData(), size_t(bytes.size()));
    }
    // Everything the program wrote since the last clearReceived().
    QByteArray received() {
        char buf[4096];
        ssize_t n;
        while (m_master >= 0 && (n = ::read(m_master, buf, sizeof buf)) > 0)
            m_in.append(buf, n);
        return m_in;
    }
    void clearReceived() {
        received();
        m_in.clear();
    }
    // The device goes away: both of our ends close.
    void hangUp() {
        if (m_master >= 0) ::close(m_master);
        if (m_slave >= 0) ::close(m_slave);
        m_master = m_slave = -1;
    }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_path;
    QByteArray m_in;
};
