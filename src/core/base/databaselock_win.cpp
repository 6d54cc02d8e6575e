// DatabaseLock on Windows: LockFileEx on a handle of our own. Windows does not let a file that
// another program has open be replaced, so the handle needs no check that it still names the
// file at the path.
#include "base/databaselock.h"

#include <QDeadlineTimer>
#include <QThread>
#include <windows.h>

DatabaseLock::~DatabaseLock() {
    release();
}

void DatabaseLock::release() {
    if (m_handle == InvalidHandle) return;
    ::CloseHandle(reinterpret_cast<HANDLE>(m_handle));
    m_handle = InvalidHandle;
}

DatabaseLock::Result DatabaseLock::lock(const QString& path, bool exclusive) {
    release();
    HANDLE h = ::CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()),
                             GENERIC_READ | (exclusive ? GENERIC_WRITE : 0),
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return Result::Unsupported;
    OVERLAPPED at = {};
    at.Offset = DWORD(kLockOffset & 0xFFFFFFFF);
    at.OffsetHigh = DWORD(kLockOffset >> 32);
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (!::LockFileEx(h, flags, 0, 1, 0, &at)) {
        const DWORD error = ::GetLastError();
        ::CloseHandle(h);
        return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? Result::Busy
                                                                          : Result::Unsupported;
    }
    m_handle = reinterpret_cast<std::intptr_t>(h);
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
