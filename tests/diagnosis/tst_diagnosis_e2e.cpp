// New diagnosis end to end in real time: the real window on its serial link, port COM1 mapped
// to the pseudo-terminal of the device simulator (devsim, a process of its own), over a copy of
// the built template.
#include "base/settingsstore.h"
#include "base/timeservice.h"
#include "db/dataset.h"
#include "device/devicelink.h"
#include "diagnosis/diagnosisrecords.h"
#include "diagnosis/diagnosissession.h"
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
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

const QString kNotTurnedOn =
    QStringLiteral("Device in not turned on or the Com-port is not chosen\n      Check Com-port "
                   "settings\n  Turn the device on and try again.");

// Cancels the routes window whenever one is shown (it keeps the full point set).
class RouteCanceller : public QObject {
public:
    RouteCanceller() {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (auto* d = qobject_cast<TForm8*>(QApplication::activeModalWidget())) {
                ++shown;
                d->Button2->click();
                if (d->isVisible()) d->reject();
            }
        });
        m_timer.start(0);
    }
    int shown = 0;

private:
    QTimer m_timer;
};

// Every row of `sql` from the file, values joined by blanks.
QStringList rowsOf(const QString& file, const QString& sql) {
    QStringList out;
    for (const QVariantList& row : fixtures::queryRows(file, sql))
        out << row.value(0).toString();
    return out;
}

} // namespace

class TestDiagnosisE2e : public QObject {
    Q_OBJECT
private slots:
    void newDiagnosisThroughPort_data();
    void newDiagnosisThroughPort();
    void diagnosisSurvivesACablePull();
    void startsAfterStandbyIdling();
};

void TestDiagnosisE2e::newDiagnosisThroughPort_data() {
    QTest::addColumn<bool>("switchedOn");
    QTest::newRow("device answers R2") << true;
    QTest::newRow("device silent") << false;
}

void TestDiagnosisE2e::newDiagnosisThroughPort() {
    QFETCH(bool, switchedOn);
    QProcess devsim;
    devsim.start(QStringLiteral(KORVEX_APP_DIR "/devsim"), {});
    QVERIFY(devsim.waitForStarted());
    QVERIFY(devsim.waitForReadyRead(5000));
    const QString simPath = QString::fromLocal8Bit(devsim.readLine()).trimmed();
    if (!switchedOn) devsim.write("silent\n");

    Sandbox dir;
    dir.enter();
    QVERIFY(dir.plugIn(1, simPath));
    const QString db = dir.filePath(QStringLiteral("data.vlm"));
    QVERIFY(QFile::copy(QStringLiteral(KORVEX_APP_DIR "/etalon.ett"), db));
    QFile(db).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    fixtures::execSql(db, {QStringLiteral("INSERT INTO Card_Index (Number, Famili, Name, Otches, "
                                          "Date, Pol) VALUES (1, 'Ivanova', 'Anna', "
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
    }
    TForm9::displayMs = 0;
    ScriptedPrompts prompts;
    Prompts::install(&prompts);
    struct Cleanup {
        ~Cleanup() {
            DestroyForms();
            Prompts::install(nullptr);
            SettingsStore::setDefaultFile(QString());
        }
    } cleanup;
    QMainWindow* w = CreateForms();
    w->resize(1200, 800);
    w->show();
    QVERIFY(line(w)->Link()->Active());
    shell(w)->Activate(Page::Diagnosis);
    prompts.messages.clear();

    RouteCanceller routes;
    button(w, "ToolButton22")->click();
    // The start waits for the device's answer without blocking: the test waits with it.
    QVERIFY(QTest::qWaitFor(
        [&] {
            const SessionState s = diagnosis(w)->Session->State();
            return s != SessionState::DeviceCheck && s != SessionState::DataCheck;
        },
        10000));
    QTest::qWait(200); // the routes window, answered from the event loop

    const auto count = [&](const QString& table) {
        return rowsOf(db, QStringLiteral("SELECT count(*) FROM ") + table).value(0).toInt();
    };
    if (switchedOn) {
        QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messages.value(0).text));
        QVERIFY(runState(w).DiagnosisActive);
        QCOMPARE(routes.shown, 1);
        QCOMPARE(rowsOf(db, QStringLiteral("SELECT Ind_Kl || ' ' || Nomer_Izm FROM "
                                           "Table_Date_Krv")),
                 QStringList{QStringLiteral("1 1")});
        QStringList points;
        for (int p = 1; p <= DiagnosisRecords::PointCount; ++p)
            points << QString::number(p);
        QCOMPARE(rowsOf(db, QStringLiteral("SELECT Ind_Toch FROM Tabl_Izmer_Krv WHERE Ind_kl = 1 "
                                           "AND Ind_izmer = 1 ORDER BY Ind_Toch")),
                 points);
        QCOMPARE(count(QStringLiteral("Tabl_Izmer_Krv")), 87);
        QCOMPARE(files(w)->ADODataSet4->count(), 87);
        QVERIFY(!tabs(w)->isTabVisible(0));
        // Save over the port, once Utest is known: the diagnosis stays with its rows, the
        // page is free again.
        QVERIFY(QTest::qWaitFor([&] { return diagnosis(w)->Session->Allows(SessionCommand::Save); },
                                8000));
        diagnosis(w)->ToolButton23Click();
        QVERIFY(QTest::qWaitFor(
            [&] { return diagnosis(w)->Session->State() == SessionState::Browsing; }, 2000));
        QVERIFY(!runState(w).DiagnosisActive);
        QCOMPARE(count(QStringLiteral("Tabl_Izmer_Krv")), 87);
        QVERIFY(tabs(w)->isTabVisible(0));
    } else {
        QCOMPARE(prompts.messages.size(), 1);
        QCOMPARE(prompts.messages[0].text, kNotTurnedOn);
        QCOMPARE(prompts.messages[0].caption, QStringLiteral("Attention"));
        QCOMPARE(routes.shown, 0);
        QVERIFY(!runState(w).DiagnosisActive);
        QCOMPARE(count(QStringLiteral("Table_Date_Krv")), 0);
        QCOMPARE(count(QStringLiteral("Tabl_Izmer_Krv")), 0);
        QVERIFY(button(w, "ToolButton22")->isEnabled());
        QVERIFY(tabs(w)->isTabVisible(0));
    }
    devsim.write("quit\n");
    QVERIFY(devsim.state() == QProcess::NotRunning || devsim.waitForFinished(5000));
}

