// The connection: its connection string, the files it refuses (and leaves as they were), and
// a read-only database file.
#include "db/connection.h"
#include "db/dataset.h"
#include "base/korvexerror.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// KORVEX_APP_DIR must be a macro holding a string literal, because it is joined to the file name
// at compile time. The tests work on copies of this template; refusedFiles_data and
// templateHasTheProgramIndexes only read it.
const QString kTemplate = QStringLiteral(KORVEX_APP_DIR "/etalon.ett");

// Returns an empty array when the file cannot be opened, so a missing or locked file looks the
// same as an empty one. Comparisons that rely on it need content known to be non-empty, or a
// separate check that the file exists.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Every row of every table, values with their engine types, for comparing a file's data
// before and after something that must not change it.
QList<QVariantList> dumpRows(const QString& path) {
    // The result is one flat list: a row holding just the table name, then that table's rows. The
    // name row keeps an empty table visible, and ordering by name and rowid makes two dumps of the
    // same data equal element by element.
    QList<QVariantList> rows;
    const auto tables = fixtures::queryRows(
        path, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    for (const QVariantList& t : tables) {
        const QString table = t.value(0).toString();
        rows << QVariantList{table};
        rows << fixtures::queryRows(path, QStringLiteral("SELECT rowid, * FROM \"%1\" ORDER BY rowid")
                                              .arg(table));
    }
    return rows;
}

// Indexes that SQLite creates itself for UNIQUE or PRIMARY KEY constraints have no SQL text, so
// the "sql IS NOT NULL" condition leaves them out and only explicitly created ones are compared.
QStringList indexNames(const QString& path) {
    QStringList names;
    for (const QVariantList& r :
         fixtures::queryRows(path, "SELECT name FROM sqlite_master WHERE type = 'index' "
                                   "AND sql IS NOT NULL ORDER BY name"))
        names << r.value(0).toString();
    return names;
}

// The indexes added after the first files were made: a file of that time lacks them.
const QStringList kLaterIndexes = {"Table_Toch_Krv_Nomer_Toch"};

// A file of the schema before the later indexes, with cards, diagnoses and measurements.
void makeOldFile(const QString& file) {
    QVERIFY(QFile::copy(kTemplate, file));
    // QFile::copy carries the template's permissions over to the copy; owner write access is set
    // explicitly because the statements below must change the file.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    QStringList sql;
    for (const QString& index : kLaterIndexes)
        sql << "DROP INDEX " + index;
    // The rows mix a fractional number, non-ASCII text, a NULL and an empty string, so that
    // dumpRows would show a changed type as well as a changed value. The last statement adds one
    // measurement for each row of the point table, 87 with the template's points.
    sql << "INSERT INTO Card_Index (Number, Famili, Date, Anam) VALUES (7, 'Петрова', 45000.5, "
           "'долгая история')"
        << "INSERT INTO Card_Index (Number, Famili) VALUES (NULL, '')"
        << "INSERT INTO Table_Date_Krv (Ind_Kl, Nomer_Izm, Data_Izmer, Utest) "
           "VALUES (1, 1, 45000.5, 52.5)"
        << "INSERT INTO Tabl_Izmer_Krv (Ind_kl, Ind_izmer, Ind_Toch, Base_Left, Base_Right) "
           "SELECT 1, 1, Nomer_Toch, 40, 60 FROM Table_Toch_Krv";
    fixtures::execSql(file, sql);
}

// Passed to setRequiredTables. A valid SQLite file without these tables is then refused, while a
// connection that was given no list accepts it, as databaseOfAnotherSchemaIsRefused shows.
const QStringList kProgramTables = {"Card_Index", "Table_Date_Krv", "Tabl_Izmer_Krv",
                                    "Table_Toch_Krv", "Table_Sys_Krv"};
} // namespace

