#include "db/disksync.h"

#include <QDir>
#include <windows.h>

void flushToDisk(const QString& path, bool directory) {
    // Windows offers no way to flush a folder: a rename's durability rests on the file
    // system's own metadata journal.
    if (directory) return;
    const QString native = QDir::toNativeSeparators(path);
    HANDLE h = CreateFileW(reinterpret_cast<LPCWSTR>(native.utf16()), GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    FlushFileBuffers(h);
    CloseHandle(h);
}
