// The program's tables on a PostgreSQL server and the copy between a file and the server: the
// server holds what the file holds and refuses what the file refuses, a copy there and back
// gives every value unchanged, the numbering continues after it, and a copy that fails or is
// cancelled leaves the destination as it was.
#include "base/korvexerror.h"
#include "db/connection.h"
#include "db/databasetransfer.h"
#include "db/serverschema.h"
#include "dbfixture.h"
#include "support/serverdb.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <optional>

namespace {
const QString kTemplate = QStringLiteral(KORVEX_APP_DIR "/etalon.ett");

// A QSQLITE connection to a file, closed and removed with the object.
class FileDb {
public:
    explicit FileDb(const QString& path) : m_name(QUuid::createUuid().toString()) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        if (!db.open()) qFatal("cannot open %s", qPrintable(path));
    }
    ~FileDb() {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase database() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

// A writable copy of the built template (reference rows and no cards), as the program makes
// a new database file.
QString templateCopy(const QString& path) {
    QFile::remove(path);
    if (!QFile::copy(kTemplate, path)) qFatal("cannot copy %s", qPrintable(kTemplate));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// The small database with what a copy could get wrong: texts with quotes, backslashes, line
// breaks, Cyrillic and at their full length, empty texts beside nulls, a text "NULL", a text
// that looks like an array, dates with a time, fractions
// that have no short decimal form, and the ends of every integer width.
QString makeRichDatabase(const QString& path) {
    makeSmallDatabase(path);
    fixtures::execSql(
        path,
        {"UPDATE Card_Index SET Anam = 'O''Brien said: \"it''s\"' || char(10) || 'second line', "
         "Recom = 'Рекомендации: чай, сон' || char(13) || char(10) || 'ёЁ', Zakl = '', "
         "Otches = NULL, Date = 45361.7395833333 WHERE \"index\" = 1",
         "UPDATE Card_Index SET Famili = 'Щербаковская-Оболенская-Иванов', Tel = '+7 (495) 123-45',"
         " Adres = NULL, Date = 0.1 + 0.2 WHERE \"index\" = 2",
         "INSERT INTO Card_Index (\"index\", Number, Famili, God, Date, Pol, Anam) VALUES "
         "(7, 2147483647, 'Max', 32767, 2958465.999988426, 1, NULL), "
         "(9, -2147483648, 'Min', -32768, -1.5, 0, 'a''b\\c%_')",
         "UPDATE Table_Date_Krv SET Utest = 3.141592653589793, Memo = 'Заключение' || char(10) "
         "WHERE \"index\" = 1",
         "UPDATE Table_Date_Krv SET Utest = NULL, Data_Izmer = 45400.000011574, Save_Flag = 1 "
         "WHERE \"index\" = 2",
         "INSERT INTO Tabl_Izmer_Krv (\"Index\", Ind_kl, Ind_izmer, Base_Left, Base_Right, "
         "Ind_Toch, Flag_Izmer) VALUES (40, 9, 255, 255, 0, NULL, 1)",
         "UPDATE Card_Index SET Prof = 'NULL', Adres = '{1,\"2\"}', Name = ' ' WHERE \"index\" = 3",
         "UPDATE Table_Toch_Krv SET Place = 'Ладья ушной раковины, «верх»', Location = 1 "
         "WHERE Nomer_Toch = 2"});
    return path;
}

// One value as text that tells every value apart but not the engines' number types: a date
// of 45361 is the same whether an engine keeps it as an integer or as a double.
QString shown(const QVariant& v) {
    if (v.isNull()) return QStringLiteral("NULL");
    if (v.typeId() == QMetaType::QString) return u'"' + v.toString() + u'"';
    if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 17);
    return QString::number(v.toLongLong());
}

// Every row of every table of the program, in key order.
QMap<QString, QStringList> allRows(const QSqlDatabase& db) {
    QMap<QString, QStringList> tables;
    const QHash<QString, QList<ColumnInfo>> declared = SchemaColumns();
    for (const QString& table : SchemaTables()) {
        QStringList columns;
        for (const ColumnInfo& c : declared.value(table.toLower()))
            columns << u'"' + c.name.toLower() + u'"';
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(columns.join(u','), table)))
            qFatal("cannot read %s: %s", qPrintable(table), qPrintable(q.lastError().text()));
        QStringList& rows = tables[table];
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < columns.size(); ++i)
                row << shown(q.value(i));
            rows << row.join(QStringLiteral(" | "));
        }
    }
    return tables;
}

