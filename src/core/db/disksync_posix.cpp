/*
 * Opens the file or folder read-only just long enough to fsync it; a path that cannot be opened is
 * skipped.
 */
#include "db/disksync.h"

#include <QFile>
#include <fcntl.h>
#include <unistd.h>

void flushToDisk(const QString& path, bool directory) {
    const int fd =
        ::open(QFile::encodeName(path).constData(),
               directory ? (O_RDONLY | O_DIRECTORY | O_CLOEXEC) : (O_RDONLY | O_CLOEXEC));
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}
