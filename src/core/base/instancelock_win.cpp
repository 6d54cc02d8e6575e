// InstanceLock on Windows: the file is opened without sharing and deleted by the system when
// its handle closes, which happens at the latest when the process ends.
#include "base/instancelock.h"

#include <QDir>
#include <QFileInfo>
#include <windows.h>

bool InstanceLock::acquire(const QString& fileName) {
    m_path = QFileInfo(fileName).absoluteFilePath();
    const QString native = QDir::toNativeSeparators(m_path);
    HANDLE h =
        CreateFileW(reinterpret_cast<LPCWSTR>(native.utf16()), GENERIC_WRITE, 0, nullptr,
                    CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    m_handle = reinterpret_cast<std::intptr_t>(h);
    return true;
}

InstanceLock::~InstanceLock() {
    if (m_handle != InvalidHandle) CloseHandle(reinterpret_cast<HANDLE>(m_handle));
}
