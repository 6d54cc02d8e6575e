#pragma once
// Errors that commands raise. The message loop shows the message and goes on;
// during start-up the message is shown and the program ends.
#include <QString>
#include <stdexcept>

class KorvexError : public std::runtime_error {
public:
    explicit KorvexError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Ends the handling of the current event, callers included, without a message.
// The message loop swallows it.
struct SilentStop {};
