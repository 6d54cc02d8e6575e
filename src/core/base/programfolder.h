#pragma once
// The program's folder and its working folder. The program's folder (where the executable
// lies) holds the files the program only reads: the template database, the pictures, the
// sound and the manual. The working folder holds the database and everything the program
// writes. A copy run from a folder it may write works in the folder it was started from, as
// always; an installed copy, whose folder belongs to the system, works in the user's data
// folder instead.
#include <QDir>
#include <QString>

namespace ProgramFolder {

// The folder of the executable.
QString path();

// Whether the program may keep its files in its own folder.
bool isWritable(const QString& programFolder = path());

// Makes the user's data folder (QStandardPaths::AppDataLocation, created when missing) the
// working folder when the program's folder cannot be written; otherwise leaves the working
// folder as it is. Returns the folder the program now works in, or "" when the data folder
// could not be created or entered.
QString enterWorkingFolder(const QString& programFolder = path());

// A file the program only reads, named relative to `folder` (the working folder when not
// given): the one there when it exists, else the program's own copy when that exists, else
// the path in `folder` (so that a message about a missing file names where it was expected).
QString locate(const QString& relative, const QDir& folder = QDir::current(),
               const QString& programFolder = path());

} // namespace ProgramFolder
