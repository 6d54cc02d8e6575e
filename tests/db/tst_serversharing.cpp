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
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <cstdio>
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

// ---- a workstation measuring, as the diagnosis page does, until it is killed ----

using DiagnosisKey = QPair<qint64, int>; // card, number

// The points of each diagnosis the measuring worker gives a left score, and the score.
constexpr int kScoredPoints[] = {1, 44, 87};
int scoreOf(const DiagnosisKey& d, int point) {
    return int(d.first * 7 + d.second * 3 + point) % 100 + 1;
}
QString notesOf(const DiagnosisKey& d) {
    return QStringLiteral("seen on card %1, diagnosis %2").arg(d.first).arg(d.second);
}

// The measuring worker: one patient's card added after another, and on every card in turn a
// diagnosis: the oldest ones deleted while the card has two, a new one created, its Utest and
// a few scores stored, then Save (the notes stored, the card let go). It says after each step
// what it did, and before each change of several rows what it starts.
int runMeasuringWorker(const QString& connectionString) {
    Workstation w(connectionString);
    const auto say = [](const QString& line) {
        std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
        std::fflush(stdout);
    };
    const auto key = [](qint64 card, int number) {
        return QStringLiteral("%1 %2").arg(card).arg(number);
    };
    say(QStringLiteral("session ") +
        scalar(w.connection.database(), QStringLiteral("SELECT pg_backend_pid()")));
    DataSet cards(&w.connection, QStringLiteral("cards"));
    cards.setCommandText(QStringLiteral("select * from Card_Index WHERE index = 0"));
    cards.Open();
    QList<qint64> known;
    QSqlQuery q(w.connection.database());
    if (!q.exec(QStringLiteral("SELECT \"index\" FROM card_index ORDER BY number")))
        throw KorvexError(QStringLiteral("no cards"));
    while (q.next())
        known << q.value(0).toLongLong();
    for (int pass = 0; pass < 50; ++pass) {
        say(QStringLiteral("adding"));
        addCard(w.connection, cards, QStringLiteral("Patient %1").arg(pass));
        known << cards.value(QStringLiteral("index")).toLongLong();
        say(QStringLiteral("card %1").arg(known.last()));
        for (qint64 card : std::as_const(known)) {
            w.records.OpenList(card);
            while (w.records.Count() >= 2) {
                const int oldest = w.list.at(0).number;
                say(QStringLiteral("removing ") + key(card, oldest));
                w.records.Remove(card, oldest);
                say(QStringLiteral("removed ") + key(card, oldest));
            }
            say(QStringLiteral("creating %1").arg(card));
            const int number = w.records.Create(card, QDate(2026, 12, 18));
            say(QStringLiteral("created ") + key(card, number));
            w.records.StoreUtest(card, number, 2.5);
            say(QStringLiteral("utest ") + key(card, number));
            for (int point : kScoredPoints) {
                if (!w.records.StoreScore(card, number, point - 1, PointTableModel::Left,
                                          scoreOf({card, number}, point)))
                    throw KorvexError(QStringLiteral("point %1 is not shown").arg(point));
                say(QStringLiteral("score %1 %2").arg(key(card, number)).arg(point));
            }
            // Save: the notes, then the card let go.
            w.list.setPendingMemo(notesOf({card, number}));
            w.records.Store();
            say(QStringLiteral("notes ") + key(card, number));
            w.records.Release(card);
            say(QStringLiteral("released ") + key(card, number));
        }
    }
    return 0;
}

// What a measuring worker said it did.
struct WorkerLog {
    QStringList lines;
    QString backend; // the process id of its server session
    QSet<DiagnosisKey> created, removed, noted;
    QHash<DiagnosisKey, QList<int>> scored; // points given their score
    // The change under way when it said no more: a Create on this card, a Remove of this one.
    qint64 creating = 0;
    DiagnosisKey removing{0, 0};