void compareRows(const QMap<QString, QStringList>& actual,
                 const QMap<QString, QStringList>& expected) {
    QCOMPARE(actual.keys(), expected.keys());
    for (auto it = expected.begin(); it != expected.end(); ++it)
        QCOMPARE(actual.value(it.key()), it.value());
}

qint64 rowCount(const QMap<QString, QStringList>& tables) {
    qint64 n = 0;
    for (const QStringList& rows : tables)
        n += rows.size();
    return n;
}

// The key the next row of `table` gets (the row is inserted, then read back).
qint64 nextKey(const QSqlDatabase& db, const QString& table, const QString& key) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("INSERT INTO %1 (Ind_kl) VALUES (1)").arg(table)))
        qFatal("%s", qPrintable(q.lastError().text()));
    if (!q.exec(QStringLiteral("SELECT max(\"%1\") FROM %2").arg(key, table)) || !q.next())
        qFatal("%s", qPrintable(q.lastError().text()));
    return q.value(0).toLongLong();
}
} // namespace

class TstServerTransfer : public QObject {
    Q_OBJECT
private slots:
    void translation_data() {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QStringList>("expected"); // empty: refused
        QTest::newRow("program's forms")
            << QStringLiteral(
                   "-- a comment; with a semicolon\n"
                   "CREATE TABLE T (\n \"Index\" INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                   " B BYTE DEFAULT 255 CHECK (B IS NULL OR B BETWEEN 0 AND 255), -- the byte\n"
                   " F BOOLEAN NOT NULL DEFAULT 0 CHECK (F IN (0, 1)),\n"
                   " S VARCHAR(30) CHECK (length(S) <= 30), D DATETIME, M MEMO, L LONG, R "
                   "DOUBLE);\n"
                   "CREATE INDEX T_Newest ON T (-D, \"Index\", S)")
            << QStringList{
                   "CREATE TABLE t (\n    index integer GENERATED BY DEFAULT AS IDENTITY "
                   "PRIMARY KEY,\n    b smallint DEFAULT 255 CHECK (B IS NULL OR B BETWEEN 0 AND "
                   "255),\n    f smallint NOT NULL DEFAULT 0 CHECK (F IN (0, 1)),\n    s "
                   "varchar(30) CHECK (length(S) <= 30),\n    d double precision,\n    m text,\n"
                   "    l integer,\n    r double precision\n)",
                   "CREATE INDEX t_newest ON t ((-d), index, s)"};
        const QString table = QStringLiteral("CREATE TABLE T (A LONG, %1)");
        QTest::newRow("unknown type") << table.arg("B FLOAT") << QStringList();
        QTest::newRow("length of a number") << table.arg("B LONG(4)") << QStringList();
        QTest::newRow("table constraint") << table.arg("PRIMARY KEY (A)") << QStringList();
        QTest::newRow("unknown constraint") << table.arg("B LONG UNIQUE") << QStringList();
        QTest::newRow("text default") << table.arg("B VARCHAR(3) DEFAULT 'x'") << QStringList();
        QTest::newRow("plain INTEGER") << table.arg("B INTEGER") << QStringList();
        QTest::newRow("byte autonumber")
            << table.arg("B BYTE PRIMARY KEY AUTOINCREMENT") << QStringList();
        QTest::newRow("other statement")
            << QStringLiteral("CREATE VIEW V AS SELECT 1") << QStringList();
        QTest::newRow("index on an expression")
            << table.arg("B LONG") + QStringLiteral("; CREATE INDEX I ON T (lower(B))")
            << QStringList();
        QTest::newRow("unique index")
            << table.arg("B LONG") + QStringLiteral("; CREATE UNIQUE INDEX I ON T (B)")
            << QStringList();
        QTest::newRow("index on an unknown table")
            << table.arg("B LONG") + QStringLiteral("; CREATE INDEX I ON U (B)") << QStringList();
    }
    void translation() {
        QFETCH(QString, schema);
        QFETCH(QStringList, expected);
        if (!expected.isEmpty()) {
            QCOMPARE(ServerSchemaStatements(schema), expected);
            return;
        }
        try {
            const QStringList statements = ServerSchemaStatements(schema);
            QFAIL(qPrintable(QStringLiteral("translated: ") + statements.join(u'\n')));
        } catch (const KorvexError& e) {
            QVERIFY2(e.message().startsWith(QLatin1String("data/schema.sql: ")),
                     qPrintable(e.message()));
        }
    }

