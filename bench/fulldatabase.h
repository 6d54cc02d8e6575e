/*
 * Fills a new SQLite file with generated cards, diagnoses and measurements inside one transaction.
 * The three inserts must keep their order, since the second selects from the cards and the third
 * from the diagnoses just written. Every statement goes through one helper that ends the process
 * on an error, so the path comes back only after all of them succeeded.
 */
#pragma once
// A full-size card index made with the sqlite3 library directly: `cards` cards with short
// histories, 10 diagnoses each and 87 measurement rows per diagnosis (1,000 cards: 870,000
// measurement rows).
#include <QFile>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

namespace fulldatabase {

// Aborts on failure, so that no benchmark measures a half-filled file.
inline void exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", err ? err : "sqlite error");
        sqlite3_free(err);
        std::abort();
    }
}

inline QString make(const QString& path, int cards) {
    QFile schema(QStringLiteral(KORVEX_SOURCE_DIR "/data/schema.sql"));
    schema.open(QIODevice::ReadOnly);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    exec(db, schema.readAll().constData());
    exec(db, "BEGIN");
    // The count is spliced into the text because sqlite3_exec binds no parameters. The recursion
    // emits its first row before testing the limit, so 0 cards still gives one.
    const QByteArray cardRows =
        QByteArrayLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ") +
        QByteArray::number(cards) +
        QByteArrayLiteral(
            ") INSERT INTO Card_Index (Number, Famili, Name, Otches, God, Adres, Tel, Prof, "
            "Date, Pol, Anam, Recom, Zakl) SELECT i, 'Surname' || i, 'Name' || (i % 97), "
            "'Patronymic', 1940 + i % 60, 'Street ' || i, '555-' || i, 'Occupation', "
            "45000 + i, i % 2, printf('%.300c', 'a'), printf('%.200c', 'r'), "
            "printf('%.200c', 'z') FROM n");
    exec(db, cardRows.constData());
    // INDEX is an SQL keyword, hence the quotes around the column name. Card 3, diagnosis 2 gets
    // date 45063 and Utest 3.2.
    exec(db, "WITH RECURSIVE d(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM d WHERE k < 10) "
             "INSERT INTO Table_Date_Krv (Nomer_Izm, Ind_Kl, Data_Izmer, Save_Flag, Utest) "
             "SELECT k, \"index\", 45000 + \"index\" + k * 30, 1, 3.0 + k / 10.0 "
             "FROM Card_Index, d ORDER BY \"index\", k");
    // Both readings stay within 0..15: diagnosis 10, point 87 gives 97 % 16 = 1 and 261 % 16 = 5.
    exec(db, "WITH RECURSIVE p(t) AS (SELECT 1 UNION ALL SELECT t + 1 FROM p WHERE t < 87) "
             "INSERT INTO Tabl_Izmer_Krv (Ind_kl, Ind_izmer, Base_Left, Base_Right, Ind_Toch, "
             "Flag_Izmer) SELECT Ind_Kl, Nomer_Izm, (t + Nomer_Izm) % 16, (t * 3) % 16, t, 1 "
             "FROM Table_Date_Krv, p ORDER BY Ind_Kl, Nomer_Izm, t");
    exec(db, "COMMIT");
    sqlite3_close(db);
    return path;
}

} // namespace fulldatabase
