#include "base/commandboundary.h"
#include "base/korvexerror.h"

#include <cstdio>

namespace {
CommandBoundary::ErrorSink& sink() {
    static CommandBoundary::ErrorSink s;
    return s;
}
} // namespace

namespace CommandBoundary {

QString MessageOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const SilentStop&) {
        return QString();
    } catch (const KorvexError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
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
    try {
        handler();
        return true;
    } catch (...) {
        Report(std::current_exception());
        return false;
    }
}

void SetErrorSink(ErrorSink s) {
    sink() = std::move(s);
}

} // namespace CommandBoundary
