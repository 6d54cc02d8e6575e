// Entry point: single-instance lock, the windows, the message loop.
#include "base/instancelock.h"
#include "base/korvexerror.h"
#include "base/programfolder.h"
#include "reports/layoutfonts.h"
#include "shell/forms.h"
#include "shell/korvexapplication.h"
#include "shell/language.h"
#include "shell/prompts.h"
#include "shell/selftest.h"
#include <QMainWindow>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>

int main(int argc, char** argv) {
    KorvexApplication app(argc, argv);
    InstallTranslations();
    // The windows were laid out for the reports' face too.
    app.setFont(report::withLayoutFamilies(app.font()));

    // An installed copy may not write beside itself: it keeps its database, its lock and what
    // else it writes in the user's data folder, and reads the rest from its own folder.
    if (ProgramFolder::enterWorkingFolder().isEmpty()) {
        ShowErrorMessage(
            QStringLiteral("The folder %1 for the database cannot be created or entered.")
                .arg(QDir::toNativeSeparators(
                    QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))));
        return 2;
    }

    InstanceLock lock;
    if (!lock.acquire(QStringLiteral("tempfile.tmp"))) {
        ShowMessage(QCoreApplication::translate("Application", "Application already launched"));
        return 1;
    }

    QMainWindow* main = nullptr;
    try {
        main = CreateForms();
    } catch (const SilentStop&) {
        return 2;
    } catch (const KorvexError& e) {
        ShowErrorMessage(e.message());
        return 2;
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromLocal8Bit(e.what()));
        return 2;
    }

    // Maximised; without a window manager (a bare X server) take the screen's size ourselves.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        main->setGeometry(screen->availableGeometry());
    main->showMaximized();
    if (app.arguments().contains(QStringLiteral("--self-test")))
        QTimer::singleShot(0, main, [&app, main] {
            QTextStream out(stdout);
            app.exit(SelfTest(*main, out));
        });
    const int rc = app.exec();
    DestroyForms();
    return rc;
}
