#pragma once
// The program's folder and its working folder. The program's folder (where the executable
// lies) holds the files the program only reads: the template database, the pictures, the
// sound and the manual. The working folder holds the database and everything the program
// writes. A copy run from a folder it may write works in the folder it was started from, as
// always; an installed copy, whose folder belongs to the system, works in the user's data
// folder instead, also for a user who could write the system's folders (root).
#include <QDir>
#include <QString>

namespace ProgramFolder {

// The folder of the executable.
QString path();

// The file `cmake --install` puts into the program folder of an installed copy.
inline constexpr char InstalledMarker[] = "installed.txt";

// Whether the program keeps its files where it was started, as a copy in a folder of its own
// does: it may write its folder, and the folder is not an installed copy's.
bool worksInOwnFolder(const QString& programFolder = path());

// Makes the user's data folder (QStandardPaths::AppDataLocation, created when missing) the
// working folder unless the program works in its own folder; then it leaves the working
// folder as it is. Returns the folder the program now works in, or "" when the data folder
// could not be created or entered.
QString enterWorkingFolder(const QString& programFolder = path());

// A file the program only reads, named relative to `folder` (the working folder when not
// given): the one there when it exists; else, for a program that does not work in its own
// folder, its own copy when that exists; else the path in `folder` (so that a message about a
// missing file names where it was expected). A copy that works where it was started reads
// these files there only, as it always has.
QString locate(const QString& relative, const QDir& folder = QDir::current(),
               const QString& programFolder = path());

} // namespace ProgramFolder
