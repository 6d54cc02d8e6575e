#pragma once
// The application object. Errors that escape a command while the message loop runs are
// shown with their own message and the program goes on; a silent stop ends the command
// without a message.
#include <QApplication>

class KorvexApplication : public QApplication {
    Q_OBJECT
public:
    KorvexApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows an error's message the way the message loop does.
void ShowErrorMessage(const QString& text);