namespace {
// A device simulator in KORVEX mode on a pseudo-terminal of its own.
bool startDevsim(QProcess& devsim, QString& path, const QStringList& options = {}) {
    devsim.start(QStringLiteral(KORVEX_APP_DIR "/devsim"),
                 QStringList{QStringLiteral("--mode"), QStringLiteral("2")} + options);
    if (!devsim.waitForStarted() || !devsim.waitForReadyRead(5000)) return false;
    path = QString::fromLocal8Bit(devsim.readLine()).trimmed();
    return !path.isEmpty();
}

// The real window on a copy of the template with one card, COM1 plugged into `simPath`, the
// diagnosis page shown; everything undone when it goes.
struct PortWindow {
    Sandbox dir;
    QString db;
    ScriptedPrompts prompts;
    QMainWindow* w = nullptr;

    PortWindow(const QString& simPath, const QString& pauseMs = QString()) {
        dir.enter();
        dir.plugIn(1, simPath);
        db = dir.filePath(QStringLiteral("data.vlm"));
        QFile::copy(QStringLiteral(KORVEX_APP_DIR "/etalon.ett"), db);
        QFile(db).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        fixtures::execSql(db, {QStringLiteral("INSERT INTO Card_Index (Number, Famili) VALUES "
                                              "(1, 'Ivanova')")});
        const QString ini = dir.filePath(QStringLiteral("settings.ini"));
        SettingsStore::setDefaultFile(ini);
        {
            SettingsStore store(ini);
            store.WriteFirstStartDefaults();
            store.OpenKey(SettingsStore::MainKey, true);
            store.WriteString(QStringLiteral("Path"), db);
            store.WriteString(QStringLiteral("WorkDir"), dir.path() + QLatin1Char('/'));
            store.WriteString(QStringLiteral("Com_Port"), QStringLiteral("1"));
            if (!pauseMs.isEmpty()) store.WriteString(QStringLiteral("Pause"), pauseMs);
        }
        TForm9::displayMs = 0;
        Prompts::install(&prompts);
        w = CreateForms();
        w->resize(1200, 800);
        w->show();
        shell(w)->Activate(Page::Diagnosis);
    }
    ~PortWindow() {
        DestroyForms();
        Prompts::install(nullptr);
        SettingsStore::setDefaultFile(QString());
    }
    bool starting() const {
        const SessionState s = diagnosis(w)->Session->State();
        return s == SessionState::DeviceCheck || s == SessionState::DataCheck;
    }
};
} // namespace

