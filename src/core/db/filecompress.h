#pragma once
#include <QString>

// Compacts the closed database file `dbPath` in place: a compacted copy is written to
// "temp.vlm" beside it, flushed to disk and then renamed over the file in one step, so at
// every moment the folder holds either the old or the new database, never neither.
// The new file keeps the old one's permissions. Throws KorvexError and leaves the file
// untouched when it is marked read-only, when another copy of the program (or another
// connection) has it open, when the copy cannot be made (for example because "temp.vlm"
// already exists) or cannot replace the file.
void CompressInPlace(const QString& dbPath);

// A database file marked read-only (no write permission for its owner, or none for us) is
// never replaced. The mark is read from the mode bits, so it holds for an administrator too,
// whom the system would let write the file anyway.
bool DatabaseMarkedReadOnly(const QString& dbPath);

// The name of the in-place compaction's temporary file, in the database's folder.
QString CompressTempPath(const QString& dbPath);
