/*
 * Runs handlers so that an exception ends in a report or returns to the emission that triggered
 * it. Emit publishes its scope through a thread-local pointer; Deliver stores a failure there, or
 * reports it when no scope is visible. Run and Deliver both clear that pointer while the handler
 * runs, and the guard's destructor puts it back.
 */
#include "base/commandboundary.h"
#include "base/korvexerror.h"

#include <QCoreApplication>
#include <cstdio>
#include <utility>

namespace {
// The Emit whose handlers are running right now (nullptr outside one, and inside any handler).
struct EmitScope {
    std::exception_ptr error;
};
thread_local EmitScope* t_emit = nullptr;

// Hides the running Emit from everything a handler starts.
class HideEmit {
public:
    HideEmit() : m_outer(std::exchange(t_emit, nullptr)) {}
    ~HideEmit() { t_emit = m_outer; }
    EmitScope* outer() const { return m_outer; }

private:
    EmitScope* m_outer;
};

CommandBoundary::ErrorSink& sink() {
    static CommandBoundary::ErrorSink s;
    return s;
}
} // namespace

namespace CommandBoundary {

QString MessageOf(std::exception_ptr error) {
    // KorvexError must be caught before its base std::exception: its what() holds UTF-8, which
    // fromLocal8Bit could garble.
    try {
        std::rethrow_exception(error);
    } catch (const SilentStop&) {
        return QString();
    } catch (const KorvexError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QCoreApplication::translate("Base", "Unknown error");
    }
}

void Report(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const SilentStop&) {
        return;
    } catch (...) {
    }
    const QString message = MessageOf(error);
    if (sink()) {
        // A sink that fails itself must not take the program down with it.
        try {
            sink()(message);
            return;
        } catch (...) {
        }
    }
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

bool Run(const std::function<void()>& handler) {
    HideEmit hidden;
    try {
        handler();
        return true;
    } catch (...) {
        Report(std::current_exception());
        return false;
    }
}

bool Deliver(const std::function<void()>& handler) {
    HideEmit hidden;
    try {
        handler();
        return true;
    } catch (...) {
        if (EmitScope* emitter = hidden.outer()) {
            // The first failure wins. Nothing is thrown here, so the signal's remaining handlers
            // still run.
            if (!emitter->error) emitter->error = std::current_exception();
        } else {
            Report(std::current_exception());
        }
        return false;
    }
}

void Emit(const std::function<void()>& emission) {
    EmitScope scope;
    // The scope lives on this stack frame, so both exits must restore the pointer or it would
    // dangle.
    EmitScope* outer = std::exchange(t_emit, &scope);
    try {
        emission();
    } catch (...) {
        t_emit = outer;
        throw;
    }
    t_emit = outer;
    // Reached only when the emission itself did not throw; otherwise that exception leaves and a
    // stored one is dropped.
    if (scope.error) std::rethrow_exception(scope.error);
}

void SetErrorSink(ErrorSink s) {
    sink() = std::move(s);
}

} // namespace CommandBoundary
