#pragma once
// The main window on the virtual clock with an in-process simulated device, over a copy of the
// built template (all 87 points) with the given cards and diagnoses. Run as <name>_server, the
// program works on a server database made from that copy instead (`database`).
#include "base/settingsstore.h"
#include "base/timeservice.h"
#include "base/virtualtime.h"
#include "db/dataset.h"
#include "device/simulateddevicelink.h"
#include "diagnosis/diagnosissession.h"
#include "measure/measurementengine.h"
#include "routes/routedialog.h"
#include "shell/forms.h"
#include "shell/prompts.h"
#include "shell/splash.h"
#include "support/clockdriver.h"
#include "support/fixtures.h"
#include "support/sandbox.h"
#include "support/serverdb.h"
#include "support/windowparts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

struct DiagnosisFixture {
    VirtualTime clock;
    TimeServiceScope scope{clock};
    Sandbox dir;
    std::unique_ptr<TestDatabase> database; // data.vlm, or the server database made from it
    ScriptedPrompts prompts;
    SimulatedDeviceLink* link = nullptr;
    QMainWindow* w = nullptr;

    // One card (index 1) unless `sql` says otherwise.
    explicit DiagnosisFixture(const QStringList& sql = oneCard(),
                              const DeviceModel::Options& device = {}) {
        dir.enter();
        const QString db = dir.filePath(QStringLiteral("data.vlm"));
        QFile::copy(QStringLiteral(KORVEX_APP_DIR "/etalon.ett"), db);
        QFile(db).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        if (!sql.isEmpty()) fixtures::execSql(db, sql);
        database = std::make_unique<TestDatabase>(db);
        const QString ini = dir.filePath(QStringLiteral("settings.ini"));
        SettingsStore::setDefaultFile(ini);
        {
            SettingsStore store(ini);
            store.WriteFirstStartDefaults();
            store.OpenKey(SettingsStore::MainKey, true);
            store.WriteString(QStringLiteral("Path"), db);
            store.WriteString(QStringLiteral("WorkDir"), dir.path() + QLatin1Char('/'));
            store.WriteString(QStringLiteral("Com_Port"), QStringLiteral("1"));
            if (const ServerDb* server = database->server())
                store.WriteString(QStringLiteral("Server"),
                                  Connection::BuildServerConnectionString(server->address()));
        }
        TForm9::displayMs = 0;
        Prompts::install(&prompts);
        {
            ClockDriver splash(clock, 10);
            CreateForms([this, device](QObject* parent) {
                link = new SimulatedDeviceLink(device, parent);
                return link;
            });
        }
        w = forms().Form1;
        // A program fallen back to default.vlm would leave every check on the server pointless.
        if (database->server() && !files(w)->OnServer())
            qFatal("the program did not start on the server database: %s",
                   qPrintable(messageTexts().join(QLatin1Char('\n'))));
        w->resize(1200, 800);
        w->show();
        prompts.messages.clear();
    }
    ~DiagnosisFixture() {
        DestroyForms();
        Prompts::install(nullptr);
        SettingsStore::setDefaultFile(QString());
    }
    DiagnosisFixture(const DiagnosisFixture&) = delete;
    DiagnosisFixture& operator=(const DiagnosisFixture&) = delete;

    static QStringList oneCard() {
        return {QStringLiteral("INSERT INTO Card_Index (Number, Famili, Name, Otches, Date, Pol) "
                               "VALUES (1, 'Ivanova', 'Anna', 'Petrovna', 45000, 0)")};
    }
    // `count` diagnoses 1..count of card 1, each with its 87 rows.
    static QStringList diagnoses(const QList<int>& numbers) {
        QStringList sql = oneCard();
        for (int n : numbers) {
            sql << QStringLiteral("INSERT INTO Table_Date_Krv (Ind_Kl, Nomer_Izm, Data_Izmer, "
                                  "Utest) VALUES (1, %1, 46000, 2.5)")
                       .arg(n);
            sql << QStringLiteral("INSERT INTO Tabl_Izmer_Krv (Ind_kl, Ind_izmer, Ind_Toch) "
                                  "SELECT 1, %1, Nomer_Toch FROM Table_Toch_Krv")
                       .arg(n);
        }
        return sql;
    }

    QString file() const { return dir.filePath(QStringLiteral("data.vlm")); }
    // One value of the database, read with a connection of the test's own.
    QVariant query(const QString& sql) const { return database->value(sql); }
    QStringList messageTexts() const {
        QStringList out;
        for (const auto& m : prompts.messages)
            out << m.text;
        return out;
    }
    void enterPage() { shell(w)->Activate(Page::Diagnosis); }

    // New diagnosis by its button, the clock run until the start has ended; the routes window
    // it shows is answered by `answer`, and closed if still open. False when no diagnosis
    // started.
    bool startNew(const std::function<void(TForm8*)>& answer = {}) {
        button(w, "ToolButton22")->click();
        const auto starting = [this] {
            const SessionState s = diagnosis(w)->Session->State();
            return s == SessionState::DeviceCheck || s == SessionState::DataCheck;
        };
        RunClockUntil(
            clock, [&] { return !starting(); }, 5000);
        if (!diagnosis(w)->Session->HasDiagnosis()) return false;
        if (TForm8* d = forms().Form8; d && d->isVisible()) {
            if (answer) answer(d);
            if (d->isVisible()) d->reject();
        }
        return true;
    }
    // Save or Cancel by `command`, the clock run until the closing commands are sent.
    bool finish(const std::function<void()>& command) {
        command();
        return RunClockUntil(
            clock, [this] { return diagnosis(w)->Session->State() == SessionState::Browsing; },
            2000);
    }
    // A key pressed and released where the doctor's keyboard goes: the focused control of the
    // window, or the window.
    void press(int key) {
        QWidget* target = QApplication::focusWidget();
        if (!target || target->window() != w) target = w;
        QTest::keyClick(target, Qt::Key(key));
    }
};
