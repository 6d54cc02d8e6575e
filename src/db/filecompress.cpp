/*
 * Replaces a database file with its compacted copy through a temporary file in the same folder.
 * The order is fixed: compact, flush the copy, rename it over the original, flush the folder.
 */
#include "filecompress.h"
#include "connection.h"
#include "disksync.h"
#include "shell/korvexerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

QString CompressTempPath(const QString& dbPath) {
    return QDir(QFileInfo(dbPath).absolutePath()).filePath(QStringLiteral("temp.vlm"));
}

void CompressInPlace(const QString& dbPath) {
    const QString file = QFileInfo(dbPath).absoluteFilePath();
    const QString temp = CompressTempPath(dbPath);
    CompactDatabase(file, temp); // refuses an existing temp.vlm, removes its own partial copy
    // The contents must reach the disk before the rename, or a power cut could leave the
    // database's name on an incomplete file.
    flushToDisk(temp, false);
    std::error_code ec;
    // rename() replaces the target atomically (MoveFileEx with replace on Windows).
    std::filesystem::rename(std::filesystem::path(temp.toStdU16String()),
                            std::filesystem::path(file.toStdU16String()), ec);
    if (ec) {
        // A leftover copy would make the next compaction refuse to start.
        QFile::remove(temp);
        throw KorvexError(QStringLiteral("Cannot replace '%1' with its compacted copy: %2")
                              .arg(file, QString::fromStdString(ec.message())));
    }
    flushToDisk(QFileInfo(file).absolutePath(), true);
}
