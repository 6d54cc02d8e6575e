#include "instancelock.h"

#include <QFileInfo>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

bool InstanceLock::acquire(const QString& fileName) {
    m_path = QFileInfo(fileName).absoluteFilePath();
#ifdef _WIN32
    // No sharing, deleted by the system when the handle closes (at process end).
    HANDLE h =
        CreateFileW(reinterpret_cast<LPCWSTR>(m_path.utf16()), GENERIC_WRITE, 0, nullptr,
                    CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    m_handle = h;
    return true;
#else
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
    m_fd = fd;
    return true;
#endif
}

InstanceLock::~InstanceLock() {
#ifdef _WIN32
    if (m_handle) CloseHandle(m_handle);
#else
    if (m_fd >= 0) {
        // Remove the file while still holding the lock, so nobody else's lock is removed.
        ::unlink(QFile::encodeName(m_path).constData());
        ::close(m_fd);
    }
#endif
}
