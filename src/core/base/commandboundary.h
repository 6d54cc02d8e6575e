#pragma once
// The one boundary between Qt and the program's handlers. Every handler that Qt calls (menu
// items, buttons, dialogs, grids, timers, the received-data notification) runs through Run:
// an error that escapes the handler is shown once and the handler ends there, a silent stop
// ends it quietly, and nothing ever crosses back into Qt's signal emission.
#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <utility>

namespace CommandBoundary {

// Runs one handler. Returns true when it ran to its end, false when an error or a silent stop
// ended it.
bool Run(const std::function<void()>& handler);

// Where an escaped error goes. The windows install one that shows a message box; without it
// the message is written to the standard error stream. A silent stop never reaches it.
using ErrorSink = std::function<void(const QString& message)>;
void SetErrorSink(ErrorSink sink);

// The message of an escaped error, as the user is shown it ("" for a silent stop).
QString MessageOf(std::exception_ptr error);
// Hands an error that was caught elsewhere (inside a catch (...)) to the sink, unless it is a
// silent stop.
void Report(std::exception_ptr error);

// connect() for a handler: the slot runs through Run. Use instead of QObject::connect for
// anything that reaches the program's own code.
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection Connect(const Sender* sender, Signal signal, const QObject* context,
                                Handler handler) {
    return QObject::connect(sender, signal, context,
                            [handler = std::move(handler)](auto&&... args) mutable {
                                Run([&] { handler(std::forward<decltype(args)>(args)...); });
                            });
}

} // namespace CommandBoundary
