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
#include "framereplay.h"

#include <QFile>
#include <QTextStream>
#include <cstdio>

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

    QFile input;
    bool opened;
    if (path.isEmpty() || path == QLatin1String("-")) {
        opened = input.open(stdin, QIODevice::ReadOnly | QIODevice::Text);
    } else {
        input.setFileName(path);
        opened = input.open(QIODevice::ReadOnly | QIODevice::Text);
    }
    if (!opened) {
        std::fprintf(stderr, "frame-replay: cannot read %s: %s\n", qPrintable(path),
                     qPrintable(input.errorString()));
        return 1;
    }

    FrameReplay replay(diagnosisActive);
    QTextStream in(&input);
    QTextStream out(stdout);
    QString line;
    for (int lineNo = 1; in.readLineInto(&line); ++lineNo) {
        QByteArray bytes;
        QString error;
        switch (FrameReplay::parseLine(line, bytes, error)) {
        case FrameReplay::Line::Comment:
            continue;
        case FrameReplay::Line::Invalid:
            out.flush();
            std::fprintf(stderr, "frame-replay: line %d: not a hex byte: %s\n", lineNo,
                         qPrintable(error));
            return 1;
        case FrameReplay::Line::Arrival:
            out << replay.arrive(bytes) << Qt::endl; // flushed: usable on a live pipe
            break;
        }
    }
    return 0;
}
