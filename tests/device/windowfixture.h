#pragma once
// Builds the main window in a sandbox of its own: a settings file, a database made from the
// schema, and port numbers mapped to given device paths (every other number stays in the
// sandbox, where nothing is plugged in, so no real port of the machine takes part).
#include "base/settingsstore.h"
#include "device/portmap.h"
#include "shell/splash.h"
#include "support/fixtures.h"
#include "support/sandbox.h"
#include "support/windowparts.h"

#include <QDir>
#include <QMap>
#include <memory>

namespace windowfixture {

struct WindowDone {
    void operator()(QMainWindow* w) const { delete w; }
};
using Window = std::unique_ptr<QMainWindow, WindowDone>;

// `links` makes the window's device link (empty: the serial link).
inline Window makeWindow(const Sandbox& dir, const QString& comPort,
                         const QMap<int, QString>& ports, LinkFactory links = {}) {
    const QString ini = dir.filePath(QStringLiteral("settings.ini"));
    SettingsStore::setDefaultFile(ini);
    {
        SettingsStore store(ini);
        store.WriteFirstStartDefaults();
        store.OpenKey(SettingsStore::MainKey, true);
        const QString db = fixtures::makeDatabase(dir.filePath(QStringLiteral("data.vlm")));
        store.WriteString(QStringLiteral("Path"), db);
        store.WriteString(QStringLiteral("WorkDir"), dir.path() + QLatin1Char('/'));
        store.WriteString(QStringLiteral("Com_Port"), comPort);
    }
    for (auto it = ports.cbegin(); it != ports.cend(); ++it)
        portmap::setDevicePath(it.key(), it.value());
    TForm9::displayMs = 0;
    return Window(NewMainWindow(std::move(links)));
}

} // namespace windowfixture
