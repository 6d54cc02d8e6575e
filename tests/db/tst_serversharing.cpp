// Several workstations on one server database: card numbers given out once, a diagnosis
// being measured held against the others (and let go when its workstation dies), and the
// others told of each change. Workstations are connections of their own, or processes of
// their own (this test program started again as a worker).
#include "base/korvexerror.h"
#include "db/connection.h"
#include "db/dataset.h"
#include "db/statements.h"
#include "diagnosis/diagnosislistmodel.h"
#include "diagnosis/diagnosisrecords.h"
#include "diagnosis/pointtablemodel.h"
#include "support/serverdb.h"

#include <QCoreApplication>
#include <QDate>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>
#include <memory>

namespace {
// One workstation: a connection with the diagnosis lists on it.
struct Workstation {
    explicit Workstation(const QString& connectionString) {
        connection.setConnectionString(connectionString);
        connection.Open();
    }
    Connection connection;
    DiagnosisListModel list{&connection};
    PointTableModel points{&connection};
    DiagnosisRecords records{&connection, &list, &points};
};

// A new card as the card dialog stores it: its number read inside the write transaction,
// then the row. Returns the number.
int addCard(Connection& connection, DataSet& cards, const QString& surname) {
    connection.BeginTrans();
    try {
        QSqlQuery q(connection.database());
        if (!q.exec(statements::LastCardNumber()) || !q.next()) throw KorvexError("no number");
        const int number = q.value(0).toInt() + 1;
        cards.Append();
        cards.setValue(QStringLiteral("Number"), number);
        cards.setValue(QStringLiteral("Famili"), surname);
        cards.Post();
        connection.CommitTrans();
        return number;
    } catch (...) {
        connection.RollbackTrans();
        throw;
    }
}

// The worker: `count` cards, each with a diagnosis measured and ended, as fast as it can.
int runWorker(const QString& connectionString, const QString& name, int count) {
    Workstation w(connectionString);
    DataSet cards(&w.connection, QStringLiteral("cards"));
    cards.setCommandText(QStringLiteral("select * from Card_Index WHERE index = 0"));
    cards.Open();
    for (int i = 0; i < count; ++i) {
        addCard(w.connection, cards, QStringLiteral("%1-%2").arg(name).arg(i));
        const qint64 card = cards.value(QStringLiteral("index")).toLongLong();
        w.records.Create(card, QDate(2026, 12, 18));
        w.records.Release(card);
    }
    return 0;
}

QString scalar(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    return q.exec(sql) && q.next() ? q.value(0).toString() : QStringLiteral("error");
}
} // namespace

class TestServerSharing : public QObject {
    Q_OBJECT
private slots:
    void init() { SKIP_WITHOUT_SERVER(); }

    // Two processes add 300 cards each, each card with a new diagnosis, at the same time:
    // every number is given once and every row is there.
    void twoWorkstationsNeverShareANumber() {
        ServerDb server;
        const QString cs = Connection::BuildServerConnectionString(server.address());
        QList<std::shared_ptr<QProcess>> workers;
        for (const char* name : {"A", "B"}) {
            auto p = std::make_shared<QProcess>();
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--worker"), cs, QLatin1String(name), QStringLiteral("300")});
            workers << p;
        }
        for (const auto& p : workers) {
            QVERIFY(p->waitForFinished(300000));
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QCOMPARE(p->exitCode(), 0);
        }
        const QSqlDatabase db = server.database();
        QCOMPARE(scalar(db, "SELECT count(*) FROM card_index"), QString("600"));
        QCOMPARE(scalar(db, "SELECT count(DISTINCT number) FROM card_index"), QString("600"));
        QCOMPARE(scalar(db, "SELECT max(number) FROM card_index"), QString("600"));
        QCOMPARE(scalar(db, "SELECT count(*) FROM table_date_krv WHERE nomer_izm = 1"),
                 QString("600"));
        QCOMPARE(scalar(db, "SELECT count(*) FROM tabl_izmer_krv"), QString::number(600 * 87));
    }

    // A diagnosis being measured on one workstation: the other can neither start one on that
    // card nor delete its diagnoses, sees it in progress, and may once it has ended.
    void aDiagnosisInProgressIsHeldAgainstTheOthers() {
        ServerDb server;
        const QString cs = Connection::BuildServerConnectionString(server.address());
        QSqlQuery(server.database())
            .exec("INSERT INTO card_index (number, famili) VALUES (1, 'Orlova'), (2, 'Petrov')");
        Workstation room1(cs), room2(cs);
        const int number = room1.records.Create(1, QDate(2026, 12, 18));
        QVERIFY_THROWS_EXCEPTION(KorvexError, room2.records.Create(1, QDate(2026, 12, 18)));
        QVERIFY_THROWS_EXCEPTION(KorvexError, room2.records.Remove(1, number));
        room2.list.read(1);
        QCOMPARE(room2.list.index(0, DiagnosisListModel::Utest).data().toString(),
                 QStringLiteral("in progress"));
        // Another card is free, and the diagnosis of the workstation itself is not held
        // against it.
        QCOMPARE(room2.records.Create(2, QDate(2026, 12, 18)), 1);
        room1.list.read(1);
        QVERIFY(room1.list.index(0, DiagnosisListModel::Utest).data().toString().isEmpty());

        room1.records.Release(1);
        room2.list.read(1);
        QVERIFY(room2.list.index(0, DiagnosisListModel::Utest).data().toString().isEmpty());
        QCOMPARE(room2.records.Create(1, QDate(2026, 12, 18)), number + 1);
    }

