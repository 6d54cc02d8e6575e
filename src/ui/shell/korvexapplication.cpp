/*
 * Sets the application's identity and catches exceptions that leave an event handler. They go
 * through ShowEscapedError to the command boundary, whose error sink, installed by the
 * constructor, opens the message box.
 */
#include "shell/korvexapplication.h"
#include "base/commandboundary.h"
#include "base/korvexerror.h"
#include "shell/prompts.h"

KorvexApplication::KorvexApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("korvex"));
    setApplicationVersion(
        QStringLiteral("%1.%2").arg(KORVEX_VERSION_MAJOR).arg(KORVEX_VERSION_MINOR));
    setOrganizationName(QStringLiteral("Velmora-PK"));
    // The installed desktop entry: desktops take the windows' icon and name from it.
    setDesktopFileName(QStringLiteral("korvex"));
    InstallErrorMessages();
}

void ShowErrorMessage(const QString& text) {
    Prompts::instance().message(QApplication::activeWindow(), Prompts::Kind::Error,
                                applicationTitle(), text, QMessageBox::Ok, QMessageBox::Ok);
}

void ShowEscapedError(std::exception_ptr error) {
    CommandBoundary::Report(error);
}

void InstallErrorMessages() {
    CommandBoundary::SetErrorSink([](const QString& message) { ShowErrorMessage(message); });
}

bool KorvexApplication::notify(QObject* receiver, QEvent* event) {
    try {
        // Qt's event loop does not support exceptions passing through it, so they have to be
        // stopped here, around the delivery of a single event.
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowEscapedError(std::current_exception());
    }
    // Reached only after an exception; the event counts as not handled.
    return false;
}
