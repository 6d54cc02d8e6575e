/*
 * Decides which folder the program works in and where its read-only files are found. Both
 * enterWorkingFolder and locate rest on worksInOwnFolder, so they agree on what counts as an
 * installed copy.
 */
#include "base/programfolder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

namespace ProgramFolder {

QString path() {
    return QCoreApplication::applicationDirPath();
}

bool worksInOwnFolder(const QString& programFolder) {
    const QFileInfo info(programFolder);
    return info.isDir() && info.isWritable() &&
           !QFileInfo::exists(QDir(programFolder).filePath(QLatin1String(InstalledMarker)));
}

QString enterWorkingFolder(const QString& programFolder) {
    if (worksInOwnFolder(programFolder)) return QDir::currentPath();
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // The steps run in order and stop at the first failure, so the working folder changes only if
    // the last one succeeds.
    if (data.isEmpty() || !QDir().mkpath(data) || !QDir::setCurrent(data)) return {};
    return QDir::currentPath();
}

QString locate(const QString& relative, const QDir& folder, const QString& programFolder) {
    const QString here = folder.absoluteFilePath(relative);
    if (QFileInfo::exists(here)) return here;
    // Tested after the lookup in the folder, so a file there wins for both kinds of copy.
    if (worksInOwnFolder(programFolder)) return here;
    const QString own = QDir(programFolder).absoluteFilePath(relative);
    return QFileInfo::exists(own) ? own : here;
}

} // namespace ProgramFolder
