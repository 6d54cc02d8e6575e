#pragma once
// Replays arrivals of device bytes through the program's frame decoder and describes what each
// received-data notification came to, in the line format of the frame-replay tool.
#include "device/bytequeue.h"
#include "device/framedecoder.h"

#include <QByteArray>
#include <QString>
#include <functional>

class FrameReplay {
public:
    explicit FrameReplay(bool diagnosisActive = false);

    // The bytes join the input queue, then one notification runs with the count then waiting.
    // Returns the output line: "-", "mode XX D", "frame HH V" or "frame EA I U M".
    QString arrive(const QByteArray& bytes);

    // The same in two steps, for arrivals read piece by piece: add the bytes, then notify.
    // Memory stays bounded however long an arrival is: once the queue holds as many bytes as
    // make the decoder discard the whole notification, the rest of the arrival would be
    // discarded unread with them, so it is not kept.
    void addByte(char byte);
    QString notify();

    enum class Line { Arrival, Comment, Invalid };
    // Parses one input line of hex bytes separated by blanks; '#' starts a comment line.
    // On Invalid, `error` says where the offending token starts and how it begins.
    static Line parseLine(const QString& line, QByteArray& bytes, QString& error);

    FrameDecoder& decoder() { return decoder_; }
    ByteQueue& port() { return port_; }

private:
    bool diagnosisActive_;
    FrameDecoder decoder_;
    ByteQueue port_;
    QByteArray pending_;
    ModeReport lastReport_;
    DecodedFrame lastFrame_;
};

// Reads a replay script as it streams in, one character at a time, keeping nothing but the
// token being read: a line may be of any length. Lines hold bytes of one or two hex digits
// separated by blanks (spaces or tabs; a carriage return counts as one); a line whose first
// non-blank character is '#' is a comment.
class ReplayScanner {
public:
    enum class Step {
        Continue, // nothing ended yet
        Arrival,  // a line of bytes ended; each of its bytes went to the byte handler
        Comment,  // a comment line ended
        Invalid,  // a token is not a hex byte: error() says where
    };
    explicit ReplayScanner(std::function<void(char)> onByte);

    Step put(char c);
    // End of input: a last line without a line break still counts.
    Step finish();

    // After Invalid: "line L, column C (token T): not a hex byte (begins "...")". Only the
    // first characters of the token are shown, escaped; columns count characters from 1.
    QString error() const;

private:
    Step endLine();
    void endToken();
    Step fail();

    std::function<void(char)> onByte_;
    qint64 line_ = 1;
    qint64 column_ = 0;
    qint64 tokens_ = 0;
    qint64 tokenColumn_ = 0;
    bool lineStarted_ = false;
    bool comment_ = false;
    bool inToken_ = false;
    int digits_ = 0;
    unsigned value_ = 0;
    QByteArray begins_;
    QString error_;
};
