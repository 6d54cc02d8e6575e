#pragma once
// The single-instance lock: an exclusive lock on a file in the starting folder, held for the
// life of the process. The operating system drops it when the process ends in any way (also
// when killed), so a stale file never blocks the next start. One implementation per platform,
// chosen by the build: instancelock_posix.cpp (flock) and instancelock_win.cpp (a file opened
// without sharing and deleted on close).
#include <QString>
#include <cstdint>

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False when another process holds the lock or the file cannot be created.
    bool acquire(const QString& fileName);

private:
    static constexpr std::intptr_t InvalidHandle = -1; // also INVALID_HANDLE_VALUE's value
    QString m_path;
    std::intptr_t m_handle = InvalidHandle; // file descriptor or HANDLE
};