    // A workstation killed in the middle of a diagnosis does not hold the card for ever: the
    // server ends its session, and the card is free again.
    void aDeadWorkstationLetsGo() {
        ServerDb server;
        const QString psql = QStandardPaths::findExecutable(QStringLiteral("psql"));
        if (psql.isEmpty()) QSKIP("psql is not installed");
        // A workstation holding card 7, then waiting for its doctor (its session idle).
        QProcess holder;
        holder.start(psql, {QStringLiteral("-h"), ServerDb::host(), QStringLiteral("-U"),
                            QStringLiteral("postgres"), QStringLiteral("-d"), server.name()});
        QVERIFY(holder.waitForStarted());
        holder.write(QStringLiteral("SELECT pg_advisory_lock(%1, 7);\n")
                         .arg(Connection::kCardLease)
                         .toUtf8());
        Workstation other(Connection::BuildServerConnectionString(server.address()));
        QTRY_COMPARE(other.connection.CardsHeldElsewhere({7}).size(), 1);
        QVERIFY(!other.connection.HoldCard(7));
        holder.kill(); // kill -9
        holder.waitForFinished();
        QTRY_VERIFY(other.connection.CardsHeldElsewhere({7}).isEmpty());
        QVERIFY(other.connection.HoldCard(7));
    }

    // The server drops a workstation's connection (it was restarted, the network was cut):
    // the next statement connects again, the card being measured is held again, and the
    // score is stored.
    void aLostConnectionIsMadeAgain() {
        ServerDb server;
        const QString cs = Connection::BuildServerConnectionString(server.address());
        QSqlQuery(server.database()).exec("INSERT INTO card_index (number, famili) VALUES (1, 'Orlova')");
        QSqlQuery(server.database()).exec("INSERT INTO table_toch_krv (nomer_toch, name_toch) VALUES (1, 'Shen Men')");
        Workstation room1(cs), room2(cs);
        const int number = room1.records.Create(1, QDate(2026, 12, 18));
        room1.points.show(statements::PointSetOfDiagnosis(1, number));
        QCOMPARE(room1.points.rowCount(), 1);
        const QString pid =
            scalar(room1.connection.database(), QStringLiteral("SELECT pg_backend_pid()"));
        QCOMPARE(scalar(server.database(), "SELECT pg_terminate_backend(" + pid + ")"),
                 QString("true"));
        QVERIFY(room1.points.storeScore(0, PointTableModel::Left, 1, number, 42));
        QCOMPARE(scalar(server.database(),
                        QStringLiteral("SELECT base_left FROM tabl_izmer_krv WHERE ind_kl = 1 AND "
                                       "ind_izmer = %1 AND ind_toch = 1")
                            .arg(number)),
                 QString("42"));
        QVERIFY(scalar(room1.connection.database(), QStringLiteral("SELECT pg_backend_pid()")) != pid);
        QCOMPARE(room2.connection.CardsHeldElsewhere({1}), QSet<qint64>{1});
    }

    // A change stored on one workstation reaches the others while their event loop runs; the
    // workstation itself is not told of its own.
    void theOthersAreToldOfAChange() {
        ServerDb server;
        const QString cs = Connection::BuildServerConnectionString(server.address());
        Workstation room1(cs), room2(cs);
        QSignalSpy told2(&room2.connection, &Connection::ChangedElsewhere);
        QSignalSpy told1(&room1.connection, &Connection::ChangedElsewhere);
        DataSet cards(&room1.connection, QStringLiteral("cards"));
        cards.setCommandText(QStringLiteral("select * from Card_Index WHERE index = 0"));
        cards.Open();
        addCard(room1.connection, cards, QStringLiteral("Orlova"));
        QTRY_COMPARE(told2.size(), 1);
        QCOMPARE(told2.takeFirst().at(0).toString(), QStringLiteral("card_index"));
        const qint64 card = cards.value(QStringLiteral("index")).toLongLong();
        room1.records.Create(card, QDate(2026, 12, 18));
        QTRY_COMPARE(told2.size(), 1);
        QCOMPARE(told2.takeFirst().at(0).toString(), QStringLiteral("table_date_krv:%1").arg(card));
        // A change rolled back is told to nobody.
        room1.connection.BeginTrans();
        room1.connection.Notify(QStringLiteral("card_index"));
        room1.connection.RollbackTrans();
        QTest::qWait(200);
        QCOMPARE(told2.size(), 0);
        QCOMPARE(told1.size(), 0);
    }
};

int main(int argc, char** argv) {
    if (argc == 5 && qstrcmp(argv[1], "--worker") == 0) {
        QCoreApplication app(argc, argv);
        try {
            return runWorker(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                             QByteArray(argv[4]).toInt());
        } catch (const KorvexError& e) {
            qCritical("worker %s: %s", argv[3], qPrintable(e.message()));
            return 1;
        }
    }
    QCoreApplication app(argc, argv);
    TestServerSharing t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_serversharing.moc"
