// A killed program never leaves a broken diagnosis behind: the lifecycle driver (the real main
// window on one database file) is killed with SIGKILL at random moments during New diagnosis,
// point storing and Save, started again on the same file each time, and after every kill the
// file is checked with a connection of the test's own. Set KORVEX_SEED to repeat a run.
#include "support/fixtures.h"
#include "support/sandbox.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <csignal>
#include <thread>

namespace {

// Every row of `sql`, its values joined by blanks.
QStringList rowsOf(const QString& file, const QString& sql) {
    QStringList out;
    {
        // The handle and the query live in this inner block so that both are gone before
        // removeDatabase, which warns about a connection still in use and leaves its queries
        // unusable.
        auto db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("kill-check"));
        db.setDatabaseName(file);
        if (!db.open()) return {QStringLiteral("cannot open: ") + file};
        QSqlQuery q(db);
        // A failed statement comes back as a row of text. The checks that expect an empty list,
        // "ok" or an exact value then fail with that text in their message instead of passing on
        // no data.
        if (!q.exec(sql)) out << QStringLiteral("query failed: ") + sql;
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << q.value(i).toString();
            out << values.join(QLatin1Char(' '));
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("kill-check"));
    return out;
}

// What the driver's announcements say must be in the file: each diagnosis whose creation ended
// is there with every value whose storing ended, unless its removal began (then it may be gone
// or whole). Kept across restarts: it is one file.
struct Expected {
    struct Diagnosis {
        // Set when a cancel or delete is announced; cleared after a kill if the diagnosis turns
        // out to be still in the file.
        bool mayBeGone = false;
        QMap<QString, int> values; // "<point> <column>" -> score
    };
    QMap<QString, Diagnosis> diagnoses; // "<card> <number>"
    QString current;                    // the diagnosis the driver works on

    // Fed with each line the driver writes, in order. Only the "-done" lines create an expectation
    // or drop one, so work that was merely begun is never demanded of the file. For example
    // "new-done 2 5" creates the key "2 5", and "store-done 2 5 14 Base_Left 7" then puts 7 under
    // "14 Base_Left" in it.
    void take(const QString& line) {
        const QStringList w = line.split(QLatin1Char(' '));
        const QString step = w.value(0);
        if (step == QLatin1String("new-done")) {
            current = w[1] + QLatin1Char(' ') + w[2];
            // A number taken again after a removal starts without the values of its predecessor.
            diagnoses[current] = {};
        } else if (step == QLatin1String("store-done")) {
            // A second store to the same point and column replaces the first, so the last finished
            // score is the one looked for.
            diagnoses[w[1] + QLatin1Char(' ') + w[2]].values[w[3] + QLatin1Char(' ') + w[4]] =
                w[5].toInt();
        } else if (step == QLatin1String("cancel")) {
            // The cancel line is read without numbers and applies to the current diagnosis. The
            // contains test matters because operator[] would otherwise create an entry for a
            // diagnosis that was never announced as finished.
            if (diagnoses.contains(current)) diagnoses[current].mayBeGone = true;
        } else if (step == QLatin1String("cancel-done")) {
            diagnoses.remove(current);
        } else if (step == QLatin1String("delete")) {
            // A delete names its diagnosis. It is made current so that "delete-done", which is
            // read without numbers, removes the same one.
            current = w[1] + QLatin1Char(' ') + w[2];
            if (diagnoses.contains(current)) diagnoses[current].mayBeGone = true;
        } else if (step == QLatin1String("delete-done")) {
            diagnoses.remove(current);
        }
    }
};

// The phase a driver was in when it died, from the last line it wrote.
QString phaseOf(const QString& lastLine) {
    // The whole first word is compared, so "store 2 5" gives "point storing" while "store-done 2
    // 5" falls through to "between steps": that work had already ended.
    const QString step = lastLine.section(QLatin1Char(' '), 0, 0);
    if (step == QLatin1String("new")) return QStringLiteral("New diagnosis");
    if (step == QLatin1String("store")) return QStringLiteral("point storing");
    if (step == QLatin1String("save")) return QStringLiteral("Save");
    if (step == QLatin1String("utest")) return QStringLiteral("Utest storing");
    if (step == QLatin1String("cancel") || step == QLatin1String("delete"))
        return QStringLiteral("Cancel/Delete");
    return QStringLiteral("between steps");
}

} // namespace

class TestDurability : public QObject {
    Q_OBJECT
private slots:
    void killedAtRandomMoments();
};

