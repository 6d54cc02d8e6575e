// New diagnosis end to end in real time: the real window on its serial link, port COM1 mapped
// to the pseudo-terminal of the device simulator (devsim, a process of its own), over a copy of
// the built template.
#include "diagnosis/diagnosissession.h"
#include "base/settingsstore.h"
#include "db/dataset.h"
#include "device/devicelink.h"
#include "diagnosis/diagnosisrecords.h"
#include "routes/routedialog.h"
#include "shell/forms.h"
#include "shell/mainwindow.h"
#include "shell/prompts.h"
#include "shell/splash.h"
#include "support/fixtures.h"
#include "support/sandbox.h"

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
    {
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("e2e-check"));
        db.setDatabaseName(file);
        db.open();
        QSqlQuery q(db);
        q.exec(sql);
        while (q.next())
            out << q.value(0).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("e2e-check"));
    return out;
}

} // namespace

class TestDiagnosisE2e : public QObject {
    Q_OBJECT
private slots:
    void newDiagnosisThroughPort_data();
    void newDiagnosisThroughPort();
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
    TForm1* w = CreateForms();
    w->resize(1200, 800);
    w->show();
    QVERIFY(w->VaComm1->Active());
    w->ActivatePage(w->TabSheet2);
    prompts.messages.clear();

    RouteCanceller routes;
    w->ToolButton22->click();
    // The start waits for the device's answer without blocking: the test waits with it.
    QVERIFY(QTest::qWaitFor(
        [&] {
            const SessionState s = w->Session->State();
            return s != SessionState::DeviceCheck && s != SessionState::DataCheck;
        },
        10000));
    QTest::qWait(200); // the routes window, answered from the event loop

    const auto count = [&](const QString& table) {
        return rowsOf(db, QStringLiteral("SELECT count(*) FROM ") + table).value(0).toInt();
    };
    if (switchedOn) {
        QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messages.value(0).text));
        QVERIFY(w->DiagnosisActive);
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
        QCOMPARE(w->ADODataSet4->RecordCount(), 87);
        QVERIFY(!w->PageControl1->isTabVisible(0));
        // Save over the port: the diagnosis stays with its rows, the page is free again.
        w->ToolButton23Click();
        QVERIFY(QTest::qWaitFor(
            [&] { return w->Session->State() == SessionState::Browsing; }, 2000));
        QVERIFY(!w->DiagnosisActive);
        QCOMPARE(count(QStringLiteral("Tabl_Izmer_Krv")), 87);
        QVERIFY(w->PageControl1->isTabVisible(0));
    } else {
        QCOMPARE(prompts.messages.size(), 1);
        QCOMPARE(prompts.messages[0].text, kNotTurnedOn);
        QCOMPARE(prompts.messages[0].caption, QStringLiteral("Attention"));
        QCOMPARE(routes.shown, 0);
        QVERIFY(!w->DiagnosisActive);
        QCOMPARE(count(QStringLiteral("Table_Date_Krv")), 0);
        QCOMPARE(count(QStringLiteral("Tabl_Izmer_Krv")), 0);
        QVERIFY(w->ToolButton22->isEnabled());
        QVERIFY(w->PageControl1->isTabVisible(0));
    }
    devsim.write("quit\n");
    QVERIFY(devsim.state() == QProcess::NotRunning || devsim.waitForFinished(5000));
}

QTEST_MAIN(TestDiagnosisE2e)
#include "tst_diagnosis_e2e.moc"
