// InstanceLock on POSIX systems: flock on the file, which the kernel releases with the process.
#include "base/instancelock.h"

#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

bool InstanceLock::acquire(const QString& fileName) {
    m_path = QFileInfo(fileName).absoluteFilePath();
    const QByteArray path = QFile::encodeName(m_path);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    if (::ftruncate(fd, 0) != 0) {
        // An empty lock file is all we need; a failed truncate changes nothing.
    }
    m_handle = fd;
    return true;
}

InstanceLock::~InstanceLock() {
    if (m_handle == InvalidHandle) return;
    // Remove the file while still holding the lock, so nobody else's lock is removed.
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(int(m_handle));
}
