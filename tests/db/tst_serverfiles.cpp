// The program on a clinic's database server, through the real main window: connecting (a new
// database gets the program's tables), the start on an unreachable server, a file's cards
// brought onto the server and written back to a file, and the way back to the file.
#include "base/korvexerror.h"
#include "cards/cardlistmodel.h"
#include "db/connection.h"
#include "db/databasefiles.h"
#include "db/dataset.h"
#include "diagnosis/diagnosislistmodel.h"
#include "diagnosis/diagnosisrecords.h"
#include "diagnosis/pointtablemodel.h"
#include "support/privatecluster.h"
#include "support/serverdb.h"
#include "support/windowfixture.h"
#include "support/windowparts.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QUuid>
#include <optional>

namespace {
// Rows of a table on a database, in key order, as text.
QStringList rowsOf(const QSqlDatabase& db, const QString& sql) {
    QStringList out;
    QSqlQuery q(db);
    if (!q.exec(sql)) return {QStringLiteral("error: ") + q.lastError().text()};
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i)
            values << q.value(i).toString();
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

QStringList rowsOfFile(const QString& file, const QString& sql) {
    const QString name = QUuid::createUuid().toString();
    QStringList out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.open();
        out = rowsOf(db, sql);
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

// How a diagnosis measured on another workstation ends.
enum class Ending { Saved, Died, SavedAfterServerAway };

const QString kCards =
    QStringLiteral("SELECT Number, Famili, Name, Date, Pol FROM Card_Index ORDER BY Number");

ServerLogin loginTo(const ServerDb& server, const QString& password = {}) {
    ServerLogin l;
    l.server = server.address();
    l.password = password;
    l.remember = !password.isEmpty();
    return l;
}
} // namespace

class TestServerFiles : public QObject {
    Q_OBJECT
private slots:
    void init() { SKIP_WITHOUT_SERVER(); }

