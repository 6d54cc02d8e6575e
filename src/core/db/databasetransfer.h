#pragma once
// Copies the program's tables from one open database to another: a file to the clinic's
// server, the server back to a file, or any other pair QtSql speaks (SQLite and PostgreSQL).
//
// All or nothing: the destination, which must already have the program's tables, is emptied
// and filled in one transaction. When anything fails (a value the destination refuses, a lost
// server) or the copy is cancelled, that transaction is rolled back and the destination holds
// what it held before.
#include <QSqlDatabase>
#include <functional>

// Called after every batch of rows with the rows copied so far and the rows of every table
// together; returning false cancels the copy.
using TransferProgress = std::function<bool(qint64 done, qint64 total)>;

// Copies every table of the program (data/schema.sql's order) from `source` to `destination`,
// values exactly as they are (texts, numbers, nulls, keys). The next autonumber of each table
// in the destination follows the largest key copied. The source is read in one transaction,
// so that it is copied as it was at one moment. Returns false when `progress` cancelled;
// throws KorvexError naming the table and the reason when the copy fails.
bool CopyDatabase(const QSqlDatabase& source, const QSqlDatabase& destination,
                  const TransferProgress& progress = {});
