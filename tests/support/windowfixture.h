#pragma once
// The real program windows, started headless in a sandboxed program folder (no serial device of
// the machine takes part; the working folder comes back afterwards): its own settings file, a
// "data.vlm" with a few cards, a template "etalon.ett", a 1 ms splash and a scripted prompt service
// that records every message and answers the file dialogs.
//
// Run as <name>_server (OnServerBackend()), the program starts on a fresh server database
// holding data.vlm's rows instead: `db` is the database the program really works on, for the
// checks to read and write past the program.
#include "base/settingsstore.h"
#include "fixtures.h"
#include "sandbox.h"
#include "serverdb.h"
#include "shell/forms.h"
#include "shell/prompts.h"
#include "shell/splash.h"
#include "support/windowparts.h"

#include <QDir>
#include <functional>
#include <memory>

struct WindowFixture {
    static QStringList threeCards() {
        return {QStringLiteral("INSERT INTO Card_Index (Number, Famili, Name, Date, Pol) VALUES "
                               "(1, 'Ivanova', 'Anna', 45000, 0), (2, 'Petrov', 'Oleg', 45100, 1), "
                               "(3, 'Sidorov', 'Ivan', 45200, 1)")};
    }

    // `beforeWindows` runs once the files (and on the server its database) are in place, before
    // the windows are made (to mark the database read-only, for example).
    explicit WindowFixture(const QStringList& dataSql = threeCards(),
                           const std::function<void(WindowFixture&)>& beforeWindows = {}) {
        dir.enter();
        SettingsStore::setDefaultFile(dir.filePath(QStringLiteral("settings.ini")));
        TForm9::displayMs = 1;
        fixtures::makeDatabase(file(QStringLiteral("etalon.ett")));
        fixtures::makeDatabase(file(QStringLiteral("data.vlm")), dataSql);
        db = std::make_unique<TestDatabase>(file(QStringLiteral("data.vlm")));
        if (db->server()) startOnServer(*db->server());
        if (beforeWindows) beforeWindows(*this);
        Prompts::install(&prompts);
        CreateForms();
        w = forms().Form1;
        // A program fallen back to default.vlm would leave every check on the server pointless.
        if (db->server() && !files(w)->OnServer())
            qFatal("the program did not start on the server database: %s",
                   qPrintable(messageTexts().join(QLatin1Char('\n'))));
        prompts.messages.clear(); // start-up's own messages (a missing port...) are not ours
    }
    ~WindowFixture() {
        DestroyForms();
        Prompts::install(nullptr);
        SettingsStore::setDefaultFile(QString());
    }
    WindowFixture(const WindowFixture&) = delete;
    WindowFixture& operator=(const WindowFixture&) = delete;

    // The settings of a workstation that last worked on `server`: the program connects to it
    // at start. The defaults a first start writes come first, so the start is no first start.
    static void startOnServer(const ServerDb& server) {
        SettingsStore s;
        s.WriteFirstStartDefaults();
        s.OpenKey(SettingsStore::MainKey, true);
        s.WriteString(QStringLiteral("Server"),
                      Connection::BuildServerConnectionString(server.address()));
    }

    QString file(const QString& name) const { return QDir(dir.path()).filePath(name); }
    QString setting(const QString& name) const {
        SettingsStore s;
        s.OpenKey(SettingsStore::MainKey, true);
        return s.ReadString(name);
    }
    QStringList messageTexts() const {
        QStringList out;
        for (const auto& m : prompts.messages)
            out << m.text;
        return out;
    }

    Sandbox dir;
    std::unique_ptr<TestDatabase> db; // data.vlm, or the server database made from it
    ScriptedPrompts prompts;
    QMainWindow* w = nullptr;
};
