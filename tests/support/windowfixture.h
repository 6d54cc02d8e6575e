#pragma once
// The real program windows, started headless in a sandboxed program folder (no serial device of
// the machine takes part; the working folder comes back afterwards): its own settings file, a
// "data.vlm" with a few cards, a template "etalon.ett", a 1 ms splash and a scripted prompt service
// that records every message and answers the file dialogs.
#include "base/settingsstore.h"
#include "fixtures.h"
#include "sandbox.h"
#include "shell/forms.h"
#include "shell/prompts.h"
#include "shell/splash.h"
#include "support/windowparts.h"

#include <QDir>
#include <functional>

struct WindowFixture {
    static QStringList threeCards() {
        return {QStringLiteral("INSERT INTO Card_Index (Number, Famili, Name, Date, Pol) VALUES "
                               "(1, 'Ivanova', 'Anna', 45000, 0), (2, 'Petrov', 'Oleg', 45100, 1), "
                               "(3, 'Sidorov', 'Ivan', 45200, 1)")};
    }

    // `beforeWindows` runs once the files are in place, before the windows are made (to mark
    // the database read-only, for example).
    explicit WindowFixture(const QStringList& dataSql = threeCards(),
                           const std::function<void(WindowFixture&)>& beforeWindows = {}) {
        dir.enter();
        SettingsStore::setDefaultFile(dir.filePath(QStringLiteral("settings.ini")));
        TForm9::displayMs = 1;
        fixtures::makeDatabase(file(QStringLiteral("etalon.ett")));
        fixtures::makeDatabase(file(QStringLiteral("data.vlm")), dataSql);
        if (beforeWindows) beforeWindows(*this);
        Prompts::install(&prompts);
        CreateForms();
        w = forms().Form1;
        prompts.messages.clear(); // start-up's own messages (a missing port...) are not ours
    }
    ~WindowFixture() {
        DestroyForms();
        Prompts::install(nullptr);
        SettingsStore::setDefaultFile(QString());
    }
    WindowFixture(const WindowFixture&) = delete;
    WindowFixture& operator=(const WindowFixture&) = delete;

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
    ScriptedPrompts prompts;
    QMainWindow* w = nullptr;
};
