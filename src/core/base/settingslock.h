#pragma once
// The lock file QSettings makes beside an INI file while it writes it ("<file>.lock"). A
// program killed between making that file and writing its owner into it leaves it empty, and
// QSettings then takes it for a live writer's until it is 30 s old: every write of the
// settings waits that long, so a program started again at once stands still at its first
// write. One implementation per platform, chosen by the build: settingslock_posix.cpp, and
// settingslock_win.cpp (the settings live in the registry there).
#include <QString>

// Removes `lockFile` when nobody holds it: an owner that lives holds its lock on the file.
void ClearAbandonedSettingsLock(const QString& lockFile);