    // The server's catalog read through the declarations gives what the file gives.
    void serverColumnsAsInTheFile() {
        SKIP_WITHOUT_SERVER();
        ServerDb server;
        QTemporaryDir dir;
        Connection file;
        file.setConnectionString(
            Connection::BuildConnectionString(templateCopy(dir.filePath("t.ett"))));
        file.Open();
        QCOMPARE(SchemaTables(), file.tables());
        for (const QString& table : file.tables()) {
            const QList<ColumnInfo> expected = file.tableColumns(table);
            const QList<ColumnInfo> actual = ServerTableColumns(server.database(), table);
            QCOMPARE(actual.size(), expected.size());
            for (int i = 0; i < expected.size(); ++i) {
                const ColumnInfo &a = actual.at(i), &e = expected.at(i);
                const QByteArray where = (table + u'.' + e.name).toUtf8();
                QVERIFY2(a.name.compare(e.name, Qt::CaseInsensitive) == 0, where);
                QVERIFY2(a.kind == e.kind, where);
                QVERIFY2(a.maxLength == e.maxLength, where);
                QVERIFY2(a.primaryKey == e.primaryKey, where);
                QVERIFY2(a.bounded == e.bounded && a.minValue == e.minValue &&
                             a.maxValue == e.maxValue,
                         where);
                QVERIFY2(a.defaultValue == e.defaultValue, where);
            }
        }

        // A server set up otherwise is not taken for the program's.
        QSqlQuery q(server.database());
        QVERIFY(q.exec("ALTER TABLE card_index ALTER COLUMN god TYPE integer"));
        QVERIFY_THROWS_EXCEPTION(KorvexError, ServerTableColumns(server.database(), "Card_Index"));
        QVERIFY_THROWS_EXCEPTION(KorvexError, ServerTableColumns(server.database(), "No_Table"));
    }

