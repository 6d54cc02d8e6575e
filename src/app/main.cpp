// Entry point: single-instance lock, the windows, the message loop.
#include "base/instancelock.h"
#include "base/korvexerror.h"
#include "reports/layoutfonts.h"
#include "shell/forms.h"
#include "shell/korvexapplication.h"
#include "shell/language.h"
#include "shell/prompts.h"
#include <QMainWindow>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

int main(int argc, char** argv) {
    KorvexApplication app(argc, argv);
    InstallTranslations();
    // The windows were laid out for the reports' face too.
    app.setFont(report::withLayoutFamilies(app.font()));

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
    const int rc = app.exec();
    DestroyForms();
    return rc;
}
