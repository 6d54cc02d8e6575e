/*
 * Sets the application's identity and catches exceptions at event delivery. notify wraps each
 * delivery, and whatever escapes goes to ShowEscapedError, which picks the text by exception type
 * and shows it through Prompts.
 */
#include "korvexapplication.h"
#include "korvexerror.h"
#include "prompts.h"

KorvexApplication::KorvexApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // Qt builds its default settings and data locations from these names, so changing them moves
    // those locations.
    setApplicationName(QStringLiteral("korvex"));
    setApplicationVersion(
        QStringLiteral("%1.%2").arg(KORVEX_VERSION_MAJOR).arg(KORVEX_VERSION_MINOR));
    setOrganizationName(QStringLiteral("Velmora-PK"));
}

void ShowErrorMessage(const QString& text) {
    Prompts::instance().message(QApplication::activeWindow(), Prompts::Kind::Error,
                                applicationTitle(), text, QMessageBox::Ok, QMessageBox::Ok);
}

void ShowEscapedError(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const SilentStop&) {
    } catch (const KorvexError& e) {
        ShowErrorMessage(e.message());
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromLocal8Bit(e.what()));
    }
}

// Qt does not support exceptions passing through its event loop, so they must stop here. After
// one, false reports the event as not handled.
bool KorvexApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowEscapedError(std::current_exception());
    }
    return false;
}