    // The same statement is taken or refused alike by the file and by the server.
    void serverRefusesWhatTheFileRefuses_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("taken");
        QTest::newRow("byte 255") << "INSERT INTO Tabl_Izmer_Krv (Base_Left) VALUES (255)" << true;
        QTest::newRow("byte 256") << "INSERT INTO Tabl_Izmer_Krv (Base_Left) VALUES (256)" << false;
        QTest::newRow("byte -1") << "INSERT INTO Table_Toch_Krv (Mar3) VALUES (-1)" << false;
        QTest::newRow("yes/no 2") << "INSERT INTO Card_Index (Pol) VALUES (2)" << false;
        QTest::newRow("yes/no null") << "INSERT INTO Card_Index (Pol) VALUES (NULL)" << false;
        QTest::newRow("smallint 32768") << "INSERT INTO Card_Index (God) VALUES (32768)" << false;
        QTest::newRow("long 2^31")
            << "INSERT INTO Card_Index (Number) VALUES (2147483648)" << false;
        QTest::newRow("30 characters")
            << "INSERT INTO Card_Index (Famili) VALUES ('Щербаковская-Оболенская-Иванов')" << true;
        QTest::newRow("31 characters")
            << "INSERT INTO Card_Index (Famili) VALUES ('Щербаковская-Оболенская-Иванова')"
            << false;
        QTest::newRow("quoted lower-case names")
            << "INSERT INTO \"table_date_krv\" (\"index\", \"utest\") VALUES (5, 1.5)" << true;
    }
    void serverRefusesWhatTheFileRefuses() {
        SKIP_WITHOUT_SERVER();
        QFETCH(QString, statement);
        QFETCH(bool, taken);
        ServerDb server;
        QTemporaryDir dir;
        FileDb file(templateCopy(dir.filePath("t.ett")));
        QSqlQuery onFile(file.database());
        QSqlQuery onServer(server.database());
        QCOMPARE(onFile.exec(statement), taken);
        QVERIFY2(onServer.exec(statement) == taken, qPrintable(onServer.lastError().text()));
    }

    // Defaults come from the schema on the server too.
    void serverDefaults() {
        SKIP_WITHOUT_SERVER();
        ServerDb server;
        QSqlQuery q(server.database());
        QVERIFY(q.exec("INSERT INTO Table_Toch_Krv (Nomer_Toch) VALUES (1)"));
        QVERIFY(q.exec("SELECT Location, Express, Mar1, Mar5, \"index\" FROM Table_Toch_Krv"));
        QVERIFY(q.next());
        QCOMPARE(shown(q.value(0)) + shown(q.value(1)) + u' ' + shown(q.value(2)) + u' ' +
                     shown(q.value(3)) + u' ' + shown(q.value(4)),
                 QStringLiteral("00 255 255 1"));
    }

    // File → server → new file: every value as it was; and a file exported, imported and
    // exported again is the same.
    void roundTrip() {
        SKIP_WITHOUT_SERVER();
        QTemporaryDir dir;
        FileDb original(makeRichDatabase(dir.filePath("original.ett")));
        const QMap<QString, QStringList> expected = allRows(original.database());
        ServerDb server;

        QList<std::pair<qint64, qint64>> steps;
        QVERIFY(
            CopyDatabase(original.database(), server.database(), [&](qint64 done, qint64 total) {
                steps << std::pair(done, total);
                return true;
            }));
        compareRows(allRows(server.database()), expected);
        QVERIFY(!steps.isEmpty());
        QCOMPARE(steps.last(), std::pair(rowCount(expected), rowCount(expected)));
        for (qsizetype i = 1; i < steps.size(); ++i)
            QVERIFY(steps.at(i).first >= steps.at(i - 1).first);

        // The template's reference rows are replaced by the server's.
        FileDb exported(templateCopy(dir.filePath("exported.ett")));
        QVERIFY(CopyDatabase(server.database(), exported.database()));
        compareRows(allRows(exported.database()), expected);

        QVERIFY(CopyDatabase(exported.database(), server.database()));
        FileDb again(templateCopy(dir.filePath("again.ett")));
        QVERIFY(CopyDatabase(server.database(), again.database()));
        compareRows(allRows(again.database()), allRows(exported.database()));
    }

    // Rows added after a copy are numbered after the largest key copied, in both directions,
    // also where the destination had numbered further before.
    void numberingContinues() {
        SKIP_WITHOUT_SERVER();
        QTemporaryDir dir;
        FileDb file(makeRichDatabase(dir.filePath("original.ett"))); // largest key 40
        ServerDb server;
        QSqlQuery q(server.database());
        for (int i = 0; i < 50; ++i)
            QVERIFY(q.exec("INSERT INTO Tabl_Izmer_Krv (Ind_kl) VALUES (1)"));
        QVERIFY(CopyDatabase(file.database(), server.database()));
        QCOMPARE(nextKey(server.database(), "Tabl_Izmer_Krv", "index"), 41);

        // The template numbered 87 points; the copy has 4.
        FileDb exported(templateCopy(dir.filePath("exported.ett")));
        QVERIFY(CopyDatabase(server.database(), exported.database()));
        QSqlQuery onFile(exported.database());
        QVERIFY(onFile.exec("INSERT INTO Table_Toch_Krv (Nomer_Toch) VALUES (5)"));
        QCOMPARE(onFile.lastInsertId().toLongLong(), 5);
        QCOMPARE(nextKey(exported.database(), "Tabl_Izmer_Krv", "Index"), 42);
    }

    // A copy that fails or is cancelled part-way leaves the destination as it was.
    void allOrNothing_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("toServer");
        QTest::addColumn<QString>("error"); // empty: cancelled
        QTest::addColumn<bool>("written");  // rows were written before it ended
        QTest::newRow("byte the server refuses") << "byte" << true << "Tabl_Izmer_Krv" << true;
        QTest::newRow("text too long for the server") << "text" << true << "Card_Index" << false;
        QTest::newRow("server lost") << "lost" << true << "Tabl_Izmer_Krv" << true;
        QTest::newRow("cancelled import") << "cancel" << true << QString() << true;
        QTest::newRow("cancelled export") << "cancel" << false << QString() << true;
    }
    void allOrNothing() {
        SKIP_WITHOUT_SERVER();
        QFETCH(QString, failure);
        QFETCH(bool, toServer);
        QFETCH(QString, error);
        QFETCH(bool, written);
        QTemporaryDir dir;
        ServerDb server;
        FileDb before(makeSmallDatabase(dir.filePath("before.ett")));
        const QMap<QString, QStringList> expected = allRows(before.database());

        // The source: more rows than fit in one batch, so that some are written before it
        // fails, and a value the server refuses in the last rows of the longest table, or in
        // the first table.
        QStringList rows;
        for (int i = 0; i < 1000; ++i)
            rows << QStringLiteral("(%1, 1, %2, %2, 1)").arg(i / 87).arg(i % 200);
        QStringList extra{"INSERT INTO Tabl_Izmer_Krv (Ind_kl, Ind_izmer, Base_Left, Base_Right, "
                          "Ind_Toch) VALUES " +
                          rows.join(u',')};
        if (failure == "byte")
            extra << "PRAGMA ignore_check_constraints=1"
                  << "INSERT INTO Tabl_Izmer_Krv (Base_Left) VALUES (300)";
        if (failure == "text")
            extra << "PRAGMA ignore_check_constraints=1"
                  << "INSERT INTO Card_Index (Famili) VALUES ('" + QString(31, u'я') + "')";
        makeRichDatabase(dir.filePath("source.ett"));
        fixtures::execSql(dir.filePath("source.ett"), extra);
        FileDb source(dir.filePath("source.ett"));

        // Into the server, which holds the small database; or from the server, which holds the
        // source, into a file that holds the small database.
        FileDb file(templateCopy(dir.filePath("file.ett")));
        QSqlDatabase from = source.database(), to = server.database();
        if (toServer) {
            QVERIFY(CopyDatabase(before.database(), server.database()));
        } else {
            QVERIFY(CopyDatabase(before.database(), file.database()));
            QVERIFY(CopyDatabase(source.database(), server.database()));
            from = server.database();
            to = file.database();
        }
        qint64 reached = 0;
        bool lost = false;
        QString message = QStringLiteral("none");
        try {
            const bool copied = CopyDatabase(from, to, [&](qint64 done, qint64 total) {
                reached = done;
                if (failure == "cancel") return done < total / 2;
                if (failure == "lost" && done > 500 && !lost) {
                    // Another client ends every other connection to the database.
                    QSqlQuery kill(server.openAnother("killer"));
                    lost = kill.exec(
                        QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                       "WHERE datname = '%1' AND pid <> pg_backend_pid()")
                            .arg(server.name()));
                }
                return true;
            });
            message = copied ? QStringLiteral("copied") : QString();
        } catch (const KorvexError& e) {
            message = e.message();
        }
        if (error.isEmpty())
            QCOMPARE(message, QString());
        else
            QVERIFY2(message.contains(error), qPrintable(message));
        QCOMPARE(reached > 0, written);
        QCOMPARE(lost, failure == "lost");
        // Read on a connection of its own: the copy's may be gone with the server.
        compareRows(allRows(toServer ? server.openAnother("reader") : file.database()), expected);
    }
};

QTEST_GUILESS_MAIN(TstServerTransfer)
#include "tst_servertransfer.moc"
