// frame-replay [--diagnosis-active] [FILE]
//
// Feeds a captured byte stream through the program's frame decoder, one arrival per line, and
// prints what each received-data notification came to. Input lines hold zero or more bytes in
// hex separated by blanks; lines starting with '#' are skipped. The bytes of a line join the
// input queue, then one notification runs with the number of bytes then waiting. Output, one line
// per notification:
//   -              nothing decoded
//   mode XX D      a completed mode report: byte 1 in hex, the DeviceMode it set or '-'
//   frame HH V     0xE4..0xE8 with the signed integer, 0xEB/0xEC with the current (2 decimals)
//   frame EA I U M Utest selection: current, voltage (2 decimals), marker nibble
// As the measurement engine does, validation is switched off after point current and point end
// frames, and with --diagnosis-active also after Utest selection frames.
//
// The input is read as it streams in: memory stays the same however long a line is, and an
// invalid token is reported by its line, column and token number.
#include "framereplay.h"

#include <QFile>
#include <QTextStream>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

std::FILE* openInput(const QString& path) {
#ifdef _WIN32
    return ::_wfopen(reinterpret_cast<const wchar_t*>(path.utf16()), L"rb");
#else
    return std::fopen(QFile::encodeName(path).constData(), "rb");
#endif
}

} // namespace

int main(int argc, char** argv) {
    bool diagnosisActive = false;
    QString path;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--diagnosis-active")) {
            diagnosisActive = true;
        } else if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            std::fputs("usage: frame-replay [--diagnosis-active] [FILE]\n", stdout);
            return 0;
        } else if (path.isEmpty() && (arg == QLatin1String("-") || !arg.startsWith('-'))) {
            path = arg;
        } else {
            std::fprintf(stderr, "frame-replay: unexpected argument: %s\n", argv[i]);
            std::fputs("usage: frame-replay [--diagnosis-active] [FILE]\n", stderr);
            return 2;
        }
    }

    const bool fromStdin = path.isEmpty() || path == QLatin1String("-");
    // getc takes what a pipe has delivered without waiting for a full buffer, so each line of
    // a live stream is answered as soon as it ends.
    std::FILE* input = fromStdin ? stdin : openInput(path);
    if (!input) {
        std::fprintf(stderr, "frame-replay: cannot read %s: %s\n", qPrintable(path),
                     std::strerror(errno));
        return 1;
    }

    FrameReplay replay(diagnosisActive);
    ReplayScanner scanner([&replay](char b) { replay.addByte(b); });
    QTextStream out(stdout);
    for (;;) {
        const int c = std::getc(input);
        const ReplayScanner::Step step = c == EOF ? scanner.finish() : scanner.put(char(c));
        if (step == ReplayScanner::Step::Arrival) {
            out << replay.notify() << Qt::endl; // flushed: usable on a live pipe
        } else if (step == ReplayScanner::Step::Invalid) {
            out.flush();
            std::fprintf(stderr, "frame-replay: %s\n", qPrintable(scanner.error()));
            return 1;
        }
        if (c == EOF) break;
    }
    if (std::ferror(input)) {
        std::fprintf(stderr, "frame-replay: cannot read %s: %s\n",
                     fromStdin ? "standard input" : qPrintable(path), std::strerror(errno));
        return 1;
    }
    return 0;
}
