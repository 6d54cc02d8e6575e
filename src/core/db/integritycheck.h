#pragma once
// The engine's check of every page of a database file, made on a read-only connection of its
// own so that it can run on any thread while the program works on the file. Its cost grows
// with the file; the start only looks at what is cheap (Connection::CheckFile, Bounded) and
// leaves this to a worker thread.
#include "db/connection.h"

#include <QString>
#include <QStringList>
#include <atomic>

namespace pagecheck {

struct Result {
    QString file;        // absolute path checked
    QStringList damages; // the engine's findings (at most 20); empty for a sound file
    QString error;       // the engine could not open or walk the file at all
    bool stopped = false; // given up on request, nothing known
    // Values out of range of a sound file, when they were looked for (valuesChecked).
    OutOfRangeValues outOfRange;
    bool valuesChecked = false;
    bool sound() const { return damages.isEmpty() && error.isEmpty() && !stopped; }
    // The findings as one text naming the file (empty for a sound file).
    QString describe() const;
};

// What CheckPages reads: the pages only, or also every row for values out of range (they
// are no damage, but the user is told where they are).
enum class Depth { Pages, PagesAndValues };

// Runs PRAGMA quick_check(20) over `path`, then, for a sound file and PagesAndValues, looks
// for values out of range on the same connection. Writes nothing. When `stop` is given and
// becomes true, the check ends early with `stopped` set.
Result CheckPages(const QString& path, const std::atomic_bool* stop = nullptr,
                  Depth depth = Depth::Pages);

} // namespace pagecheck
