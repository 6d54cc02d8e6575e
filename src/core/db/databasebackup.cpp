#include "db/databasebackup.h"
#include "base/databaselock.h"
#include "base/korvexerror.h"
#include "db/connection.h"
#include "db/disksync.h"
#include "db/filecompress.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtDebug>
#include <algorithm>
#include <filesystem>
#include <sqlite3.h>
#include <system_error>

namespace {

const QString kStampFormat = QStringLiteral("yyyy-MM-dd-HHmmss");
const QString kKeptMark = QStringLiteral("-before-restore");

constexpr QFileDevice::Permissions kModeBits =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
    QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
    QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// One engine connection, closed when it goes.
class EngineDb {
public:
    EngineDb(const QString& path, int flags) {
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK) {
            const QString why = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db))
                                     : QString::fromUtf8(sqlite3_errstr(rc));
            sqlite3_close_v2(m_db);
            m_db = nullptr;
            throw KorvexError(why);
        }
        sqlite3_extended_result_codes(m_db, 0);
        sqlite3_busy_timeout(m_db, Connection::kBusyTimeoutMs);
    }
    ~EngineDb() { sqlite3_close_v2(m_db); }
    EngineDb(const EngineDb&) = delete;
    EngineDb& operator=(const EngineDb&) = delete;
    sqlite3* handle() const { return m_db; }
    QString error() const { return QString::fromUtf8(sqlite3_errmsg(m_db)); }

    // The rows of a statement's first column as text; throws with the engine's message.
    QStringList column(const char* sql) const {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK)
            throw KorvexError(error());
        QStringList out;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) throw KorvexError(error());
        return out;
    }

private:
    sqlite3* m_db = nullptr;
};

// What the engine's full check finds wrong; empty when the database is sound.
QStringList integrityProblems(const EngineDb& db) {
    QStringList found = db.column("PRAGMA integrity_check(20)");
    if (found.isEmpty()) return {QCoreApplication::translate("Database", "the integrity check gave no answer")};
    found.removeAll(QStringLiteral("ok"));
    return found;
}

// Copies the database `source` (open elsewhere or not) into the new file `target` with the
// online backup and checks the result. On any failure `target` is removed and KorvexError
// says why.
void writeCheckedCopy(const QString& source, const QString& target) {
    QString failure;
    try {
        EngineDb src(source, SQLITE_OPEN_READONLY);
        EngineDb dst(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        sqlite3_backup* b = sqlite3_backup_init(dst.handle(), "main", src.handle(), "main");
        if (!b) throw KorvexError(dst.error());
        // A writer on the source (another copy of the program saving a diagnosis) holds it
        // only briefly: wait for it as a statement would, then give up.
        const QDeadlineTimer deadline(Connection::kBusyTimeoutMs);
        int rc;
        for (;;) {
            rc = sqlite3_backup_step(b, 1024);
            if (rc == SQLITE_OK) continue;
            if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && !deadline.hasExpired()) {
                sqlite3_sleep(20);
                continue;
            }
            break;
        }
        sqlite3_backup_finish(b);
        if (rc != SQLITE_DONE) {
            const QString why = QString::fromUtf8(sqlite3_errstr(rc));
            throw KorvexError(why);
        }
        QStringList problems;
        try {
            problems = integrityProblems(dst);
        } catch (const KorvexError& e) {
            problems << e.message(); // the check could not even walk the copy
        }
        if (!problems.isEmpty())
            throw KorvexError(QCoreApplication::translate("Database", "the copy failed its integrity check:\n%1")
                                  .arg(problems.join(QLatin1Char('\n'))));
    } catch (const KorvexError& e) {
        failure = e.message();
    }
    if (!failure.isEmpty()) {
        QFile::remove(target);
        QFile::remove(target + QStringLiteral("-journal"));
        throw KorvexError(failure);
    }
}

// Renames `from` over `to` in one step, after `from` has reached the disk.
void moveIntoPlace(const QString& from, const QString& to) {
    flushToDisk(from, false);
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()),
                            std::filesystem::path(to.toStdU16String()), ec);
    if (ec) {
        QFile::remove(from);
        throw KorvexError(QCoreApplication::translate("Database", "Cannot rename '%1' to '%2': %3")
                              .arg(from, to, QString::fromStdString(ec.message())));
    }
    flushToDisk(QFileInfo(to).absolutePath(), true);
}