    void take(const QString& line) {
        lines << line;
        const QStringList f = line.split(QLatin1Char(' '));
        const QString step = f.value(0);
        const DiagnosisKey d{f.value(1).toLongLong(), f.value(2).toInt()};
        if (step == QLatin1String("session")) {
            backend = f.value(1);
        } else if (step == QLatin1String("creating")) {
            creating = d.first;
        } else if (step == QLatin1String("created")) {
            creating = 0;
            created << d;
        } else if (step == QLatin1String("removing")) {
            removing = d;
        } else if (step == QLatin1String("removed")) {
            removing = {0, 0};
            removed << d;
        } else if (step == QLatin1String("score")) {
            scored[d] << f.value(3).toInt();
        } else if (step == QLatin1String("notes")) {
            noted << d;
        }
    }
};

// This test program started again as a measuring worker on `connectionString`.
class MeasuringWorker {
public:
    explicit MeasuringWorker(const QString& connectionString) {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--measuring"), connectionString});
    }
    // Reads what it says until its `nth` line of `step`; false when it ended (or said nothing
    // for a minute) before.
    bool waitFor(const QString& step, int nth = 1) {
        int seen = 0;
        for (const QString& line : std::as_const(m_log.lines))
            if (line.section(QLatin1Char(' '), 0, 0) == step) ++seen;
        for (;;) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                m_log.take(line);
                if (line.section(QLatin1Char(' '), 0, 0) == step && ++seen >= nth) return true;
            }
            if (!m_process.waitForReadyRead(60000) && !m_process.canReadLine()) return false;
        }
    }
    // kill -9; what it said on the way is read as well.
    void kill() {
        m_process.kill();
        m_sinceKill.start();
        m_process.waitForFinished(30000);
        while (m_process.canReadLine())
            m_log.take(QString::fromUtf8(m_process.readLine()).trimmed());
    }
    bool killed() const {
        return m_process.state() == QProcess::NotRunning &&
               m_process.exitStatus() == QProcess::CrashExit;
    }
    const WorkerLog& log() const { return m_log; }
    qint64 msSinceKill() const { return m_sinceKill.elapsed(); }

private:
    QProcess m_process;
    WorkerLog m_log;
    QElapsedTimer m_sinceKill;
};

QList<qint64> allCards(const QSqlDatabase& db) {
    QList<qint64> cards;
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT \"index\" FROM card_index ORDER BY \"index\""));
    while (q.next())
        cards << q.value(0).toLongLong();
    return cards;
}

QSet<DiagnosisKey> allDiagnoses(const QSqlDatabase& db) {
    QSet<DiagnosisKey> out;
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT ind_kl, nomer_izm FROM table_date_krv"));
    while (q.next())
        out << DiagnosisKey{q.value(0).toLongLong(), q.value(1).toInt()};
    return out;
}

// A clinic's database with the points of the map and two patients, each with two diagnoses
// measured before on `other`; returns those diagnoses.
QSet<DiagnosisKey> prepareClinic(ServerDb& server, Workstation& other) {
    QSqlQuery q(server.database());
    q.exec(QStringLiteral("INSERT INTO table_toch_krv (nomer_toch, name_toch) SELECT p, 'Point ' "
                          "|| p FROM generate_series(1, %1) p")
               .arg(DiagnosisRecords::PointCount));
    q.exec(QStringLiteral("INSERT INTO card_index (number, famili) VALUES (1, 'Orlova'), "
                          "(2, 'Petrov')"));
    QSet<DiagnosisKey> made;
    for (qint64 card : allCards(server.database()))
        for (int i = 0; i < 2; ++i) {
            made << DiagnosisKey{card, other.records.Create(card, QDate(2026, 12, 17))};
            other.records.Release(card);
        }
    return made;
}

