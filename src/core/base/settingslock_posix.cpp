// ClearAbandonedSettingsLock on POSIX systems. Qt's writer takes flock on its lock file as soon
// as it has made it; the kernel drops that lock with the process, however it ends. A lock file
// whose flock can be taken here therefore has no living owner, whatever it holds.
#include "base/settingslock.h"

#include <QFile>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

void ClearAbandonedSettingsLock(const QString& lockFile) {
    const QByteArray path = QFile::encodeName(lockFile);
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return; // no lock file: nothing in the way
    // Removed while locked, so a writer that comes now makes a new file of its own.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(path.constData());
    ::close(fd);
}