struct NameParts {
    QString base;   // "data"
    QString suffix; // ".vlm", or "" for a file without one
};
NameParts partsOf(const QString& dbPath) {
    const QFileInfo fi(dbPath);
    const QString suffix = fi.suffix();
    return {fi.completeBaseName(), suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix};
}

// data-2026-12-16-231500[-before-restore][-2].vlm
QRegularExpression copyPattern(const NameParts& p) {
    return QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(p.base) +
                              QStringLiteral("-(\\d{4}-\\d\\d-\\d\\d-\\d{6})(") + kKeptMark +
                              QStringLiteral(")?(?:-(\\d+))?") +
                              QRegularExpression::escape(p.suffix) + QLatin1Char('$'));
}

// A free name for a copy made at `now`; copies made within one second are numbered.
QString newCopyPath(const QString& dbPath, const QDateTime& now, bool kept) {
    const NameParts p = partsOf(dbPath);
    const QDir folder(backup::Folder(dbPath));
    const QString stem =
        p.base + QLatin1Char('-') + now.toString(kStampFormat) + (kept ? kKeptMark : QString());
    QString path = folder.filePath(stem + p.suffix);
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = folder.filePath(stem + QLatin1Char('-') + QString::number(n) + p.suffix);
    return path;
}

struct Found {
    QString path;
    QDateTime made;
    int number = 1;
    bool kept = false;
};

// The copies of `dbPath` by their names, newest first.
QList<Found> findCopies(const QString& dbPath) {
    const QRegularExpression pattern = copyPattern(partsOf(dbPath));
    const QDir folder(backup::Folder(dbPath));
    QList<Found> out;
    for (const QFileInfo& fi : folder.entryInfoList(QDir::Files)) {
        const QRegularExpressionMatch m = pattern.match(fi.fileName());
        if (!m.hasMatch()) continue;
        const QDateTime made = QDateTime::fromString(m.captured(1), kStampFormat);
        if (!made.isValid()) continue;
        out.append({fi.absoluteFilePath(), made,
                    m.captured(3).isEmpty() ? 1 : m.captured(3).toInt(), m.hasCaptured(2)});
    }
    std::sort(out.begin(), out.end(), [](const Found& a, const Found& b) {
        return a.made != b.made ? a.made > b.made : a.number > b.number;
    });
    return out;
}

QString madeFolder(const QString& dbPath) {
    const QString folder = backup::Folder(dbPath);
    if (!QDir().mkpath(folder))
        throw KorvexError(
            QCoreApplication::translate("Database", "cannot create the folder '%1'.").arg(QDir::toNativeSeparators(folder)));
    return folder;
}

} // namespace

