// capture-replay [FILE]
//
// Runs a capture session through the program's measurement engine: one event a line (settings
// of the session and the decoded frames that reached the engine), one output line per frame
// saying what the engine did with it. The language is described in capturereplay.h; without
// FILE (or with "-") the script is read from standard input, and each frame is answered as soon
// as its line ends.
#include "capturereplay.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kUsage = "usage: capture-replay [FILE]\n";

std::FILE* openInput(const QString& path) {
#ifdef _WIN32
    return ::_wfopen(reinterpret_cast<const wchar_t*>(path.utf16()), L"rb");
#else
    return std::fopen(QFile::encodeName(path).constData(), "rb");
#endif
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString path;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (path.isEmpty() && (arg == QLatin1String("-") || !arg.startsWith('-'))) {
            path = arg;
        } else {
            std::fprintf(stderr, "capture-replay: unexpected argument: %s\n", argv[i]);
            std::fputs(kUsage, stderr);
            return 2;
        }
    }

    const bool fromStdin = path.isEmpty() || path == QLatin1String("-");
    std::FILE* input = fromStdin ? stdin : openInput(path);
    if (!input) {
        std::fprintf(stderr, "capture-replay: cannot read %s: %s\n", qPrintable(path),
                     std::strerror(errno));
        return 1;
    }

    CaptureReplay replay;
    QTextStream out(stdout);
    QByteArray line;
    qint64 number = 0;
    // No event needs a longer line: a longer one is not kept, only reported.
    constexpr int kLongest = 256;
    bool tooLong = false;
    bool more = true;
    while (more) {
        const int c = std::getc(input);
        if (c != EOF && c != '\n') {
            if (line.size() < kLongest)
                line.append(char(c));
            else
                tooLong = true;
            continue;
        }
        more = c != EOF;
        if (c == EOF && line.isEmpty()) break;
        ++number;
        QString output, error;
        const CaptureReplay::Line kind =
            tooLong ? CaptureReplay::Line::Invalid
                    : replay.handle(QString::fromUtf8(line), output, error);
        if (tooLong) error = QStringLiteral("line longer than %1 characters").arg(kLongest);
        line.clear();
        if (kind == CaptureReplay::Line::Frame) {
            out << output << Qt::endl; // flushed: usable on a live pipe
        } else if (kind == CaptureReplay::Line::Invalid) {
            out.flush();
            std::fprintf(stderr, "capture-replay: line %lld: %s\n", static_cast<long long>(number),
                         qPrintable(error));
            return 1;
        }
    }
    if (std::ferror(input)) {
        std::fprintf(stderr, "capture-replay: cannot read %s: %s\n",
                     fromStdin ? "standard input" : qPrintable(path), std::strerror(errno));
        return 1;
    }
    return 0;
}
