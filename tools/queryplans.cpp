// queryplans: prints SQLite's plan of every statement of the catalog on a file of realistic
// size, as the program's connection runs them (dialect applied, text collation registered).
//   queryplans <template.ett> [cards] [--drop <index>]...
// The file is a copy of the template with `cards` cards (default 2000), five diagnoses each and
// a measurement row per point. --drop removes an index from the copy first, to see the plans of
// a file made before that index existed.
#include "cards/cardlistmodel.h"
#include "db/connection.h"
#include "db/sqldialect.h"
#include "db/statements.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <sqlite3.h>

namespace {

// Writes through a SQLite handle of its own, closed before returning, so the later steps open a
// file that is already committed. The work grows as cards x 5 x points: 2000 cards give 10000
// diagnoses and 10000 measurement rows for each point in the template.
void fill(const QString& path, int cards) {
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    // One transaction around all the inserts; otherwise SQLite would commit each row separately,
    // which is far slower.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    // Point numbers come from the template itself, so the measurements refer to points that exist
    // there.
    QList<int> points;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT Nomer_Toch FROM Table_Toch_Krv", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        points << sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    // Prepared once and rebound for each row. A statement must be reset after its step before new
    // values can be bound.
    sqlite3_stmt *card = nullptr, *diag = nullptr, *meas = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO Card_Index (Number, Famili, Name, Otches, God, Date, Anam) "
                       "VALUES (?, ?, 'Ivan', 'Petrovich', 1960, ?, 'Headaches.')",
                       -1, &card, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO Table_Date_Krv (Ind_Kl, Nomer_Izm, Data_Izmer, Utest) "
                       "VALUES (?, ?, ?, 50)",
                       -1, &diag, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO Tabl_Izmer_Krv (Ind_kl, Ind_izmer, Ind_Toch, Base_Left, "
                       "Base_Right) VALUES (?, ?, ?, 40, 60)",
                       -1, &meas, nullptr);
    const char* stems[] = {"Ivanov", "Petrov", "Sidorov", "Kuznetsov", "Smirnov", "Popov"};
    for (int i = 0; i < cards; ++i) {
        // The stem repeats every 6 cards and the suffix every 997, so surnames are distinct up to
        // 5982 cards. Card i = 1 gets 7919 % 997 = 940, giving Petrov940.
        const QByteArray name = QByteArray(stems[i % 6]) + QByteArray::number((i * 7919) % 997);
        // Scatters the numbers against insertion order: with 2000 cards the first three get 1,
        // 1920 and 1839. As 7919 is prime, each number from 1 to cards occurs once unless cards is
        // a multiple of 7919.
        sqlite3_bind_int(card, 1, (i * 7919) % cards + 1);
        sqlite3_bind_text(card, 2, name.constData(), -1, SQLITE_TRANSIENT);
        // Dates fall in 40000..45999, also out of insertion order: i = 1 gives 40613, i = 10 gives
        // 40130.
        sqlite3_bind_double(card, 3, 40000 + (i * 613) % 6000);
        sqlite3_step(card);
        sqlite3_reset(card);
        // Read before the diagnosis inserts, which change the last rowid. This key ties the
        // diagnoses and measurements to their card.
        const qint64 key = sqlite3_last_insert_rowid(db);
        for (int n = 1; n <= 5; ++n) {
            sqlite3_bind_int64(diag, 1, key);
            sqlite3_bind_int(diag, 2, n);
            sqlite3_bind_double(diag, 3, 44000 + n);
            sqlite3_step(diag);
            sqlite3_reset(diag);
            for (int p : std::as_const(points)) {
                sqlite3_bind_int64(meas, 1, key);
                sqlite3_bind_int(meas, 2, n);
                sqlite3_bind_int(meas, 3, p);
                sqlite3_step(meas);
                sqlite3_reset(meas);
            }
        }
    }
    // Statements are finalized before the close, since sqlite3_close refuses a connection that
    // still has some.
    sqlite3_finalize(card);
    sqlite3_finalize(diag);
    sqlite3_finalize(meas);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QStringList drop;
    // Each pass takes out one --drop with its name, leaving the positional arguments: "t.ett
    // --drop A 500 --drop B" becomes "t.ett 500" with A and B to drop. The min covers a trailing
    // --drop without a name, which is removed alone.
    for (int i = args.indexOf(QStringLiteral("--drop")); i >= 0;
         i = args.indexOf(QStringLiteral("--drop"))) {
        if (i + 1 < args.size()) drop << args.at(i + 1);
        args.remove(i, std::min<qsizetype>(2, args.size() - i));
    }
    QTextStream out(stdout);
    if (args.isEmpty()) {
        out << "usage: queryplans <template.ett> [cards] [--drop <index>]...\n";
        return 2;
    }
    // Text that is not a number becomes 0, and fill then adds no cards.
    const int cards = args.size() > 1 ? args.at(1).toInt() : 2000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("plans.vlm"));
    if (!QFile::copy(args.at(0), file)) {
        out << "cannot copy " << args.at(0) << "\n";
        return 1;
    }
    // QFile::copy carries the permissions over, so a read-only template would otherwise give a
    // copy that cannot be filled.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    fill(file, cards);
    {
        // The name is joined into the SQL because SQLite cannot bind identifiers. IF EXISTS makes
        // an unknown index a no-op.
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(file).constData(), &db);
        for (const QString& index : std::as_const(drop))
            sqlite3_exec(db, ("DROP INDEX IF EXISTS " + index.toUtf8()).constData(), nullptr,
                         nullptr, nullptr);
        sqlite3_close(db);
    }

    Connection conn; // no required tables: the file is read as it is, no index is added
    conn.setConnectionString(Connection::BuildConnectionString(file));
    conn.Open();
    // Plans are prepared on conn's own handle because a collation is registered per SQLite
    // connection; a separately opened handle would not know it.
    sqlite3* db = conn.nativeHandle();
    const QList<std::pair<const char*, QString>> catalog = {
        {"CardListAtLoad", statements::CardListAtLoad()},
        {"CurrentCard (as the card's data set runs it)", statements::CurrentCard()},
        {"CardsAlphabetical", statements::CardsAlphabetical()},
        {"CardsByNumber", statements::CardsByNumber()},
        {"CardsByNumberFromGrid", statements::CardsByNumberFromGrid()},
        {"CardsByDate", statements::CardsByDate()},
        {"CardsInOrder(-date)", statements::CardsInOrder(QStringLiteral("-date"))},
        {"CardsInOrder(Famili)", statements::CardsInOrder(QStringLiteral("Famili"))},
        {"PointsAtLoad", statements::PointsAtLoad()},
        {"PointSetAtLoad", statements::PointSetAtLoad()},
        {"OtherMeasurementsAtLoad", statements::OtherMeasurementsAtLoad()},
        {"DeleteCardMeasurements", statements::DeleteCardMeasurements()},
        {"DeleteCardDiagnoses", statements::DeleteCardDiagnoses()},
        {"DiagnosisCountOfCard", statements::DiagnosisCountOfCard()},
        {"LastCardNumber", statements::LastCardNumber()},
        {"DiagnosesOfCard(1)", statements::DiagnosesOfCard(1)},
        {"PointSetOfDiagnosis(1, 1)", statements::PointSetOfDiagnosis(1, 1)},
        {"DeleteDiagnosisMeasurements(1, 1)", statements::DeleteDiagnosisMeasurements(1, 1)},
        {"InsertDiagnosis", statements::InsertDiagnosis()},
        {"InsertMeasurement", statements::InsertMeasurement()},
        {"StoreDiagnosisUtest", statements::StoreDiagnosisUtest()},
        {"DeleteDiagnosisRow", statements::DeleteDiagnosisRow()},
        {"LastDiagnosisNumber", statements::LastDiagnosisNumber()},
    };
    for (const auto& [name, sql] : catalog) {
        // Only CurrentCard passes a parameter name to translateSql. Below, the label's first
        // letters choose the path: "CardsByDate" goes through listStatement, while "CurrentCard"
        // and "DeleteCardDiagnoses" do not, so renaming a label can change the SQL being
        // explained.
        const QStringList parameters =
            sql == statements::CurrentCard() ? QStringList{QStringLiteral("Card")} : QStringList{};
        // The card list asks each of its statements for the shown columns only.
        const QString text =
            QByteArray(name).startsWith("Card")
                ? CardListModel::listStatement(conn, sql)
                : translateSql(sql, parameters, conn.textColumns()).text;
        out << "== " << name << "\n   " << text.simplified() << "\n";
        sqlite3_stmt* st = nullptr;
        // EXPLAIN QUERY PLAN does not execute the statement, so the DELETE and INSERT entries
        // leave the rows in place for the plans after them.
        const QByteArray q = "EXPLAIN QUERY PLAN " + text.toUtf8();
        // A failed prepare leaves st null, so there is nothing to finalize; the error is printed
        // and the remaining statements still run.
        if (sqlite3_prepare_v2(db, q.constData(), -1, &st, nullptr) != SQLITE_OK) {
            out << "   error: " << sqlite3_errmsg(db) << "\n";
            continue;
        }
        // Column 1 is the parent step's id, 0 at the top level, and column 3 the description.
        // Nested steps get the same two extra spaces at any depth.
        while (sqlite3_step(st) == SQLITE_ROW)
            out << "   " << QString(sqlite3_column_int(st, 1) ? 2 : 0, QLatin1Char(' '))
                << reinterpret_cast<const char*>(sqlite3_column_text(st, 3)) << "\n";
        sqlite3_finalize(st);
    }
    out.flush();
    conn.Close();
    return 0;
}