// Each round starts a driver on the same file, follows its output until the chosen step begins,
// kills it after a random delay, reads what it still wrote, and then checks first the structure of
// the file and then the finished work. The file and the expectations carry over from round to
// round, so damage from an early kill would also show later.
void TestDurability::killedAtRandomMoments() {
    const quint32 seed = qEnvironmentVariableIsSet("KORVEX_SEED")
                             ? quint32(qEnvironmentVariableIntValue("KORVEX_SEED"))
                             : QRandomGenerator::global()->generate();
    // The aim, the delays and the number handed to each driver draw on this one generator. The
    // seed therefore repeats the choices, while the exact instant of a kill still depends on the
    // machine.
    QRandomGenerator random(seed);
    const QString runSeed = QStringLiteral("KORVEX_SEED=%1").arg(seed);

    Sandbox dir;
    const QString file = dir.filePath(QStringLiteral("data.vlm"));
    QVERIFY(QFile::copy(QStringLiteral(KORVEX_APP_DIR "/etalon.ett"), file));
    // QFile::copy takes over the permissions of the template, which may be read-only; the inserts
    // below and the driver need to write.
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QStringList sql;
    for (int card = 1; card <= 3; ++card)
        sql << QStringLiteral("INSERT INTO Card_Index (Number, Famili, Name, Otches, Date, Pol) "
                              "VALUES (%1, 'Patient%1', 'Anna', 'Petrovna', 45000, 0)")
                   .arg(card);
    fixtures::execSql(file, sql);
    // The cards are read once here and compared after every kill, as no step of a diagnosis may
    // alter them.
    const QString cardsSql =
        QStringLiteral("SELECT \"index\", Number, Famili FROM Card_Index ORDER BY 1");
    const QStringList cards = rowsOf(file, cardsSql);
    QCOMPARE(cards.size(), 3);

    // Kills aimed at the start of a step, after a delay up to half the longest time that step
    // has taken (the kill itself comes a little later).
    const QStringList targets{QStringLiteral("new"), QStringLiteral("store"),
                              QStringLiteral("save")};
    // Starting guesses in microseconds. They only grow, as longer steps are measured, and are kept
    // across drivers.
    QMap<QString, qint64> longestUs{{QStringLiteral("new"), 20000},
                                    {QStringLiteral("store"), 5000},
                                    {QStringLiteral("save"), 10000}};
    QMap<QString, int> killsIn; // phase -> kills that landed in it
    Expected expected;
    int kills = 0;
    const QStringList phases{QStringLiteral("New diagnosis"), QStringLiteral("point storing"),
                             QStringLiteral("Save")};
    // Each of the three phases needs at least four kills; those that land elsewhere are counted in
    // killsIn but do not help here.
    const auto enoughSpread = [&] {
        for (const QString& p : phases)
            if (killsIn.value(p) < 4) return false;
        return true;
    };

    // At least 20 rounds, then more until the spread is reached, with 60 as the limit. With kills
    // of 9, 8 and 3 after 20 rounds the loop goes on for the third phase.
    while ((kills < 20 || !enoughSpread()) && kills < 60) {
        // Aimed at the step with the fewest kills so far.
        int aim = 0;
        // The lists targets and phases run in parallel, so one index serves both. A tie goes to
        // the earlier phase: counts of 2, 1, 1 aim at "store".
        for (int i = 1; i < phases.size(); ++i)
            if (killsIn.value(phases[i]) < killsIn.value(phases[aim])) aim = i;
        const QString target = targets[aim];
        // 0 or 1: the kill is aimed at the first or the second time this driver begins the step.
        const int skip = int(random.bounded(2));
        QProcess driver;
        driver.setProcessChannelMode(QProcess::SeparateChannels);
        driver.start(QStringLiteral(LIFECYCLE_DRIVER), {file, QString::number(random.generate())});
        QVERIFY2(driver.waitForStarted(), qPrintable(runSeed));

        QString last;
        QMap<QString, qint64> startedAt;
        QElapsedTimer clock;
        clock.start();
        int seen = 0;
        bool killed = false;
        while (!killed) {
            // Buffered lines are looked for first, because waitForReadyRead waits for new data and
            // would not report a line that has already arrived. If only part of a line comes in,
            // the inner loop does nothing and the wait is repeated.
            if (!driver.canReadLine() && !driver.waitForReadyRead(20000)) {
                QFAIL(qPrintable(
                    QStringLiteral("%1: the driver stopped (%2) after \"%3\": %4")
                        .arg(runSeed)
                        .arg(driver.state() == QProcess::NotRunning
                                 ? QStringLiteral("exit %1").arg(driver.exitCode())
                                 : QStringLiteral("silent"))
                        .arg(last, QString::fromLocal8Bit(driver.readAllStandardError()))));
            }
            while (driver.canReadLine()) {
                last = QString::fromLatin1(driver.readLine()).trimmed();
                expected.take(last);
                const QString step = last.section(QLatin1Char(' '), 0, 0);
                const qint64 now = clock.nsecsElapsed() / 1000;
                if (targets.contains(step)) startedAt[step] = now;
                if (step.endsWith(QLatin1String("-done"))) {
                    // Cuts the five characters of "-done", so "store-done" is timed against the
                    // start of "store". Only the target steps have a start time, so other steps
                    // add nothing to longestUs.
                    const QString begun = step.chopped(5);
                    if (startedAt.contains(begun))
                        longestUs[begun] = qMax(longestUs[begun], now - startedAt[begun]);
                }
                // The counter advances only on lines of the target step. With skip 1 the first
                // such line compares 0 with 1 and passes, and the second one matches.
                if (step == target && seen++ == skip) {
                    // The bound is exclusive, so the added 1 includes the half itself and keeps
                    // the bound above zero. A longest time of 5000 gives a delay of 0 to 2500
                    // microseconds.
                    std::this_thread::sleep_for(
                        std::chrono::microseconds(random.bounded(longestUs[target] / 2 + 1)));
                    ::kill(pid_t(driver.processId()), SIGKILL);
                    killed = true;
                    break;
                }
            }
        }
        // The process must be gone before the file is opened here, so that the checks see its
        // final state and no lock is held by it.
        QVERIFY2(driver.waitForFinished(10000), qPrintable(runSeed));
        // The lines it wrote before it died.
        while (driver.canReadLine()) {
            // During the delay the driver may have finished the step or begun another. These lines
            // complete the expectations and decide which phase the kill is counted in, whatever it
            // was aimed at.
            last = QString::fromLatin1(driver.readLine()).trimmed();
            expected.take(last);
        }
        ++kills;
        killsIn[phaseOf(last)]++;
        const QString where =
            QStringLiteral("%1, kill %2 after \"%3\"").arg(runSeed).arg(kills).arg(last);

        // The first read after a kill also makes SQLite recover from a transaction left
        // unfinished, so this and the later checks judge the recovered file.
        const QString integrity =
            rowsOf(file, QStringLiteral("PRAGMA integrity_check")).join(QLatin1Char('|'));
        QVERIFY2(integrity == QLatin1String("ok"),
                 qPrintable(where + QStringLiteral(": integrity check: ") + integrity));
        // Every diagnosis has its 87 rows, one per point 1..87.
        const QStringList shortOrLong = rowsOf(
            file, QStringLiteral("SELECT d.Ind_Kl, d.Nomer_Izm, count(m.Ind_Toch), "
                                 "count(DISTINCT m.Ind_Toch), min(m.Ind_Toch), max(m.Ind_Toch) "
                                 "FROM Table_Date_Krv d LEFT JOIN Tabl_Izmer_Krv m ON "
                                 "m.Ind_kl = d.Ind_Kl AND m.Ind_izmer = d.Nomer_Izm "
                                 "GROUP BY d.Ind_Kl, d.Nomer_Izm HAVING count(m.Ind_Toch) <> 87 OR "
                                 "count(DISTINCT m.Ind_Toch) <> 87 OR min(m.Ind_Toch) <> 1 OR "
                                 "max(m.Ind_Toch) <> 87"));
        // The left join keeps a diagnosis without any rows, which then counts 0. The four
        // conditions together pin the points to 1..87: with point 5 stored twice and point 6
        // missing the count is still 87, but the distinct count is 86.
        QVERIFY2(shortOrLong.isEmpty(),
                 qPrintable(where + QStringLiteral(": diagnoses without their 87 rows: ") +
                            shortOrLong.join(QStringLiteral(", "))));
        // The query above starts from the diagnoses and cannot see measured rows whose diagnosis
        // is absent, so those are looked for from the other side.
        const QStringList orphans =
            rowsOf(file, QStringLiteral("SELECT Ind_kl, Ind_izmer, count(*) FROM Tabl_Izmer_Krv m "
                                        "WHERE NOT EXISTS (SELECT 1 FROM Table_Date_Krv d WHERE "
                                        "d.Ind_Kl = m.Ind_kl AND d.Nomer_Izm = m.Ind_izmer) "
                                        "GROUP BY Ind_kl, Ind_izmer"));
        QVERIFY2(orphans.isEmpty(), qPrintable(where + QStringLiteral(": orphan rows: ") +
                                               orphans.join(QStringLiteral(", "))));
        const QStringList twice = rowsOf(
            file, QStringLiteral("SELECT Ind_Kl, Nomer_Izm FROM Table_Date_Krv GROUP BY Ind_Kl, "
                                 "Nomer_Izm HAVING count(*) > 1"));
        QVERIFY2(twice.isEmpty(), qPrintable(where + QStringLiteral(": numbers taken twice: ") +
                                             twice.join(QStringLiteral(", "))));
        const QStringList overfull = rowsOf(
            file, QStringLiteral("SELECT Ind_Kl, count(*) FROM Table_Date_Krv GROUP BY Ind_Kl "
                                 "HAVING count(*) > 10"));
        QVERIFY2(overfull.isEmpty(), qPrintable(where + QStringLiteral(": more than 10: ") +
                                                overfull.join(QStringLiteral(", "))));
        QVERIFY2(rowsOf(file, cardsSql) == cards,
                 qPrintable(where + QStringLiteral(": cards changed: ") +
                            rowsOf(file, cardsSql).join(QStringLiteral(", "))));

        // What the driver had finished is there.
        const QStringList present =
            rowsOf(file, QStringLiteral("SELECT Ind_Kl || ' ' || Nomer_Izm FROM Table_Date_Krv"));
        // Only announced diagnoses are looked up. One that is in the file although its "new-done"
        // never came is accepted, provided it passed the structural checks above.
        for (auto it = expected.diagnoses.begin(); it != expected.diagnoses.end();) {
            if (!present.contains(it.key())) {
                QVERIFY2(it->mayBeGone, qPrintable(where + QStringLiteral(": diagnosis ") +
                                                   it.key() + QStringLiteral(" is gone")));
                it = expected.diagnoses.erase(it);
                continue;
            }
            // The removal did not take effect, so the diagnosis counts as firm again; otherwise
            // its loss in a later round would be excused.
            it->mayBeGone = false;
            const QString card = it.key().section(QLatin1Char(' '), 0, 0);
            const QString number = it.key().section(QLatin1Char(' '), 1, 1);
            for (auto v = it->values.cbegin(); v != it->values.cend(); ++v) {
                const QString point = v.key().section(QLatin1Char(' '), 0, 0);
                const QString column = v.key().section(QLatin1Char(' '), 1, 1);
                const QStringList stored =
                    rowsOf(file, QStringLiteral("SELECT %1 FROM Tabl_Izmer_Krv WHERE Ind_kl = %2 "
                                                "AND Ind_izmer = %3 AND Ind_Toch = %4")
                                     .arg(column, card, number, point));
                // Exactly one row with the announced score is accepted; a missing row, a second
                // one or the text of a failed query all differ from this list.
                QVERIFY2(stored == QStringList{QString::number(v.value())},
                         qPrintable(where +
                                    QStringLiteral(": diagnosis %1 point %2 %3 is %4, "
                                                   "stored was %5")
                                        .arg(it.key(), point, column, stored.join(QLatin1Char(',')))
                                        .arg(v.value())));
            }
            ++it;
        }
    }
    QStringList spread;
    for (auto it = killsIn.cbegin(); it != killsIn.cend(); ++it)
        spread << QStringLiteral("%1: %2").arg(it.key()).arg(it.value());
    qInfo("%s, %d kills; %s", qPrintable(runSeed), kills, qPrintable(spread.join("; ")));
    // The loop may also have ended at its limit of 60 kills, so the spread is tested once more.
    QVERIFY2(enoughSpread(), qPrintable(runSeed + QStringLiteral(": kills landed ") +
                                        spread.join(QStringLiteral("; "))));
    // With no diagnosis left at the end, the checks on the tables would have had little to prove.
    QVERIFY(rowsOf(file, QStringLiteral("SELECT count(*) FROM Table_Date_Krv")).value(0).toInt() >
            0);
}

QTEST_GUILESS_MAIN(TestDurability)
#include "tst_durability.moc"
