#pragma once
// The two engines' readers of rows (see RowCursor), made by Connection::select.
#include <QSqlDatabase>
#include <QVariantHash>
#include <QVariantList>
#include <memory>

#include "db/rowcursor.h"

struct sqlite3;

// `text` in the engine's own form; `positional` bind "?" in order, `named` bind ":Name".
std::unique_ptr<RowCursor> fileCursor(sqlite3* db, const QString& text,
                                      const QVariantList& positional, const QVariantHash& named);
std::unique_ptr<RowCursor> serverCursor(const QSqlDatabase& db, const QString& text,
                                        const QVariantList& positional, const QVariantHash& named);
