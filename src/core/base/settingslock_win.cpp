// ClearAbandonedSettingsLock on Windows: the settings are in the registry, which needs no lock
// file; an INI file given explicitly (tests) keeps QSettings' own handling.
#include "base/settingslock.h"

void ClearAbandonedSettingsLock(const QString&) {}