// After `worker` was killed: the server lets go of its cards and ends its session; every
// diagnosis there is whole (its row and one measurement row per point, each point once),
// numbers are given once, what the worker said it stored is there, and of the change it had
// under way there is all or nothing (nothing when `underWayUndone`: it was killed before the
// change could commit). `known` (the diagnoses before the worker) becomes what is there now.
void checkAfterKill(ServerDb& server, Workstation& other, const MeasuringWorker& worker,
                    bool underWayUndone, QSet<DiagnosisKey>& known, const char* round) {
    const QSqlDatabase db = server.database();
    const WorkerLog& log = worker.log();
    const QList<qint64> cards = allCards(db);
    QTRY_VERIFY2_WITH_TIMEOUT(other.connection.CardsHeldElsewhere(cards).isEmpty(), round, 30000);
    const qint64 freeMs = worker.msSinceKill();
    const QString session =
        QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = ") + log.backend;
    QTRY_COMPARE_WITH_TIMEOUT(scalar(db, session), QStringLiteral("0"), 30000);
    const qint64 goneMs = worker.msSinceKill();

    const QString whole =
        QStringLiteral(
            "SELECT count(*) FROM table_date_krv d, LATERAL (SELECT count(*) AS n, count(DISTINCT "
            "ind_toch) AS points, min(ind_toch) AS first, max(ind_toch) AS last FROM "
            "tabl_izmer_krv "
            "m WHERE m.ind_kl = d.ind_kl AND m.ind_izmer = d.nomer_izm) r WHERE r.n <> %1 OR "
            "r.points <> %1 OR r.first <> 1 OR r.last <> %1")
            .arg(DiagnosisRecords::PointCount);
    QVERIFY2(scalar(db, whole) == QLatin1String("0"), round);
    const QString orphans = QStringLiteral(
        "SELECT count(*) FROM tabl_izmer_krv m WHERE NOT EXISTS (SELECT 1 FROM table_date_krv d "
        "WHERE d.ind_kl = m.ind_kl AND d.nomer_izm = m.ind_izmer)");
    QVERIFY2(scalar(db, orphans) == QLatin1String("0"), round);
    QVERIFY2(scalar(db, "SELECT count(*) FROM (SELECT 1 FROM table_date_krv GROUP BY ind_kl, "
                        "nomer_izm HAVING count(*) > 1) twice") == QLatin1String("0"),
             round);
    QVERIFY2(scalar(db, "SELECT count(*) - count(DISTINCT number) FROM card_index") ==
                 QLatin1String("0"),
             round);

    // What it said it stored is there; only the change under way may be there or not.
    QSet<DiagnosisKey> kept = (known | log.created) - log.removed;
    kept.remove(log.removing);
    const QSet<DiagnosisKey> there = allDiagnoses(db);
    QVERIFY2((kept - there).isEmpty(), round);
    QSet<DiagnosisKey> extra = there - kept;
    const bool removalUndone = extra.remove(log.removing);
    if (underWayUndone) {
        QVERIFY2(extra.isEmpty(), round);
        QVERIFY2(log.removing.first == 0 || removalUndone, round);
    }
    QVERIFY2(extra.size() <= 1, round);
    for (const DiagnosisKey& d : std::as_const(extra))
        QVERIFY2(d.first == log.creating, round);
    for (const DiagnosisKey& d : log.noted& kept)
        QVERIFY2(scalar(db, QStringLiteral("SELECT memo FROM table_date_krv WHERE ind_kl = %1 AND "
                                           "nomer_izm = %2")
                                .arg(d.first)
                                .arg(d.second)) == notesOf(d),
                 round);
    for (auto it = log.scored.cbegin(); it != log.scored.cend(); ++it) {
        if (!kept.contains(it.key())) continue;
        for (int point : it.value())
            QVERIFY2(scalar(db, QStringLiteral("SELECT base_left FROM tabl_izmer_krv WHERE ind_kl "
                                               "= %1 AND ind_izmer = %2 AND ind_toch = %3")
                                    .arg(it.key().first)
                                    .arg(it.key().second)
                                    .arg(point))
                             .toInt() == scoreOf(it.key(), point),
                     round);
    }
    QString underWay = QStringLiteral("none");
    if (log.creating != 0)
        underWay = QStringLiteral("a Create on card %1, %2")
                       .arg(log.creating)
                       .arg(QLatin1String(extra.isEmpty() ? "absent" : "there whole"));
    else if (log.removing.first != 0)
        underWay = QStringLiteral("a Remove of %1/%2, %3")
                       .arg(log.removing.first)
                       .arg(log.removing.second)
                       .arg(QLatin1String(removalUndone ? "undone" : "done"));
    qInfo().noquote() << round << "| last said:" << log.lines.value(log.lines.size() - 1)
                      << "| under way:" << underWay << "| cards free after" << freeMs
                      << "ms, session ended after" << goneMs << "ms";
    known = there;
}