// Tests Connection from the outside: connection strings are built and parsed back, then files in
// various states are opened or checked and their bytes compared with a copy taken beforehand. Each
// test that touches a file makes its own temporary folder, so the tests share no state and can run
// in any order. The folder is declared before the connections, which are therefore destroyed first
// and release the file before the folder is removed. Slots ending in _data supply the rows for the
// slot of the same name.
class TstConnection : public QObject {
    Q_OBJECT
private slots:
    void connectionStringRoundTrip_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << "C:\\Base\\data.vlm";
        QTest::newRow("relative") << "data.vlm";
        QTest::newRow("single quote") << "/home/o'neil/it's.vlm";
        // Each quote is doubled on its own, so a''b.vlm is written as a''''b.vlm and must come
        // back with two quotes, not one.
        QTest::newRow("two quotes together") << "a''b.vlm";
        // Both characters are separators in a connection string; only the surrounding single
        // quotes keep them part of the path.
        QTest::newRow("semicolon and equals") << "/tmp/a;b=c.vlm";
        QTest::newRow("double quote") << "/tmp/say \"hi\".vlm";
        QTest::newRow("blanks") << "/tmp/my base/x y.vlm";
    }
    void connectionStringRoundTrip() {
        QFETCH(QString, path);
        const QString cs = Connection::BuildConnectionString(path);
        QVERIFY(cs.startsWith("Provider=Microsoft.Jet.OLEDB.4.0;Data Source='"));
        QVERIFY(cs.endsWith("';Persist Security Info=False"));
        QCOMPARE(Connection::DataSourceOf(cs), path);
    }

    void connectionStringAsWritten() {
        QCOMPARE(Connection::BuildConnectionString("C:\\data.vlm"),
                 QString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source='C:\\data.vlm';Persist "
                         "Security Info=False"));
        // Parsing must cope with strings written by hand: blanks around the key, the equals sign
        // and the closing quote are dropped, and the doubled quote becomes a single one.
        QCOMPARE(Connection::DataSourceOf("Provider=X; Data Source = 'a''b.vlm' ;Persist=1"),
                 QString("a'b.vlm"));
        // An unquoted value ends at the semicolon, and the key may come first in the string.
        QCOMPARE(Connection::DataSourceOf("Data Source=plain.vlm;Provider=X"),
                 QString("plain.vlm"));
    }

    // A path with a single quote cannot be written between the quotes of the original's
    // connection string; doubling the quote lets such a file open.
    void pathWithQuoteOpens() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("O'Hara's files"));
        const QString file = dir.filePath("O'Hara's files/patient's.vlm");
        QVERIFY(QFile::copy(kTemplate, file));
        Connection c;
        c.setRequiredTables(kProgramTables);
        c.setConnectionString(Connection::BuildConnectionString(file));
        c.Open();
        QVERIFY(c.Connected());
        // QFileInfo compares the location of the files, so a different spelling of the same path
        // does not fail the test.
        QCOMPARE(QFileInfo(c.filePath()), QFileInfo(file));
        DataSet ds(&c, "ds");
        ds.setCommandText("select * from Table_Toch_Krv");
        ds.Open();
        // The template's point table holds 87 rows; reading them shows that the file was really
        // opened and not just accepted by name.
        QCOMPARE(ds.RecordCount(), 87);
        c.Close();
    }

    void relativePathResolvesAgainstWorkingFolder() {
        QTemporaryDir dir;
        QVERIFY(QFile::copy(kTemplate, dir.filePath("rel.vlm")));
        const QString before = QDir::currentPath();
        // The working folder belongs to the whole process, so it is put back before the
        // comparison, which leaves the function if it fails. The comparison also passes only if
        // the connection fixed the full path while the temporary folder was current: a path still
        // relative would now resolve against the old folder.
        QDir::setCurrent(dir.path());
        Connection c;
        c.setConnectionString(Connection::BuildConnectionString("rel.vlm"));
        c.Open();
        QDir::setCurrent(before);
        QCOMPARE(QFileInfo(c.filePath()), QFileInfo(dir.filePath("rel.vlm")));
    }

    // Files that are not a database of the program: refused with a message, left untouched.
    void refusedFiles_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        const QByteArray etalon = bytesOf(kTemplate);
        // Guards the cases below: an unreadable template would give an empty array, and a very
        // small one would make the cuts meaningless.
        QVERIFY(etalon.size() > 8192);
        QTest::newRow("text file")
            << QByteArray("Surname;Name\nIvanov;Ivan\n") << "Unrecognized database format";
        // SQLite itself takes a file of zero bytes for a new, empty database, so this refusal has
        // to come from the connection's own check.
        QTest::newRow("empty file") << QByteArray() << "Unrecognized database format";
        // 100 bytes is exactly the SQLite file header: the signature is right, but the first page
        // is incomplete, so the file counts as damaged and not as foreign.
        QTest::newRow("header only") << etalon.left(100) << "damaged";
        // The integer divisions round half the size down to a multiple of 4096: 102400 bytes give
        // 51200, then 12 whole blocks, so 49152 bytes are kept. The size check above guarantees at
        // least one block.
        QTest::newRow("cut at a page") << etalon.left(etalon.size() / 2 / 4096 * 4096) << "damaged";
        QTest::newRow("cut inside a page") << etalon.left(etalon.size() - 100) << "damaged";
        // Only the 16-byte signature is kept. The header fields after it, the page size among
        // them, are filled with 0x7f and make no sense, so the file is expected to count as
        // unrecognized although its signature matches.
        QTest::newRow("garbage after the header")
            << etalon.left(16) + QByteArray(8192, '\x7f') << "Unrecognized database format";
    }
    void refusedFiles() {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString file = dir.filePath("bad.vlm");
        writeFile(file, content);
        Connection c;
        c.setRequiredTables(kProgramTables);
        c.setConnectionString(Connection::BuildConnectionString(file));
        QString message;
        // If Open does not throw, message stays empty and the first check below fails, so no
        // separate check for a missing exception is needed.
        try {
            c.Open();
        } catch (const KorvexError& e) {
            message = e.message();
        }
        QVERIFY2(message.contains(expected), qPrintable(message));
        QVERIFY(message.contains(file));
        QVERIFY(!c.Connected());
        QCOMPARE(bytesOf(file), content);
        // The folder must hold nothing else: a journal or a temporary copy left behind by the
        // refused opening would show up here.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"bad.vlm"});
    }

    // The check made before switching to a file reads every page: damage in any table or
    // index is found, named with the file, and the file is left as it was. The bounded check
    // of the start finds a table whose first page (its root) is unreadable.
    void checkFileFindsDamagedPages_data() {
        QTest::addColumn<QString>("damaged"); // "" = a sound file
        QTest::addColumn<bool>("bounded");
        for (bool bounded : {false, true}) {
            const char* depth = bounded ? "bounded: " : "pages: ";
            QTest::addRow("%ssound file", depth) << "" << bounded;
            QTest::addRow("%scards", depth) << "Card_Index" << bounded;
            QTest::addRow("%sdiagnoses", depth) << "Table_Date_Krv" << bounded;
            QTest::addRow("%smeasurements", depth) << "Tabl_Izmer_Krv" << bounded;
        }
        // Given for the full check only, since the bounded one is expected to find damaged tables,
        // not a damaged index.
        QTest::newRow("pages: index of the measurements") << "Tabl_Izmer_Krv_Diag" << false;
    }
    void checkFileFindsDamagedPages() {
        QFETCH(QString, damaged);
        QFETCH(bool, bounded);
        QTemporaryDir dir;
        const QString file = dir.filePath("cards.vlm");
        fixtures::makeDatabase(
            file, {"INSERT INTO Card_Index (Number, Famili) VALUES (1, 'Ivanov'), (2, 'Orlov')",
                   "INSERT INTO Table_Date_Krv (Nomer_Izm, Ind_Kl, Data_Izmer, Utest) VALUES "
                   "(1, 1, 45000, 3.5), (1, 2, 45010, 3.2)",
                   "INSERT INTO Tabl_Izmer_Krv (Ind_kl, Ind_izmer, Base_Left, Base_Right, "
                   "Ind_Toch) VALUES (1, 1, 5, 6, 1), (2, 1, 7, 8, 2)"});
        if (!damaged.isEmpty()) fixtures::damageTable(file, damaged);
        // Taken after the damage is done, so the comparison at the end shows that the check
        // neither repaired nor altered the damaged file.
        const QByteArray before = bytesOf(file);
        QString message;
        try {
            Connection::CheckFile(file, bounded ? Connection::FileCheck::Bounded
                                                : Connection::FileCheck::Pages);
        } catch (const KorvexError& e) {
            message = e.message();
        }
        // An empty message means that CheckFile returned without throwing, which is the expected
        // result for a sound file at both depths.
        if (damaged.isEmpty()) {
            QVERIFY2(message.isEmpty(), qPrintable(message));
        } else {
            QVERIFY2(message.contains("malformed") && message.contains(file), qPrintable(message));
            QVERIFY2(!message.contains("***"), qPrintable(message)); // the engine's heading
        }
        QCOMPARE(bytesOf(file), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"cards.vlm"});
    }

    void databaseOfAnotherSchemaIsRefused() {
        QTemporaryDir dir;
        const QString file = dir.filePath("other.db");
        fixtures::execSql(file, {"CREATE TABLE Customers (id INTEGER PRIMARY KEY, name TEXT)",
                                 "INSERT INTO Customers (name) VALUES ('x')"});
        // The file is a sound SQLite database, so the refusal below rests on the missing tables
        // alone.
        const QByteArray before = bytesOf(file);
        Connection c;
        c.setRequiredTables(kProgramTables);
        c.setConnectionString(Connection::BuildConnectionString(file));
        QVERIFY_THROWS_EXCEPTION(KorvexError, c.Open());
        QVERIFY(!c.Connected());
        QCOMPARE(bytesOf(file), before);

        // Without required tables the same file is an ordinary database.
        Connection any;
        any.setConnectionString(Connection::BuildConnectionString(file));
        any.Open();
        QVERIFY(any.Connected());
    }

    void missingFileIsRefused() {
        QTemporaryDir dir;
        Connection c;
        c.setConnectionString(Connection::BuildConnectionString(dir.filePath("none.vlm")));
        QVERIFY_THROWS_EXCEPTION(KorvexError, c.Open());
        // SQLite by default creates a database that does not exist; a mistyped path must not leave
        // an empty file behind.
        QVERIFY(!QFile::exists(dir.filePath("none.vlm")));
    }

    // A read-only file opens; every write fails with the engine's error and nothing stored
    // is lost or changed.
    void readOnlyFile() {
        QTemporaryDir dir;
        const QString file = dir.filePath("ro.vlm");
        QVERIFY(QFile::copy(kTemplate, file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        // The row has to be stored while the file is still writable; the later checks look for it
        // unchanged.
        fixtures::execSql(file, {"INSERT INTO Card_Index (Number, Famili) VALUES (1, 'Petrova')"});
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup));
        const QByteArray before = bytesOf(file);

        Connection c;
        c.setRequiredTables(kProgramTables);
        c.setConnectionString(Connection::BuildConnectionString(file));
        c.Open();
        DataSet cards(&c, "cards");
        cards.setCommandText("select * from Card_Index");
        cards.Open();
        QCOMPARE(cards.RecordCount(), 1);
        QCOMPARE(cards.asString("Famili"), QString("Petrova"));

        // Gives the error text of a write, or an empty string if the write went through. A write
        // that unexpectedly succeeds therefore fails the "readonly" checks too.
        auto engineError = [](auto&& write) {
            try {
                write();
            } catch (const KorvexError& e) {
                return e.message();
            }
            return QString();
        };
        QVERIFY(engineError([&] {
                    c.Execute("INSERT INTO Card_Index (Number, Famili) VALUES (2, 'Sidorov')");
                }).contains("readonly"));
        QVERIFY(engineError([&] { c.Execute("DELETE FROM Card_Index"); }).contains("readonly"));
        QVERIFY(engineError([&] {
                    cards.Edit();
                    cards.setValue("Famili", "Ivanova");
                    cards.Post();
                }).contains("readonly"));
        // The test accepts either state after a refused Post. If the row is still being edited,
        // Cancel drops the change so that the next write starts from a clean row.
        if (cards.state() != DataSet::State::Browse) cards.Cancel();
        QVERIFY(engineError([&] {
                    cards.Append();
                    cards.setValue("Famili", "New");
                    cards.Post();
                }).contains("readonly"));
        if (cards.state() != DataSet::State::Browse) cards.Cancel();
        c.Close();

        QCOMPARE(bytesOf(file), before);
        // A new data set after reopening reads the stored rows again, so the result does not
        // depend on what the first one still held in memory.
        c.Open();
        DataSet again(&c, "again");
        again.setCommandText("select * from Card_Index");
        again.Open();
        QCOMPARE(again.RecordCount(), 1);
        QCOMPARE(again.asString("Famili"), QString("Petrova"));
        c.Close();
        // Some platforms refuse to delete a read-only file, which would leave the temporary folder
        // behind.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    }

    // A committed write is on disk when the commit returns (rollback journal, full sync).
    // The template carries every index the program relies on, under the names the migration
    // of older files uses.
    void templateHasTheProgramIndexes() {
        QStringList listed;
        // Fields are counted from 0 and split at single blanks: in "CREATE INDEX IF NOT EXISTS
        // name ON ..." field 5 is the name. A statement worded differently would yield the wrong
        // word here.
        for (const QString& sql : Connection::schemaIndexes())
            listed << sql.section(QLatin1Char(' '), 5, 5);
        // indexNames returns its names sorted, so this list has to be sorted as well before the
        // two are compared.
        listed.sort();
        QCOMPARE(indexNames(kTemplate), listed);
    }

    // An older file gets the missing indexes when it is opened, and not one row changes.
    void olderFileGetsTheIndexes() {
        QTemporaryDir dir;
        const QString file = dir.filePath("old.vlm");
        makeOldFile(file);
        // Makes sure that the file really lacks the indexes; otherwise the test would pass without
        // anything having been added.
        for (const QString& index : kLaterIndexes)
            QVERIFY(!indexNames(file).contains(index));
        const auto before = dumpRows(file);
        QVERIFY(before.size() > 10);
        {
            // The block ends the connection's life before the file is inspected through the
            // fixtures.
            Connection c;
            c.setRequiredTables(kProgramTables);
            c.setConnectionString(Connection::BuildConnectionString(file));
            c.Open();
            // Adding the indexes must not leave a transaction open, or the caller's own work would
            // run inside it.
            QVERIFY(!c.InTransaction());
            c.Close();
        }
        QCOMPARE(indexNames(file), indexNames(kTemplate));
        QCOMPARE(dumpRows(file), before);
        QCOMPARE(fixtures::queryValue(file, "PRAGMA integrity_check").toString(), "ok");

        // Once they are there, opening the file writes nothing.
        const QByteArray bytes = bytesOf(file);
        // Comparing bytes is stricter than comparing rows: a committed write would also change the
        // counter in the SQLite header, even if the data stayed the same.
        Connection again;
        again.setRequiredTables(kProgramTables);
        again.setConnectionString(Connection::BuildConnectionString(file));
        again.Open();
        again.Close();
        QCOMPARE(bytesOf(file), bytes);
    }

    // A read-only older file opens as it is, without the indexes, and its rows read.
    void readOnlyOlderFileOpensUnchanged() {
        QTemporaryDir dir;
        const QString file = dir.filePath("old.vlm");
        makeOldFile(file);
        // The missing index cannot be created now, and Open has to succeed all the same.
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup));
        const QByteArray before = bytesOf(file);
        Connection c;
        c.setRequiredTables(kProgramTables);
        c.setConnectionString(Connection::BuildConnectionString(file));
        c.Open();
        QVERIFY(c.Connected());
        DataSet cards(&c, "cards");
        cards.setCommandText("select * from Card_Index ORDER BY Number");
        cards.Open();
        // The two cards inserted by makeOldFile, including the one whose Number is NULL.
        QCOMPARE(cards.RecordCount(), 2);
        cards.Close();
        c.Close();
        QCOMPARE(bytesOf(file), before);
        for (const QString& index : kLaterIndexes)
            QVERIFY(!indexNames(file).contains(index));
    }

    void durabilitySettings() {
        QTemporaryDir dir;
        const QString file = dir.filePath("d.vlm");
        QVERIFY(QFile::copy(kTemplate, file));
        Connection c;
        c.setConnectionString(Connection::BuildConnectionString(file));
        c.Open();
        // The settings are asked through the connection's own handle, because synchronous belongs
        // to a connection and is not stored in the file; another connection would report its own
        // value.
        QSqlQuery q(c.database());
        QVERIFY(q.exec("PRAGMA journal_mode") && q.next());
        QCOMPARE(q.value(0).toString().toLower(), QString("delete"));
        QVERIFY(q.exec("PRAGMA synchronous") && q.next());
        QCOMPARE(q.value(0).toInt(), 2); // FULL
        // Releases the result before Close, since the query object itself lives until the end of
        // the function.
        q.finish();
        c.Close();
    }
};

QTEST_MAIN(TstConnection)
#include "tst_connection.moc"
