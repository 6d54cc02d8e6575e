#pragma once
// Replays arrivals of device bytes through the program's frame decoder and describes what each
// received-data notification came to, in the line format of the frame-replay tool.
#include "device/bytequeue.h"
#include "device/framedecoder.h"

#include <QByteArray>
#include <QString>

class FrameReplay {
public:
    explicit FrameReplay(bool diagnosisActive = false);

    // The bytes join the input queue, then one notification runs with the count then waiting.
    // Returns the output line: "-", "mode XX D", "frame HH V" or "frame EA I U M".
    QString arrive(const QByteArray& bytes);

    enum class Line { Arrival, Comment, Invalid };
    // Parses one input line of hex bytes separated by blanks; '#' starts a comment line.
    // On Invalid, `error` names the offending token.
    static Line parseLine(const QString& line, QByteArray& bytes, QString& error);

    FrameDecoder& decoder() { return decoder_; }
    ByteQueue& port() { return port_; }

private:
    bool diagnosisActive_;
    FrameDecoder decoder_;
    ByteQueue port_;
    ModeReport lastReport_;
    DecodedFrame lastFrame_;
};
