#include "filecompress.h"
#include "connection.h"
#include "shell/korvexerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {
// The new file must be on disk before it takes the old one's name, and the rename must be
// on disk before we report success; otherwise a power cut could leave an empty database.
void flushToDisk(const QString& path, bool directory) {
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(),
                          directory ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
#else
    Q_UNUSED(path);
    Q_UNUSED(directory);
#endif
}
} // namespace

QString CompressTempPath(const QString& dbPath) {
    return QDir(QFileInfo(dbPath).absolutePath()).filePath(QStringLiteral("temp.vlm"));
}

void CompressInPlace(const QString& dbPath) {
    const QString file = QFileInfo(dbPath).absoluteFilePath();
    const QString temp = CompressTempPath(dbPath);
    CompactDatabase(file, temp); // refuses an existing temp.vlm, removes its own partial copy
    flushToDisk(temp, false);
    std::error_code ec;
    // rename() replaces the target atomically (MoveFileEx with replace on Windows).
    std::filesystem::rename(std::filesystem::path(temp.toStdU16String()),
                            std::filesystem::path(file.toStdU16String()), ec);
    if (ec) {
        QFile::remove(temp);
        throw KorvexError(QStringLiteral("Cannot replace '%1' with its compacted copy: %2")
                              .arg(file, QString::fromStdString(ec.message())));
    }
    flushToDisk(QFileInfo(file).absolutePath(), true);
}
