#pragma once
#include <QString>

// Compacts the closed database file `dbPath` in place: a compacted copy is written to
// "temp.vlm" beside it, flushed to disk and then renamed over the file in one step, so at
// every moment the folder holds either the old or the new database, never neither.
// Throws KorvexError and leaves the file untouched when the copy cannot be made (for
// example because "temp.vlm" already exists) or cannot replace the file.
void CompressInPlace(const QString& dbPath);

// The name of the in-place compaction's temporary file, in the database's folder.
QString CompressTempPath(const QString& dbPath);
