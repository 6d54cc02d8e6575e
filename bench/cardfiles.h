#pragma once
// Card index files for the card list benchmarks, made with the sqlite3 library directly and
// kept in the build folder (a large one takes a while), and the program started on one of them
// in a folder of its own.
#include "base/settingsstore.h"
#include "cards/cardlistmodel.h"
#include "device/portmap.h"
#include "shell/splash.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <ctime>
#include <sqlite3.h>

namespace cardfiles {

// Surnames in an order of their own, with Cyrillic ones among them, so that every sort moves
// rows and the alphabet is not ASCII's.
inline QByteArray surname(int i) {
    static const char* stems[] = {"Ivanov",  "Petrov",   "Sidorov", "Kuznetsov",
                                  "Smirnov", "Popov",    "Volkov",  "Sokolov",
                                  "Лебедев", "Козлов",   "Новиков", "Морозов"};
    return QByteArray(stems[(i * 31) % 12]) + QByteArray::number((i * 104729) % 997);
}

// About `bytes` bytes of UTF-8 history text for card `i`: words of both alphabets, so that a
// QString of it is twice the size of its UTF-8 about.
inline QByteArray historyText(int i, int bytes) {
    static const QStringList words = {
        QStringLiteral("жалобы"),   QStringLiteral("на"),      QStringLiteral("головные"),
        QStringLiteral("боли"),     QStringLiteral("с"),       QStringLiteral("детства"),
        QStringLiteral("давление"), QStringLiteral("130/85"),  QStringLiteral("pulse"),
        QStringLiteral("рекомендовано"), QStringLiteral("контроль"), QStringLiteral("через"),
        QStringLiteral("месяц"),    QStringLiteral("sleep"),   QStringLiteral("normal")};
    QByteArray text;
    text.reserve(bytes + 32);
    for (unsigned w = unsigned(i); text.size() < bytes; w = w * 1103515245u + 12345u) {
        text += words[int((w >> 16) % unsigned(words.size()))].toUtf8();
        text += (w >> 8) % 11 == 0 ? ".\n" : " ";
    }
    return text;
}

// A database file being built: `path` + ".part" with the program's schema, written without
// journal or syncs. finishBuilding gives it its name once it is whole, so that a build cut
// short is never taken for a finished file.
inline sqlite3* startBuilding(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString building = path + QStringLiteral(".part");
    QFile::remove(building);
    QFile f(QStringLiteral(KORVEX_SOURCE_DIR "/data/schema.sql"));
    f.open(QIODevice::ReadOnly);
    const QByteArray schema = f.readAll();
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(building).constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    sqlite3_exec(db, schema.constData(), nullptr, nullptr, nullptr);
    return db;
}
inline void finishBuilding(sqlite3* db, const QString& path) {
    sqlite3_close(db);
    QFile::rename(path + QStringLiteral(".part"), path);
}

// Makes `path` (kept when it exists): `cards` cards with every shown column filled and
// `historyBytes` bytes of text in each of the three history memos. Returns the path.
inline QString cardFile(const QString& path, int cards, int historyBytes) {
    if (QFileInfo::exists(path)) return path;
    sqlite3* db = startBuilding(path);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO Card_Index (Number, Famili, Name, Otches, God, Adres, Tel, "
                       "Prof, Date, Pol, Anam, Recom, Zakl) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)",
                       -1, &st, nullptr);
    for (int i = 0; i < cards; ++i) {
        const QByteArray name = surname(i);
        sqlite3_bind_int(st, 1, (i * 7919) % cards + 1);
        sqlite3_bind_text(st, 2, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, "Ivan", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 4, "Petrovich", -1, SQLITE_STATIC);
        sqlite3_bind_int(st, 5, 1930 + i % 80);
        sqlite3_bind_text(st, 6, "Lenina 5, flat 12", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 7, "555-1234", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 8, "Engineer", -1, SQLITE_STATIC);
        sqlite3_bind_double(st, 9, 40000 + (i * 613) % 6000);
        sqlite3_bind_int(st, 10, i % 2);
        for (int m = 11; m <= 13; ++m) {
            const QByteArray text = historyText(i * 3 + m, historyBytes);
            sqlite3_bind_text(st, m, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    finishBuilding(db, path);
    return path;
}

// A folder of its own whose settings name `file` as the database; no serial port of this
// machine takes part.
struct ProgramFolder {
    QTemporaryDir dir;
    explicit ProgramFolder(const QString& file) {
        QDir::setCurrent(dir.path());
        SettingsStore::setDefaultFile(dir.filePath(QStringLiteral("korvex.ini")));
        SettingsStore store;
        store.WriteFirstStartDefaults();
        store.OpenKey(SettingsStore::MainKey, true);
        store.WriteString(QStringLiteral("Path"), file);
        TForm9::displayMs = 1;
        for (int n = 1; n <= 8; ++n)
            portmap::setDevicePath(n, dir.filePath(QStringLiteral("no-port-%1").arg(n)));
    }
};

// Steps `st` to its end reading the columns the card list shows, in the engine's own form, as
// the yardstick of "SQLite alone"; `firstRow` is called once the first row is there. Returns the
// rows read.
template <class FirstRow> int readShownColumns(sqlite3_stmt* st, FirstRow&& firstRow) {
    QList<int> shown;
    for (int i = 0; i < sqlite3_column_count(st); ++i)
        if (CardListModel::columnOf(QString::fromUtf8(sqlite3_column_name(st, i))) >= 0)
            shown << i;
    int rows = 0;
    qint64 sink = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        if (rows++ == 0) firstRow();
        for (int i : std::as_const(shown))
            if (sqlite3_column_type(st, i) == SQLITE_TEXT)
                sink += sqlite3_column_bytes(st, i) + sqlite3_column_text(st, i)[0];
            else
                sink += sqlite3_column_int64(st, i);
    }
    benchmark::DoNotOptimize(sink);
    return rows;
}

// CPU time of the calling thread, in milliseconds: the GUI thread's own work, without the
// page check's worker.
inline double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// A field of /proc/self/status in kB ("VmRSS", "VmHWM", "RssAnon", "RssFile"); -1 if missing.
inline long statusKb(const char* field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

} // namespace cardfiles
