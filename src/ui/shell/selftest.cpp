/*
 * Checks an installed copy item by item and turns the result into an exit code. Each check passes
 * a path and a problem text to one local reporter, which writes the line and clears the shared
 * success flag when the text is not empty. A failed check does not end the run, so one pass lists
 * the problems of all the items it reaches.
 */
#include "shell/selftest.h"
#include "base/programfolder.h"
#include "base/settingsstore.h"
#include "db/connection.h"
#include "db/databasefiles.h"
#include "diagnosis/auriclemap.h"
#include "diagnosis/pointsound.h"
#include "shell/mainwindow.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

int SelfTest(QMainWindow& window, QTextStream& out) {
    bool allOk = true;
    const auto report = [&](const char* what, const QString& path, const QString& problem) {
        out << what << ": " << QDir::toNativeSeparators(path) << ": "
            << (problem.isEmpty() ? QStringLiteral("ok") : problem) << '\n';
        if (!problem.isEmpty()) allOk = false;
    };
    // Returns an empty string for a usable file, the form report() takes as "ok". A folder under
    // the expected name exists but is not a file, so it gives "not readable".
    const auto readable = [](const QString& path) {
        const QFileInfo info(path);
        if (!info.exists()) return QStringLiteral("missing");
        if (!info.isFile() || !info.isReadable()) return QStringLiteral("not readable");
        return QString();
    };

    report("window", window.windowTitle(),
           window.isVisible() ? QString() : QStringLiteral("not shown"));
    report("working folder", QDir::currentPath(),
           QFileInfo(QDir::currentPath()).isWritable() ? QString()
                                                       : QStringLiteral("not writable"));

    // Another kind of window gives a failed "database" line and no "template" line, since both
    // need the form's members; the remaining checks still run.
    auto* form = qobject_cast<TForm1*>(&window);
    if (!form) {
        report("database", QString(), QStringLiteral("no main window"));
    } else {
        Connection* connection = form->Files->ADOConnection1;
        report("database", QFileInfo(connection->filePath()).absoluteFilePath(),
               connection->Connected() ? QString() : QStringLiteral("not open"));
        // The template is looked up where File > New database and the first start look.
        form->Reg->OpenKey(SettingsStore::MainKey, true);
        QString workDir = form->Reg->ReadString(QStringLiteral("WorkDir"));
        // With no folder stored in the settings, the search for the template starts from the
        // current one.
        if (workDir.isEmpty()) workDir = QDir::currentPath();
        const QString etalon = ProgramFolder::locate(QStringLiteral("etalon.ett"), QDir(workDir));
        report("template", etalon, readable(etalon));
    }

    for (int kind = 0; kind < AuricleMap::kKinds; ++kind) {
        for (const QString& file : AuricleMap::PictureFiles(kind)) {
            const QString path = ProgramFolder::locate(file);
            QString problem = readable(path);
            // Decodes the whole picture, because a readable file can still be damaged or in a
            // format Qt has no plugin for. A missing file skips this and keeps its first problem.
            if (problem.isEmpty()) {
                QImageReader reader(path);
                if (reader.read().isNull()) problem = reader.errorString();
            }
            report("picture", QDir::cleanPath(path), problem);
        }
    }

    const QString sound = PointSound().file();
    // Tests only that the file can be read; nothing is played or decoded.
    report("sound", sound, readable(sound));
    const QString manual = ProgramFolder::locate(QStringLiteral("manual/index.html"));
    report("manual", manual, readable(manual));

    // Pushes buffered lines out before the result is returned, so the report is complete even if
    // the caller ends the program at once.
    out.flush();
    return allOk ? 0 : 1;
}
