#pragma once
// The engine's check of every page of a database file, made on a read-only connection of its
// own so that it can run on any thread while the program works on the file. Its cost grows
// with the file; the start only looks at what is cheap (Connection::CheckFile, Bounded) and
// leaves this to a worker thread.
#include <QString>
#include <QStringList>
#include <atomic>

namespace pagecheck {

struct Result {
    QString file;        // absolute path checked
    QStringList damages; // the engine's findings (at most 20); empty for a sound file
    QString error;       // the engine could not open or walk the file at all
    bool stopped = false; // given up on request, nothing known
    bool sound() const { return damages.isEmpty() && error.isEmpty() && !stopped; }
    // The findings as one text naming the file (empty for a sound file).
    QString describe() const;
};

// Runs PRAGMA quick_check(20) over `path`. Writes nothing. When `stop` is given and becomes
// true, the check ends early with `stopped` set.
Result CheckPages(const QString& path, const std::atomic_bool* stop = nullptr);

} // namespace pagecheck
