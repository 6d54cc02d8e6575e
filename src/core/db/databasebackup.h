#pragma once
// Copies of a database file in a "backup" folder beside it.
//
// A copy is made with the engine's online backup, so the file may be open in the program (or
// in another copy of it) while it is copied; the copy is a consistent database as of one
// moment. Every copy is checked (PRAGMA integrity_check) before it counts; one that fails is
// deleted. Names sort by time and name their database: "data-2026-12-16-231500.vlm" for
// "data.vlm". The newest kBackupsKept copies of a database are kept, older ones deleted.
//
// A restore first keeps the current file as a copy of its own ("...-before-restore.vlm"),
// which the rotation never deletes: it may be the only trace of work done since the copy
// that was restored. Then the chosen copy replaces the file in one rename.
#include <QDateTime>
#include <QList>
#include <QString>

struct BackupCopy {
    QString path;
    QDateTime made;  // from the name: the time the copy was made (or the file kept)
    qint64 size = 0; // bytes
    // Cards in the copy; -1 when the copy cannot be read (`problem` says why).
    qint64 cards = -1;
    QString problem;
    bool keptBeforeRestore = false;
    bool damaged() const { return cards < 0; }
};

namespace backup {

constexpr int kBackupsKept = 10;

// "<folder of dbPath>/backup".
QString Folder(const QString& dbPath);

// Makes a checked copy of `dbPath` made at `now`, then deletes the copies of that database
// beyond the newest kBackupsKept. Returns the copy's path. Throws KorvexError saying why when
// no copy could be made; nothing half-written is left in the folder.
QString MakeBackup(const QString& dbPath, const QDateTime& now);

// As MakeBackup, unless the newest copy of the database was made on the day of `now`:
// then nothing is copied and "" is returned.
QString MakeDailyBackup(const QString& dbPath, const QDateTime& now);

// The copies of `dbPath` in its backup folder, newest first, each opened read-only to count
// its cards; a copy that cannot be read is listed as damaged.
QList<BackupCopy> ListBackups(const QString& dbPath);

// Replaces the closed database `dbPath` with the copy `copyPath`. The copy is checked first;
// then the current file is kept byte for byte in the backup folder (its path is returned);
// then the copy is written beside the database, checked again, and renamed over it. Throws
// KorvexError and leaves the database as it was when any of that fails, when the file is
// marked read-only, or while another connection has it open.
QString RestoreBackup(const QString& dbPath, const QString& copyPath, const QDateTime& now);

} // namespace backup