namespace backup {

QString Folder(const QString& dbPath) {
    return QDir(QFileInfo(dbPath).absolutePath()).filePath(QStringLiteral("backup"));
}

QString MakeBackup(const QString& dbPath, const QDateTime& now) {
    const QString file = QFileInfo(dbPath).absoluteFilePath();
    QString copy;
    try {
        if (!QFileInfo(file).isFile())
            throw KorvexError(QCoreApplication::translate("Database", "Could not find file '%1'.").arg(file));
        const QFileInfo folder(madeFolder(file));
        // As with the database itself, the mark counts for an administrator too.
        if (!folder.isWritable() || !(folder.permissions() & QFileDevice::WriteOwner))
            throw KorvexError(QCoreApplication::translate("Database", "the folder '%1' is read-only.")
                                  .arg(QDir::toNativeSeparators(folder.absoluteFilePath())));
        copy = newCopyPath(file, now, false);
        // Written under a name no listing takes for a copy, until it has been checked.
        const QString partial = copy + QStringLiteral(".part");
        QFile::remove(partial);
        writeCheckedCopy(file, partial);
        // A private database stays private in its copies.
        QFile::setPermissions(partial, QFileInfo(file).permissions() & kModeBits);
        moveIntoPlace(partial, copy);
    } catch (const KorvexError& e) {
        throw KorvexError(QCoreApplication::translate("Database", "No backup of the database '%1' was made: %2")
                              .arg(QDir::toNativeSeparators(file), e.message()));
    }

    int regular = 0;
    for (const Found& f : findCopies(file)) {
        if (f.kept || ++regular <= kBackupsKept) continue;
        if (!QFile::remove(f.path)) qWarning("Cannot delete the old backup %s", qPrintable(f.path));
    }
    return copy;
}

QString MakeDailyBackup(const QString& dbPath, const QDateTime& now) {
    for (const Found& f : findCopies(dbPath)) {
        if (f.kept) continue;
        if (f.made.date() == now.date()) return QString();
        break;
    }
    return MakeBackup(dbPath, now);
}

QList<BackupCopy> ListBackups(const QString& dbPath) {
    QList<BackupCopy> out;
    for (const Found& f : findCopies(dbPath)) {
        BackupCopy c;
        c.path = f.path;
        c.made = f.made;
        c.size = QFileInfo(f.path).size();
        c.keptBeforeRestore = f.kept;
        try {
            EngineDb db(f.path, SQLITE_OPEN_READONLY);
            c.cards = db.column("SELECT count(*) FROM Card_Index").value(0).toLongLong();
        } catch (const KorvexError& e) {
            c.problem = e.message();
        }
        out << c;
    }
    return out;
}

QString RestoreBackup(const QString& dbPath, const QString& copyPath, const QDateTime& now) {
    const QString file = QFileInfo(dbPath).absoluteFilePath();
    const QString copy = QFileInfo(copyPath).absoluteFilePath();
    const QString shownCopy = QDir::toNativeSeparators(copy);
    if (DatabaseMarkedReadOnly(file))
        throw KorvexError(QCoreApplication::translate("Database", "The database '%1' is marked read-only.")
                              .arg(QDir::toNativeSeparators(file)));
    try {
        EngineDb db(copy, SQLITE_OPEN_READONLY);
        const QStringList problems = integrityProblems(db);
        if (!problems.isEmpty()) throw KorvexError(problems.join(QLatin1Char('\n')));
        db.column("SELECT count(*) FROM Card_Index");
    } catch (const KorvexError& e) {
        throw KorvexError(
            QCoreApplication::translate("Database", "The copy '%1' is damaged: %2").arg(shownCopy, e.message()));
    }

    const bool exists = QFileInfo::exists(file);
    // Nobody may hold the file open while it is replaced; the lock also keeps other copies of
    // the program from opening it until the restored file is in place.
    DatabaseLock lock;
    if (exists && lock.lockExclusive(file) == DatabaseLock::Result::Busy)
        throw KorvexError(QCoreApplication::translate("Database", "The database '%1' is open in another copy of the "
                                         "program. Close it there, then restore again.")
                              .arg(QDir::toNativeSeparators(file)));

    // The file as it is, damaged or not, byte for byte.
    QString kept;
    if (exists) {
        madeFolder(file);
        kept = newCopyPath(file, now, true);
        const QString partial = kept + QStringLiteral(".part");
        QFile::remove(partial);
        QFile source(file);
        if (!source.copy(partial)) {
            QFile::remove(partial);
            throw KorvexError(QCoreApplication::translate("Database", "The database '%1' could not be kept as a copy "
                                             "first: %2")
                                  .arg(QDir::toNativeSeparators(file), source.errorString()));
        }
        moveIntoPlace(partial, kept);
        // The journal of an interrupted write belongs to the file it was written for: the
        // engine would play it back into the restored file. It goes with the kept copy.
        const QString journal = file + QStringLiteral("-journal");
        if (QFileInfo::exists(journal) &&
            !QFile::rename(journal, kept + QStringLiteral("-journal")))
            throw KorvexError(QCoreApplication::translate("Database", "The file '%1' is in the way of the restore.")
                                  .arg(QDir::toNativeSeparators(journal)));
    }

    const QString temp = file + QStringLiteral(".restoring");
    QFile::remove(temp); // only ever ours: the leftover of an interrupted restore
    try {
        writeCheckedCopy(copy, temp);
    } catch (const KorvexError& e) {
        throw KorvexError(QCoreApplication::translate("Database", "The copy '%1' could not be written beside the "
                                         "database: %2")
                              .arg(shownCopy, e.message()));
    }
    if (exists) QFile::setPermissions(temp, QFileInfo(file).permissions() & kModeBits);
    moveIntoPlace(temp, file);
    return kept;
}

} // namespace backup
