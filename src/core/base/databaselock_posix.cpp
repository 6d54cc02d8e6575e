// DatabaseLock on POSIX systems: a record lock owned by the open file (F_OFD_SETLK), which
// conflicts with every other open of the file, in this process too; flock where there is none.
#include "base/databaselock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
int setLock(int fd, bool exclusive) {
#ifdef F_OFD_SETLK
    struct flock l = {};
    l.l_type = exclusive ? F_WRLCK : F_RDLCK;
    l.l_whence = SEEK_SET;
    l.l_start = DatabaseLock::kLockOffset;
    l.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &l);
#else
    return ::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
#endif
}

// The handle still names the file at the path: a copy that replaced the file while we waited
// has left us holding the old one.
bool stillThere(int fd, const QByteArray& path) {
    struct stat open = {}, named = {};
    return ::fstat(fd, &open) == 0 && ::stat(path.constData(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}
} // namespace

DatabaseLock::~DatabaseLock() {
    release();
}

void DatabaseLock::release() {
    if (m_handle == InvalidHandle) return;
    ::close(int(m_handle));
    m_handle = InvalidHandle;
}

DatabaseLock::Result DatabaseLock::lock(const QString& path, bool exclusive) {
    release();
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), (exclusive ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) return Result::Unsupported; // the engine's own open will say why
    if (setLock(fd, exclusive) != 0) {
        const int error = errno;
        ::close(fd);
        return error == EAGAIN || error == EACCES || error == EWOULDBLOCK ? Result::Busy
                                                                        : Result::Unsupported;
    }
    if (!stillThere(fd, name)) {
        ::close(fd);
        return Result::Busy;
    }
    m_handle = fd;
    return Result::Locked;
}

DatabaseLock::Result DatabaseLock::lockShared(const QString& path, int waitMs) {
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        const Result r = lock(path, false);
        if (r != Result::Busy || deadline.hasExpired()) return r;
        QThread::msleep(50);
    }
}

DatabaseLock::Result DatabaseLock::lockExclusive(const QString& path) {
    return lock(path, true);
}
