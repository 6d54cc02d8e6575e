#pragma once
// A lock every copy of the program holds on the database file it works on, so that one copy
// never replaces the file (Compress database) under another copy that has it open: that copy
// would go on writing to the replaced file, and every write would fail.
//
// The lock is on one byte of the database file, past the bytes the database engine locks
// itself, so it never stands in the engine's way. Each holder takes it on a file handle of its
// own, and holders conflict also inside one process (two connections on one file).
// One implementation per platform, chosen by the build: databaselock_posix.cpp (fcntl locks
// owned by the open file, not the process) and databaselock_win.cpp (LockFileEx).
//
// The handle is closed only when the engine's own connection to the file is closed: on POSIX
// systems closing any handle of a file drops the record locks the process holds on it.
#include <QString>
#include <cstdint>

class DatabaseLock {
public:
    DatabaseLock() = default;
    ~DatabaseLock();
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;

    enum class Result { Locked, Busy, Unsupported };

    // Shared: any number of copies work on the file together. While a copy holds the file
    // exclusively (it is being replaced), waits up to `waitMs`, then takes the lock on the
    // file the path names by then. Busy when the wait ran out; Unsupported when the file
    // system has no locks (the file is then used without one, as before).
    Result lockShared(const QString& path, int waitMs);
    // Exclusive, without waiting: Busy while anyone else has the file open.
    Result lockExclusive(const QString& path);
    void release();
    bool held() const { return m_handle != InvalidHandle; }

    // The byte locked: beyond the engine's lock bytes (0x40000000 to 0x400001FF), on the page
    // the engine never uses for data.
    static constexpr qint64 kLockOffset = 0x40000200;

private:
    Result lock(const QString& path, bool exclusive);
    static constexpr std::intptr_t InvalidHandle = -1; // also INVALID_HANDLE_VALUE's value
    std::intptr_t m_handle = InvalidHandle;             // file descriptor or HANDLE
};