// Every card can be measured again from `other`, each diagnosis numbered after the last.
void measureEveryCardAgain(ServerDb& server, Workstation& other, QSet<DiagnosisKey>& known,
                           const char* round) {
    for (qint64 card : allCards(server.database())) {
        int last = 0;
        for (const DiagnosisKey& d : std::as_const(known))
            if (d.first == card) last = qMax(last, d.second);
        try {
            QCOMPARE(other.records.Create(card, QDate(2026, 12, 19)), last + 1);
        } catch (const KorvexError& e) {
            QFAIL(qPrintable(
                QStringLiteral("%1: card %2: %3").arg(round).arg(card).arg(e.message())));
        }
        other.records.Release(card);
        known << DiagnosisKey{card, last + 1};
    }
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

    // A Create whose diagnosis is stored but cannot be shown afterwards (here the point table
    // cannot be read) starts no diagnosis: the card is let go, also after the workstation has
    // connected again, and another workstation can measure it.
    void aCreateThatCannotShowItsDiagnosisLetsGo() {
        ServerDb server;
        const QString cs = Connection::BuildServerConnectionString(server.address());
        QSqlQuery q(server.database());
        QVERIFY(q.exec("INSERT INTO card_index (number, famili) VALUES (1, 'Orlova')"));
        Workstation room1(cs), room2(cs);
        QVERIFY(q.exec("ALTER TABLE table_toch_krv RENAME TO table_toch_krv_away"));
        QVERIFY_THROWS_EXCEPTION(KorvexError, room1.records.Create(1, QDate(2026, 12, 18)));
        QCOMPARE(scalar(server.database(), "SELECT count(*) FROM tabl_izmer_krv"),
                 QString::number(DiagnosisRecords::PointCount));
        QCOMPARE(room2.connection.CardsHeldElsewhere({1}), QSet<qint64>{});
        // The server drops room1's connection; the next statement connects again.
        const QString pid =
            scalar(room1.connection.database(), QStringLiteral("SELECT pg_backend_pid()"));
        QCOMPARE(scalar(server.database(), "SELECT pg_terminate_backend(" + pid + ")"),
                 QString("true"));
        room1.records.OpenList(1);
        QCOMPARE(room1.records.Count(), 1);
        QCOMPARE(room2.connection.CardsHeldElsewhere({1}), QSet<qint64>{});
        QVERIFY(q.exec("ALTER TABLE table_toch_krv_away RENAME TO table_toch_krv"));
        QCOMPARE(room2.records.Create(1, QDate(2026, 12, 18)), 2);
    }

    // The server drops a workstation's connection (it was restarted, the network was cut):
    // the next statement connects again, the card being measured is held again, and the
    // score is stored.
    void aLostConnectionIsMadeAgain() {
        ServerDb server;
        const QString cs = Connection::BuildServerConnectionString(server.address());
        QSqlQuery(server.database())
            .exec("INSERT INTO card_index (number, famili) VALUES (1, 'Orlova')");
        QSqlQuery(server.database())
            .exec("INSERT INTO table_toch_krv (nomer_toch, name_toch) VALUES (1, 'Shen Men')");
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
        QVERIFY(scalar(room1.connection.database(), QStringLiteral("SELECT pg_backend_pid()")) !=
                pid);
        QCOMPARE(room2.connection.CardsHeldElsewhere({1}), QSet<qint64>{1});
    }

    // A workstation killed (kill -9) at varied moments of its work on the diagnoses, each time
    // a new one on the same database: what it stored stays, every diagnosis is whole or not
    // there, and its card is let go, so that another workstation can measure it at once.
    void aWorkstationKilledWhileMeasuringLeavesWholeDiagnosesAndLetsGo() {
        ServerDb server;
        const QString cs = Connection::BuildServerConnectionString(server.address());
        Workstation other(cs);
        QSet<DiagnosisKey> known = prepareClinic(server, other);
        // Killed right after the nth line of a step (then `thenMs` later): where it usually is.
        const struct {
            const char* after;
            int nth;
            int thenMs;
            const char* round;
        } rounds[] = {
            {"adding", 1, 0, "adding a patient's card"},
            {"creating", 1, 0, "in a Create: the card held, its transaction begun"},
            {"creating", 3, 2, "in a Create: its rows going in or its commit"},
            {"removing", 2, 0, "in a Remove: the measurement rows, then the row"},
            {"score", 4, 0, "between two scores"},
            {"notes", 2, 0, "in Save, letting go of the card"},
            {"session", 1, 9, "9 ms after it connected"},
        };
        for (const auto& r : rounds) {
            MeasuringWorker worker(cs);
            QVERIFY2(worker.waitFor(QLatin1String(r.after), r.nth), r.round);
            if (r.thenMs > 0) QThread::msleep(r.thenMs);
            worker.kill();
            QVERIFY2(worker.killed(), r.round);
            checkAfterKill(server, other, worker, false, known, r.round);
            if (QTest::currentTestFailed()) return;
            measureEveryCardAgain(server, other, known, r.round);
            if (QTest::currentTestFailed()) return;
        }
    }

    // A workstation killed while its change waits on the server (behind another's lock), with
    // part of its rows written: the change is undone, and the server ends the session, and
    // lets go of the card, while the statement still waits.
    void aWorkstationKilledInsideAChangeLeavesItUndone_data() {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("underWay");
        QTest::newRow("Create, its row in, its measurement rows not yet")
            << "BEFORE INSERT ON tabl_izmer_krv"
            << "creating";
        QTest::newRow("Remove, its measurement rows gone, its row not yet")
            << "BEFORE DELETE ON table_date_krv"
            << "removing";
    }
    void aWorkstationKilledInsideAChangeLeavesItUndone() {
        QFETCH(QString, trigger);
        QFETCH(QString, underWay);
        ServerDb server;
        const QString cs = Connection::BuildServerConnectionString(server.address());
        Workstation other(cs);
        QSet<DiagnosisKey> known = prepareClinic(server, other);
        // The statement waits for a lock that this test holds.
        const QSqlDatabase db = server.database();
        constexpr qint64 kWait = 0x57616974;
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("CREATE FUNCTION wait_here() RETURNS trigger LANGUAGE "
                                      "plpgsql AS $$BEGIN PERFORM "
                                      "pg_advisory_xact_lock_shared(%1); RETURN NULL; END$$")
                           .arg(kWait)));
        QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER wait_here %1 FOR EACH STATEMENT EXECUTE "
                                      "FUNCTION wait_here()")
                           .arg(trigger)));
        QVERIFY(q.exec(QStringLiteral("SELECT pg_advisory_lock(%1)").arg(kWait)));

        MeasuringWorker worker(cs);
        QVERIFY(worker.waitFor(QStringLiteral("session")));
        QTRY_COMPARE_WITH_TIMEOUT(scalar(db, QStringLiteral("SELECT count(*) FROM pg_locks WHERE "
                                                            "NOT granted AND pid = ") +
                                                 worker.log().backend),
                                  QStringLiteral("1"), 30000);
        worker.kill();
        QVERIFY(worker.killed());
        QCOMPARE(worker.log().lines.last().section(QLatin1Char(' '), 0, 0), underWay);
        const QByteArray round = QTest::currentDataTag();
        checkAfterKill(server, other, worker, true, known, round.constData());
        if (QTest::currentTestFailed()) return;

        QVERIFY(q.exec(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(kWait)));
        QVERIFY(
            q.exec(QStringLiteral("DROP TRIGGER wait_here ON %1").arg(trigger.section(' ', -1))));
        measureEveryCardAgain(server, other, known, round.constData());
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
        // The diagnosis ends (saved with nothing left to store): the others no longer show it
        // in progress once they have read the list again, so they are told.
        room1.records.Release(card);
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
    if (argc == 3 && qstrcmp(argv[1], "--measuring") == 0) {
        QCoreApplication app(argc, argv);
        try {
            return runMeasuringWorker(QString::fromLocal8Bit(argv[2]));
        } catch (const KorvexError& e) {
            qCritical("measuring worker: %s", qPrintable(e.message()));
            return 1;
        }
    }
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
