#pragma once
// The single-instance lock: an exclusive lock on a file in the starting folder, held for the
// life of the process. The operating system drops it when the process ends in any way (also
// when killed), so a stale file never blocks the next start.
#include <QString>

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False when another process holds the lock or the file cannot be created.
    bool acquire(const QString& fileName);

private:
    QString m_path;
#ifdef _WIN32
    void* m_handle = nullptr;
#else
    int m_fd = -1;
#endif
};
