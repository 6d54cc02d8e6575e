#pragma once
// The one boundary between Qt and the program's handlers. Every handler that Qt calls (menu
// items, buttons, dialogs, grids, timers, the received-data notification) runs through Run:
// an error that escapes the handler is shown once and the handler ends there, a silent stop
// ends it quietly, and nothing ever crosses back into Qt's signal emission.
#include <QObject>
#include <QString>
#include <cstddef>
#include <exception>
#include <functional>
#include <tuple>
#include <type_traits>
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

// Runs a handler connected with Connect. Called from inside an Emit, an error (or a silent
// stop) goes back to that Emit; otherwise it is handled as by Run.
bool Deliver(const std::function<void()>& handler);

// Emits a signal of the program's own (the data sets' events). A handler connected with
// Connect that fails hands its error back here, and Emit raises it again once the emission is
// over: the error ends the command that emitted, as a direct call would, and never travels
// through Qt's signal emission. Handlers nested deeper (a timer firing during a wait inside
// the handler) are not the emitter's: their errors are shown as usual.
void Emit(const std::function<void()>& emission);

namespace detail {
template <typename H, typename Tuple, typename Seq> struct TakesPrefix;
template <typename H, typename Tuple, std::size_t... I>
struct TakesPrefix<H, Tuple, std::index_sequence<I...>>
    : std::is_invocable<H&, std::tuple_element_t<I, Tuple>&...> {};

// Calls the handler with as many of the signal's leading arguments as it takes (as Qt's own
// connect does).
template <std::size_t N, typename H, typename Tuple> void callWithLeading(H& handler, Tuple& args) {
    if constexpr (TakesPrefix<H, Tuple, std::make_index_sequence<N>>::value)
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            handler(std::get<I>(args)...);
        }
    (std::make_index_sequence<N>{});
    else if constexpr (N > 0) callWithLeading<N - 1>(handler, args);
    else static_assert(N > 0, "the handler takes none of the signal's arguments");
}
} // namespace detail

// connect() for a handler: the slot runs through Deliver. Use instead of QObject::connect for
// anything that reaches the program's own code. The handler may take fewer arguments than the
// signal has, as with connect().
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection Connect(const Sender* sender, Signal signal, const QObject* context,
                                Handler handler) {
    return QObject::connect(
        sender, signal, context, [handler = std::move(handler)](auto&&... args) mutable {
            auto all = std::forward_as_tuple(args...);
            Deliver([&] { detail::callWithLeading<sizeof...(args)>(handler, all); });
        });
}

} // namespace CommandBoundary
