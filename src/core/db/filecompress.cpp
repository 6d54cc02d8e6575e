#include "db/filecompress.h"
#include "base/databaselock.h"
#include "base/korvexerror.h"
#include "db/connection.h"
#include "db/disksync.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

QString CompressTempPath(const QString& dbPath) {
    return QDir(QFileInfo(dbPath).absolutePath()).filePath(QStringLiteral("temp.vlm"));
}

bool DatabaseMarkedReadOnly(const QString& dbPath) {
    const QFileInfo fi(dbPath);
    return fi.exists() && (!fi.isWritable() || !(fi.permissions() & QFileDevice::WriteOwner));
}

void CompressInPlace(const QString& dbPath) {
    const QString file = QFileInfo(dbPath).absoluteFilePath();
    const QString temp = CompressTempPath(dbPath);
    if (DatabaseMarkedReadOnly(file))
        throw KorvexError(
            QCoreApplication::translate("Database", "The database '%1' is marked read-only.")
                .arg(file));
    // Another copy of the program working on the file would go on writing to the file this
    // replaces, and fail: the file is replaced only while nobody else has it open. The lock
    // also keeps copies from opening it until the new file is in place.
    DatabaseLock lock;
    if (lock.lockExclusive(file) == DatabaseLock::Result::Busy)
        throw KorvexError(QCoreApplication::translate(
                              "Database", "The database '%1' is open in another copy of the "
                                          "program. Close it there, then compress it again.")
                              .arg(file));
    CompactDatabase(file, temp); // refuses an existing temp.vlm, removes its own partial copy
    // The engine creates the copy with the default mode; a private database stays private.
    // Only the owner, group and others bits: Qt would also turn "the current user may"
    // into owner bits.
    constexpr QFileDevice::Permissions modeBits =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (!QFile::setPermissions(temp, QFileInfo(file).permissions() & modeBits)) {
        QFile::remove(temp);
        throw KorvexError(
            QCoreApplication::translate(
                "Database", "Cannot give the compacted copy of '%1' the file's permissions.")
                .arg(file));
    }
    flushToDisk(temp, false);
    std::error_code ec;
    // rename() replaces the target atomically (MoveFileEx with replace on Windows).
    std::filesystem::rename(std::filesystem::path(temp.toStdU16String()),
                            std::filesystem::path(file.toStdU16String()), ec);
    if (ec) {
        QFile::remove(temp);
        throw KorvexError(QCoreApplication::translate(
                              "Database", "Cannot replace '%1' with its compacted copy: %2")
                              .arg(file, QString::fromStdString(ec.message())));
    }
    flushToDisk(QFileInfo(file).absolutePath(), true);
}
