#pragma once
#include <QString>

// Creates or replaces `destination` with an exact byte copy of `source`. The bytes go to a
// temporary file in the destination's folder that is renamed into place only when complete,
// so a failed copy never leaves a partial database. Throws KorvexError naming the file.
void CopyTemplate(const QString& source, const QString& destination);
