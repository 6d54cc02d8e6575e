#pragma once
// Making a file, or a change to a folder's entries (a rename), reach the disk before the
// program goes on. One implementation per platform, chosen by the build: disksync_posix.cpp
// (fsync, folders included) and disksync_win.cpp (FlushFileBuffers; Windows cannot flush a
// folder, so there only files are flushed). Best effort: a failure is not reported.
// Where a new file replaces an old one, the new file must be on disk before it takes the old
// one's name, and the rename before success is reported; otherwise a power cut could leave an
// empty database.
#include <QString>

void flushToDisk(const QString& path, bool directory);
