#pragma once
// The application object. Errors that escape a command while the message loop runs are
// shown with their own message and the program goes on; a silent stop ends the command
// without a message.
#include <QApplication>
#include <exception>

class KorvexApplication : public QApplication {
    Q_OBJECT
public:
    KorvexApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows an error's message the way the message loop does.
void ShowErrorMessage(const QString& text);

// What the message loop does with an error that escaped a command: a silent stop ends it
// quietly, any other error shows its message. Call from inside a catch (...).
void ShowEscapedError(std::exception_ptr error);
// Makes the command boundary show escaped errors in a message box (the application and the
// main window install it, so windows made without the application object show them too).
void InstallErrorMessages();