// The device is switched off in the middle of a diagnosis (the simulator killed) and another
// one is plugged in (a new simulator, a new pseudo-terminal on the same port number): the
// doctor is told at once, the points measured stay, the port is opened again by itself, and
// the same diagnosis is completed and saved.
void TestDiagnosisE2e::diagnosisSurvivesACablePull() {
    QProcess devsim;
    QString simPath;
    QVERIFY(startDevsim(devsim, simPath));
    PortWindow f(simPath, QStringLiteral("800"));
    QMainWindow* w = f.w;
    const QString& db = f.db;
    ScriptedPrompts& prompts = f.prompts;
    RouteCanceller routes;
    button(w, "ToolButton22")->click();
    // Utest, the settling time, then the first point.
    QVERIFY(QTest::qWaitFor(
        [&] { return diagnosis(w)->Session->State() == SessionState::Measuring; }, 15000));
    QVERIFY(QTest::qWaitFor(
        [&] { return runState(w).PointPhase && !diagnosis(w)->Timer6->isActive(); }, 10000));
    const auto scoreOf = [&](int point) {
        return rowsOf(db, QStringLiteral("SELECT Base_Left FROM Tabl_Izmer_Krv WHERE Ind_izmer = "
                                         "1 AND Ind_Toch = %1")
                              .arg(point))
            .value(0)
            .toInt();
    };
    // A doctor touches again when the point was not taken (a busy machine loses samples).
    const auto touchUntilTaken = [&](QProcess& sim, int point, int score) {
        for (int i = 0; i < 8; ++i) {
            sim.write(QStringLiteral("touch %1 120 0\n").arg(score).toLatin1());
            if (QTest::qWaitFor([&] { return scoreOf(point) == score; }, 4000)) return true;
        }
        return false;
    };
    QVERIFY(touchUntilTaken(devsim, 1, 6));

    // Switched off: told at once, and the diagnosis waits for the device.
    devsim.kill();
    devsim.waitForFinished(5000);
    QVERIFY(QTest::qWaitFor(
        [&] { return diagnosis(w)->Session->State() == SessionState::DeviceLost; }, 5000));
    QVERIFY(prompts.messages.size() >= 1);
    QCOMPARE(prompts.messages.last().text, DiagnosisSession::DeviceLostText());
    QVERIFY(action(w, "N2")->isEnabled()); // the port can be chosen again
    QVERIFY(button(w, "ToolButton23")->isEnabled() ||
            diagnosis(w)->Session->Allows(SessionCommand::Save));

    // Another device on the same port: the port is opened again by itself, the device is
    // started, selects Utest, and the points go on from the next one.
    QProcess devsim2;
    QVERIFY(startDevsim(devsim2, simPath));
    QVERIFY(f.dir.plugIn(1, simPath));
    devsim2.write("utest 3.1\nstandby\n");
    QVERIFY(QTest::qWaitFor(
        [&] { return diagnosis(w)->Session->State() == SessionState::Measuring; }, 5000));
    QVERIFY(QTest::qWaitFor(
        [&] {
            return rowsOf(db, QStringLiteral("SELECT Utest FROM Table_Date_Krv"))
                       .value(0)
                       .toDouble() == 3.1;
        },
        30000));
    QVERIFY(QTest::qWaitFor(
        [&] { return runState(w).PointPhase && !diagnosis(w)->Timer6->isActive(); }, 10000));
    QVERIFY(touchUntilTaken(devsim2, 2, 9));
    diagnosis(w)->ToolButton23Click();
    QVERIFY(QTest::qWaitFor(
        [&] { return diagnosis(w)->Session->State() == SessionState::Browsing; }, 2000));
    QCOMPARE(rowsOf(db, QStringLiteral("SELECT count(*) FROM Table_Date_Krv")).value(0).toInt(), 1);
    QCOMPARE(scoreOf(1), 6);
    QCOMPARE(scoreOf(2), 9);
    devsim2.write("quit\n");
    QVERIFY(devsim2.state() == QProcess::NotRunning || devsim2.waitForFinished(5000));
}

// The device idles in standby (and touches points by itself) between diagnoses: every New
// diagnosis finds its answer. KORVEX_E2E_STARTS sets how many starts (3 unless set).
void TestDiagnosisE2e::startsAfterStandbyIdling() {
    QProcess devsim;
    QString simPath;
    QVERIFY(startDevsim(devsim, simPath, {QStringLiteral("--auto-touch"), QStringLiteral("1500")}));
    PortWindow f(simPath);
    QMainWindow* w = f.w;
    const QString& db = f.db;
    ScriptedPrompts& prompts = f.prompts;
    RouteCanceller routes;
    const int starts = qEnvironmentVariableIsSet("KORVEX_E2E_STARTS")
                           ? qEnvironmentVariableIntValue("KORVEX_E2E_STARTS")
                           : 3;
    int started = 0;
    for (int i = 0; i < starts; ++i) {
        prompts.messages.clear();
        button(w, "ToolButton22")->click();
        QVERIFY(QTest::qWaitFor([&] { return !f.starting(); }, 10000));
        if (diagnosis(w)->Session->HasDiagnosis())
            ++started;
        else
            qWarning("start %d failed: %s", i, qPrintable(prompts.messages.value(0).text));
        QTest::qWait(3000);
        prompts.answers << QMessageBox::Yes;
        diagnosis(w)->ToolButton24Click();
        QVERIFY(QTest::qWaitFor(
            [&] { return diagnosis(w)->Session->State() == SessionState::Browsing; }, 3000));
        QTest::qWait(5000); // standby, with the device touching by itself
    }
    QCOMPARE(started, starts);
    QCOMPARE(rowsOf(db, QStringLiteral("SELECT count(*) FROM Table_Date_Krv")).value(0).toInt(), 0);
    devsim.write("quit\n");
    QVERIFY(devsim.state() == QProcess::NotRunning || devsim.waitForFinished(5000));
}

QTEST_MAIN(TestDiagnosisE2e)
#include "tst_diagnosis_e2e.moc"