    // A clinic's new, empty database: the program makes its tables (with the template's points
    // and systems) and works on it; the caption and the status bar name it; the password goes
    // nowhere near the settings file.
    void connectsToANewDatabaseAndMakesItReady() {
        ServerDb server(false);
        WindowFixture f;
        DatabaseFiles* db = files(f.w);
        f.prompts.logins << loginTo(server, QStringLiteral("not-in-the-ini-8d2f"));
        f.prompts.answers << QMessageBox::Yes; // create the tables
        db->NServerClick();
        QVERIFY(db->OnServer());
        QCOMPARE(db->ADOConnection1->backend(), Connection::Backend::Server);
        QCOMPARE(db->CardList->rowCount(), 0);
        QCOMPARE(rowsOf(server.database(), "SELECT count(*) FROM Table_Toch_Krv"),
                 rowsOfFile(f.file("etalon.ett"), "SELECT count(*) FROM Table_Toch_Krv"));
        QVERIFY2(f.w->windowTitle().contains(server.address().display()),
                 qPrintable(f.w->windowTitle()));
        QVERIFY(f.w->findChild<QLabel*>("DatabaseName")->text().contains(server.name()));
        QCOMPARE(Connection::ServerOf(f.setting("Server")), server.address());
        QFile ini(f.file("settings.ini"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY(!ini.readAll().contains("not-in-the-ini-8d2f"));

        // Back to the file it had.
        ServerLogin toFile;
        toFile.toFile = true;
        f.prompts.logins << toFile;
        db->NServerClick();
        QVERIFY(!db->OnServer());
        QCOMPARE(db->ADOConnection1->filePath(), f.file("data.vlm"));
        QCOMPARE(db->CardList->rowCount(), 3);
        QCOMPARE(f.setting("Server"), QString());
    }

    // A database of something else is refused, and the program stays on its file.
    void aForeignDatabaseIsRefused() {
        ServerDb server(false);
        QSqlQuery(server.database()).exec("CREATE TABLE card_index (x integer)");
        WindowFixture f;
        DatabaseFiles* db = files(f.w);
        f.prompts.logins << loginTo(server);
        QVERIFY_THROWS_EXCEPTION(KorvexError, db->NServerClick());
        QVERIFY(!db->OnServer());
        QVERIFY(db->ADOConnection1->Connected());
        QCOMPARE(db->CardList->rowCount(), 3);
        QCOMPARE(f.setting("Server"), QString());
    }

    // Open on a server brings a file's cards onto it, Save as writes them to a new file: the
    // same rows all the way.
    void fileCardsGoToTheServerAndBack() {
        ServerDb server;
        WindowFixture f;
        DatabaseFiles* db = files(f.w);
        f.prompts.logins << loginTo(server);
        db->NServerClick();
        QVERIFY(db->OnServer());
        QCOMPARE(db->CardList->rowCount(), 0);

        Connection room2; // another workstation, told that everything may have changed
        room2.setConnectionString(Connection::BuildServerConnectionString(server.address()));
        room2.Open();
        QSignalSpy told(&room2, &Connection::ChangedElsewhere);
        f.prompts.files << f.file("data.vlm");
        f.prompts.answers << QMessageBox::Yes; // replace the server's cards
        db->N4Click();
        QCOMPARE(db->CardList->rowCount(), 3);
        QTRY_COMPARE(told.size(), 1);
        QCOMPARE(told.takeFirst().at(0).toString(), QString());
        const QStringList original = rowsOfFile(f.file("data.vlm"), kCards);
        QCOMPARE(rowsOf(server.database(), kCards), original);

        // Cancelled at the question: nothing changes.
        f.prompts.files << f.file("data.vlm");
        f.prompts.answers << QMessageBox::No;
        QSqlQuery(server.database()).exec("DELETE FROM card_index WHERE number = 3");
        db->N4Click();
        QCOMPARE(rowsOf(server.database(), kCards).size(), 2);

        // Refused, before the question, while another workstation measures a diagnosis.
        {
            Connection room2;
            room2.setConnectionString(Connection::BuildServerConnectionString(server.address()));
            room2.Open();
            QVERIFY(room2.HoldCard(1));
            f.prompts.files << f.file("data.vlm");
            f.prompts.messages.clear();
            db->N4Click();
            QCOMPARE(rowsOf(server.database(), kCards).size(), 2);
            QCOMPARE(f.prompts.messages.size(), 1);
            QVERIFY2(f.messageTexts().constFirst().contains("another workstation"),
                     qPrintable(f.messageTexts().constFirst()));
        }

        f.prompts.files << f.file("copy.vlm");
        db->N5Click();
        QCOMPARE(rowsOfFile(f.file("copy.vlm"), kCards), original.mid(0, 2));
        QVERIFY(f.messageTexts().last().contains("saved successfully"));
    }

    // A card stored on another workstation appears in the list without anybody asking; while
    // a card is being edited here, the list waits for it.
    void listsFollowTheOtherWorkstations() {
        ServerDb server;
        WindowFixture f;
        DatabaseFiles* db = files(f.w);
        f.prompts.logins << loginTo(server);
        db->NServerClick();
        QCOMPARE(db->CardList->rowCount(), 0);
        Connection other;
        other.setConnectionString(Connection::BuildServerConnectionString(server.address()));
        other.Open();
        const auto addCard = [&](const QString& name) {
            other.BeginTrans();
            other.ExecutePrepared("INSERT INTO Card_Index (Number, Famili) VALUES (?, ?)",
                                  {name.size(), name});
            other.Notify(QStringLiteral("card_index"));
            other.CommitTrans();
        };
        addCard(QStringLiteral("Orlova"));
        QTRY_COMPARE(db->CardList->rowCount(), 1);

        db->ADODataSet1->Edit();
        addCard(QStringLiteral("Petrov-Vodkin"));
        QTest::qWait(300);
        QCOMPARE(db->CardList->rowCount(), 1);
        db->ADODataSet1->Cancel();
        QTRY_COMPARE(db->CardList->rowCount(), 2);
    }

    // A diagnosis measured on another workstation shows as in progress here while it runs,
    // and free again once it has ended: saved there, or its workstation dead (its lease lapses
    // on the server, and nobody is left to say so), or saved after the server was away for a
    // while (the looks at it meanwhile fail without a message to answer, and what was told
    // while this workstation's connection was away is read once it is made again).
    void aDiagnosisElsewhereShowsInProgressUntilItEnds_data() {
        QTest::addColumn<Ending>("ending");
        QTest::newRow("saved there") << Ending::Saved;
        QTest::newRow("its workstation died") << Ending::Died;
        QTest::newRow("saved there after the server was away") << Ending::SavedAfterServerAway;
    }
    void aDiagnosisElsewhereShowsInProgressUntilItEnds() {
        QFETCH(Ending, ending);
        const QString psql = QStandardPaths::findExecutable(QStringLiteral("psql"));
        if (ending == Ending::Died && psql.isEmpty()) QSKIP("psql is not installed");
        // The server is stopped under the workstations: a cluster of this test alone.
        std::optional<PrivateCluster> cluster;
        if (ending == Ending::SavedAfterServerAway) cluster.emplace();
        ServerDb server;
        QSqlQuery(server.database())
            .exec("INSERT INTO card_index (number, famili) VALUES (1, 'Orlova')");
        DatabaseFiles::leaseCheckMs = 200;
        const auto checkBack =
            qScopeGuard([] { DatabaseFiles::leaseCheckMs = DatabaseFiles::kLeaseCheckMs; });
        WindowFixture f;
        DatabaseFiles* db = files(f.w);
        f.prompts.logins << loginTo(server);
        db->NServerClick();
        QCOMPARE(db->CurrentCardIndex(), 1);
        const auto shown = [&] {
            return db->ADODataSet2->count() == 1 &&
                   db->ADODataSet2->index(0, DiagnosisListModel::Utest).data().toString() ==
                       QStringLiteral("in progress");
        };
        Connection room1;
        room1.setConnectionString(Connection::BuildServerConnectionString(server.address()));
        room1.Open();
        DiagnosisListModel list1(&room1);
        PointTableModel points1(&room1);
        DiagnosisRecords records1(&room1, &list1, &points1);
        QProcess holder;
        if (ending == Ending::Died) {
            // A workstation of its own process: it stores the diagnosis's row and holds the
            // card, as a diagnosis's start does, then waits for its doctor.
            holder.start(psql, {QStringLiteral("-h"), ServerDb::host(), QStringLiteral("-U"),
                                QStringLiteral("postgres"), QStringLiteral("-d"), server.name()});
            QVERIFY(holder.waitForStarted());
            holder.write(QStringLiteral("SELECT pg_advisory_lock(%1, 1);\n"
                                        "INSERT INTO table_date_krv (nomer_izm, ind_kl) VALUES "
                                        "(1, 1);\nSELECT pg_notify('%2', 'table_date_krv:1');\n")
                             .arg(Connection::kCardLease)
                             .arg(QLatin1String(Connection::kChangesChannel))
                             .toUtf8());
        } else {
            records1.Create(1, QDate(2027, 1, 3));
        }
        QTRY_VERIFY_WITH_TIMEOUT(shown(), 10000);
        f.prompts.messages.clear();
        switch (ending) {
        case Ending::Saved:
            records1.Release(1);
            break;
        case Ending::Died:
            holder.kill(); // kill -9
            holder.waitForFinished();
            break;
        case Ending::SavedAfterServerAway: {
            cluster->stop();
            // Several looks at the diagnosis fail meanwhile; the status bar says why.
            QTRY_VERIFY_WITH_TIMEOUT(
                statusPanels(f.w)->panelText(0).contains(server.address().display()), 10000);
            QTest::qWait(5 * DatabaseFiles::leaseCheckMs);
            QVERIFY(cluster->resume());
            // A card stored before this workstation has connected again: it is told to nobody
            // here, and shows once the connection is made again.
            QVERIFY(QSqlQuery(server.database())
                        .exec(QStringLiteral("INSERT INTO card_index (number, famili) VALUES (2, "
                                             "'Petrov')")));
            room1.Notify(QStringLiteral("card_index"));
            QTRY_COMPARE_WITH_TIMEOUT(db->CardList->rowCount(), 2, 10000);
            // The diagnosis's workstation connects again, holds the card again, and saves.
            records1.OpenList(1);
            QTRY_VERIFY_WITH_TIMEOUT(shown(), 10000);
            records1.Release(1);
            break;
        }
        }
        QTRY_VERIFY_WITH_TIMEOUT(!shown() && db->ADODataSet2->count() == 1, 10000);
        QCOMPARE(f.messageTexts(), QStringList());
    }

    // The server restarted while this workstation had nothing to do: the connection is made
    // again by itself, what was told meanwhile is read, and the status bar, which said the
    // server was away, says again what it said before.
    void anIdleWorkstationHearsAgainAfterTheServerRestarts() {
        PrivateCluster cluster;
        ServerDb server;
        QSqlQuery(server.database())
            .exec("INSERT INTO card_index (number, famili) VALUES (1, 'Orlova')");
        DatabaseFiles::connectionWatchMs = 200;
        const auto checkBack = qScopeGuard(
            [] { DatabaseFiles::connectionWatchMs = DatabaseFiles::kConnectionWatchMs; });
        WindowFixture f;
        DatabaseFiles* db = files(f.w);
        f.prompts.logins << loginTo(server);
        db->NServerClick();
        QCOMPARE(db->CardList->rowCount(), 1);
        const QString before = statusPanels(f.w)->panelText(0);

        cluster.stop();
        QTRY_VERIFY_WITH_TIMEOUT(
            statusPanels(f.w)->panelText(0).contains(server.address().display()), 10000);
        QVERIFY(cluster.resume());
        // Stored and told before this workstation is connected again: it hears nothing.
        QVERIFY(QSqlQuery(server.database())
                    .exec("INSERT INTO card_index (number, famili) VALUES (2, 'Petrov')"));
        QVERIFY(QSqlQuery(server.database())
                    .exec(QStringLiteral("SELECT pg_notify('%1', 'card_index')")
                              .arg(QLatin1String(Connection::kChangesChannel))));
        QTRY_COMPARE_WITH_TIMEOUT(db->CardList->rowCount(), 2, 10000);
        QCOMPARE(statusPanels(f.w)->panelText(0), before);
        QCOMPARE(f.messageTexts(), QStringList());
    }

    // The file the workstation used before it went onto the server: another file, or the
    // default.vlm the fallback opens (a workstation that started on it), with cards of its own.
    void unreachableServerAtStartFallsBackToDefault_data() {
        QTest::addColumn<QString>("lastFile");
        QTest::addColumn<int>("defaultCards");
        QTest::newRow("data.vlm before") << QStringLiteral("data.vlm") << 0;
        QTest::newRow("default.vlm before") << QStringLiteral("default.vlm") << 3;
    }

    // The first card stored elsewhere into an empty list makes the card commands and the
    // patient's pages available on the card page at once; the last one deleted elsewhere
    // takes them away.
    void cardCommandsFollowTheOtherWorkstations() {
        ServerDb server;
        WindowFixture f(QStringList{});
        DatabaseFiles* db = files(f.w);
        f.prompts.logins << loginTo(server);
        db->NServerClick();
        QVERIFY(shell(f.w)->IsCurrent(Page::Cards));
        QTabWidget* pages = tabs(f.w);
        const auto available = [&] {
            QList<bool> out{button(f.w, "ToolButton16")->isEnabled(),
                            button(f.w, "ToolButton17")->isEnabled()};
            for (Page page : {Page::Diagnosis, Page::Stats, Page::History})
                out << pages->isTabVisible(pages->indexOf(shell(f.w)->PageWidget(page)));
            return out;
        };
        const QList<bool> none(5, false), all(5, true);
        QCOMPARE(available(), none);
        Connection other;
        other.setConnectionString(Connection::BuildServerConnectionString(server.address()));
        other.Open();
        const auto change = [&](const QString& sql) {
            other.BeginTrans();
            other.ExecutePrepared(sql, {});
            other.Notify(QStringLiteral("card_index"));
            other.CommitTrans();
        };
        change(QStringLiteral("INSERT INTO Card_Index (Number, Famili) VALUES (1, 'Orlova')"));
        QTRY_COMPARE(db->CardList->rowCount(), 1);
        QCOMPARE(available(), all);
        change(QStringLiteral("DELETE FROM Card_Index"));
        QTRY_COMPARE(db->CardList->rowCount(), 0);
        QCOMPARE(available(), none);
    }

    // The server cannot be reached at start: the doctor is told which server and why, and
    // works on default.vlm; the setting stays for the next start.
    void unreachableServerAtStartFallsBackToDefault() {
        QFETCH(QString, lastFile);
        QFETCH(int, defaultCards);
        ServerAddress nowhere;
        nowhere.host = QDir::temp().filePath(QStringLiteral("no-server-here"));
        nowhere.database = QStringLiteral("clinic");
        nowhere.user = QStringLiteral("doctor");
        const QString setting = Connection::BuildServerConnectionString(nowhere);
        QStringList told;
        WindowFixture f(WindowFixture::threeCards(), [&](WindowFixture& fixture) {
            fixture.prompts.onMessage = [&](const Prompts::Message& m) { told << m.text; };
            SettingsStore s;
            s.WriteFirstStartDefaults();
            s.OpenKey(SettingsStore::MainKey, true);
            s.WriteString(QStringLiteral("Server"), setting);
            s.WriteString(QStringLiteral("Path"), lastFile);
            if (defaultCards > 0)
                fixtures::makeDatabase(fixture.file(QStringLiteral("default.vlm")),
                                       WindowFixture::threeCards());
        });
        f.prompts.onMessage = {};
        // Said once, naming the server, the reason and the file the program works on instead.
        const QStringList aboutServer = told.filter(nowhere.display());
        QCOMPARE(aboutServer.size(), 1);
        QVERIFY2(aboutServer[0].contains("default.vlm") &&
                     aboutServer[0].contains("No such file or directory"),
                 qPrintable(aboutServer[0]));
        DatabaseFiles* db = files(f.w);
        QVERIFY(!db->OnServer());
        QVERIFY(db->ADOConnection1->Connected());
        QCOMPARE(QFileInfo(db->ADOConnection1->filePath()).fileName(), QString("default.vlm"));
        QCOMPARE(db->CardList->rowCount(), defaultCards);
        QCOMPARE(f.setting("Server"), setting);
    }
};

QTEST_MAIN(TestServerFiles)
#include "tst_serverfiles.moc"
