// End to end: the program's main window with its real serial link against the device
// simulator devsim on a pseudo-terminal. New diagnosis on the express route, Utest
// determined, a touch per point, Save: the database file then holds the score of every touch.
#include "base/settingsstore.h"
#include "base/timeservice.h"
#include "db/dataset.h"
#include "device/devicelink.h"
#include "device/portmap.h"
#include "diagnosis/diagnosissession.h"
#include "measure/measurementengine.h"
#include "routes/routedialog.h"
#include "shell/forms.h"
#include "shell/prompts.h"
#include "shell/splash.h"
#include "support/fixtures.h"
#include "support/sandbox.h"
#include "support/windowparts.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QToolButton>

class TestLiveEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void expressRouteAgainstDevsim();
};

void TestLiveEndToEnd::expressRouteAgainstDevsim() {
    QProcess devsim;
    devsim.start(QStringLiteral(KORVEX_APP_DIR "/devsim"),
                 {QStringLiteral("--utest"), QStringLiteral("2.35")});
    QVERIFY(devsim.waitForStarted());
    QVERIFY(devsim.waitForReadyRead(5000));
    const QString simPath = QString::fromLocal8Bit(devsim.readLine()).trimmed();
    QVERIFY(simPath.startsWith(QStringLiteral("/dev/")));

    Sandbox dir;
    dir.enter();
    const QString db = dir.filePath(QStringLiteral("data.vlm"));
    QVERIFY(QFile::copy(QStringLiteral(KORVEX_APP_DIR "/etalon.ett"), db));
    QFile(db).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    fixtures::execSql(db, {QStringLiteral("INSERT INTO Card_Index (Number, Famili, Name, "
                                          "Otches, Date, Pol) VALUES (1, 'Ivanova', 'Anna', "
                                          "'Petrovna', 45000, 0)")});
    const QString ini = dir.filePath(QStringLiteral("settings.ini"));
    SettingsStore::setDefaultFile(ini);
    {
        SettingsStore store(ini);
        store.WriteFirstStartDefaults();
        store.OpenKey(SettingsStore::MainKey, true);
        store.WriteString(QStringLiteral("Path"), db);
        store.WriteString(QStringLiteral("WorkDir"), dir.path() + QLatin1Char('/'));
        store.WriteString(QStringLiteral("Com_Port"), QStringLiteral("1"));
        store.WriteString(QStringLiteral("Pause"), QStringLiteral("800"));
        store.WriteString(QStringLiteral("Sound"), QStringLiteral("0"));
    }
    portmap::setDevicePath(1, simPath);
    ScriptedPrompts prompts;
    Prompts::install(&prompts);
    TForm9::displayMs = 0;
    QMainWindow* w = CreateForms();
    w->show();
    QVERIFY(line(w)->Link()->Active());
    shell(w)->Activate(Page::Diagnosis);

    // New diagnosis; the routes window is answered with the express route.
    QTimer answer;
    connect(&answer, &QTimer::timeout, [&] {
        auto* d = qobject_cast<TForm8*>(QApplication::activeModalWidget());
        if (!d) return;
        answer.stop();
        d->RadioItems[0]->click();
        d->Button1->click();
    });
    answer.start(10);
    button(w, "ToolButton22")->click();
    // The start waits for the device's answer without blocking; then the express route.
    QTRY_VERIFY_WITH_TIMEOUT(diagnosis(w)->Session->HasDiagnosis(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(files(w)->ADODataSet4->count() < 87, 5000);
    QVERIFY(runState(w).DiagnosisActive);
    const int points = files(w)->ADODataSet4->count();
    QVERIFY(points > 0 && points < 87);

    // The sweep determines Utest; after the settling time points are taken. A machine busy
    // enough to drop the one frame that marks Utest leaves the program in the selection: the
    // doctor then has the device sweep again.
    int sweeps = 1;
    while (!QTest::qWaitFor([&] { return bool(runState(w).PointPhase); }, 15000)) {
        if (sweeps == 3) {
            QStringList texts;
            for (const auto& m : prompts.messages)
                texts << m.text;
            QFAIL(qPrintable(QStringLiteral("Utest not determined after %1 sweeps: active %2, "
                                            "last voltage %3, mode %4, messages: %5")
                                 .arg(sweeps)
                                 .arg(runState(w).DiagnosisActive)
                                 .arg(double(diagnosis(w)->Engine->state().LastUtest))
                                 .arg(runState(w).DeviceMode)
                                 .arg(texts.join(QStringLiteral(" | ")))));
        }
        devsim.write("sweep\n");
        ++sweeps;
    }
    if (sweeps > 1) qInfo("Utest determined on sweep %d", sweeps);
    QTRY_VERIFY_WITH_TIMEOUT(!diagnosis(w)->Timer6->isActive(), 10000);

    QList<int> order;
    for (int r = 0; r < points; ++r)
        order << files(w)->ADODataSet4->at(r).point;
    // The doctor holds the probe on a point until the program has taken it (the table moves
    // on to the next row, or the last row gets its score), then goes on to the next point at
    // once: a new touch replaces the rest of the current one. Frames the program drops while
    // it is busy only make a touch last longer, as at the device.
    const auto scoreOf = [](int r) { return 1 + (r * 5) % 14; };
    for (int r = 0; r < points; ++r) {
        devsim.write(QStringLiteral("touch %1 3000 0\n").arg(scoreOf(r)).toLatin1());
        const int next = std::min(r + 1, points - 1);
        const bool taken = QTest::qWaitFor(
            [&] {
                return r + 1 < points
                           ? files(w)->ADODataSet4->currentRow() == next
                           : files(w)->ADODataSet4->score(r, PointTableModel::Left) ==
                                 scoreOf(r);
            },
            30000);
        if (!taken) {
            const auto& st = diagnosis(w)->Engine->state();
            QFAIL(qPrintable(QStringLiteral("point %1 (%2 uA) not taken: row %3, stable %4, "
                                            "reference %5, contact %6, messages %7, status %8")
                                 .arg(r)
                                 .arg(scoreOf(r))
                                 .arg(files(w)->ADODataSet4->currentRow())
                                 .arg(st.StableCount)
                                 .arg(st.ReferenceValue)
                                 .arg(st.ContactOn)
                                 .arg(prompts.messages.size())
                                 .arg(runState(w).DeviceMode)));
        }
    }
    devsim.write("stop\n"); // the probe leaves the last point
    button(w, "ToolButton23")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!runState(w).DiagnosisActive, 2000);
    DestroyForms();
    Prompts::install(nullptr);
    SettingsStore::setDefaultFile(QString());
    devsim.write("quit\n");
    QVERIFY(devsim.state() == QProcess::NotRunning || devsim.waitForFinished(5000));

    {
        auto con = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("e2e"));
        con.setDatabaseName(db);
        QVERIFY(con.open());
        QSqlQuery q(con);
        QVERIFY(q.exec(QStringLiteral("SELECT Utest FROM Table_Date_Krv")) && q.next());
        QCOMPARE(q.value(0).toDouble(), 2.35);
        for (int r = 0; r < points; ++r) {
            QVERIFY(q.exec(QStringLiteral("SELECT Base_Left, Base_Right FROM Tabl_Izmer_Krv "
                                          "WHERE Ind_izmer = 1 AND Ind_Toch = %1")
                               .arg(order[r])) &&
                    q.next());
            QCOMPARE(q.value(0).toInt(), scoreOf(r));
            QCOMPARE(q.value(1).toInt(), 0); // the side never touched: no value
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("e2e"));
}

QTEST_MAIN(TestLiveEndToEnd)
#include "tst_live_e2e.moc"
