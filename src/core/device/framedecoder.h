#pragma once
// Receive decoder of the device's byte stream. Each received-data notification of the serial
// link runs onReceived() once; it reads the waiting bytes one at a time and completes at most one
// frame, which it hands on at the very end of the notification. Its position, length, sum and
// validation flag are its own (open for tests); what the others use of its work lives in the
// shared RunState: New diagnosis clears DeviceHeard and sets DeviceMode, and the diagnosis check
// looks for "R2" in FrameBytes. The frame handler says whether it used the frame, and the
// decoder then switches its validation off.
//
// Everything runs on the UI thread and is never re-entered; handlers may throw (a silent stop):
// the decoder has finished its own work before it calls them.
#include "base/runstate.h"
#include "device/bytesource.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>

// Frame headers sent by the device.
namespace FrameHeader {
inline constexpr std::uint8_t ModeReport = 0x52; // "R"
inline constexpr std::uint8_t AuxFirst = 0xE4;   // 0xE4..0xE7: auxiliary frames
inline constexpr std::uint8_t AuxLast = 0xE7;
inline constexpr std::uint8_t KorvexStandby = 0xE8;
inline constexpr std::uint8_t UtestSelection = 0xEA;
inline constexpr std::uint8_t PointCurrent = 0xEB;
inline constexpr std::uint8_t PointEnd = 0xEC;
} // namespace FrameHeader

// Marker nibbles of a Utest selection frame (high nibble of byte 3).
namespace FrameMarker {
inline constexpr std::uint8_t Ordinary = 0xF;
inline constexpr std::uint8_t UtestDetermined = 0xB;
inline constexpr std::uint8_t UtestEnd = 0xC;
} // namespace FrameMarker

enum class FrameKind {
    Auxiliary,      // 0xE4..0xE7: integer value, nothing kind-specific
    KorvexStandby,  // 0xE8: integer value
    UtestSelection, // 0xEA: current (µA, whole) and test voltage (V)
    PointCurrent,   // 0xEB: current in µA
    PointEnd,       // 0xEC: current in µA
};

// A completed 4- or 8-byte frame, as handed to the measurement engine.
struct DecodedFrame {
    std::uint8_t header = 0;
    FrameKind kind = FrameKind::Auxiliary;
    // The frame's bytes as kept in FrameBytes (a received 0x00 reads 0xAA), header first.
    std::array<std::uint8_t, 8> bytes{};
    int length = 0; // 4 or 8
    // Integer value (0xE4..0xE8), diagnosis current (0xEB, 0xEC) or, for a Utest selection
    // frame, its current I. Computed in double precision and kept in single precision.
    float value = 0;
    float voltage = 0;       // Utest selection frames only: the test voltage U
    std::uint8_t marker = 0; // high nibble of byte 3

    bool isDiagnosisCurrent() const {
        return kind == FrameKind::PointCurrent || kind == FrameKind::PointEnd;
    }
};

// A completed two-byte mode report ("R" and a mode digit).
struct ModeReport {
    std::uint8_t modeByte = 0; // byte 1 as kept in FrameBytes
    bool known = false;        // byte 1 is one of the listed digits; otherwise nothing changed
    QChar deviceMode;          // the DeviceMode it set (when known)
    QString statusText;        // text for status bar panel 0 (when known)
};

// The decoder's own state, kept between notifications. What others read or write of the
// decoder's work (FrameBytes, DeviceHeard, DeviceMode) is in the shared RunState.
struct FrameDecoderState {
    int FramePos = 0;          // index the next byte will get; 0 = header
    int FrameLength = 0;       // expected frame length 2, 4 or 8; 0 = no frame
    bool InFrame = false;      // validation on: bytes are not scanned as headers
    std::uint8_t FrameSum = 0; // 8-bit sum of header and bytes 1..3 (or 1..7)
};

// What the frame handler tells the decoder about the frame it was given.
struct FrameUse {
    // The frame was taken (the measurement engine consumes diagnosis current frames, and Utest
    // selection frames during a diagnosis): the decoder then switches its validation off.
    // Set it as soon as that is decided; it holds also when the handler goes on to end the
    // notification with a silent stop.
    bool used = false;
};

// What one notification came to.
enum class RxOutcome {
    Nothing,      // no complete frame (incomplete, overrun or nothing pending)
    Discarded,    // 10 or more bytes waiting: all of them thrown away
    TrailingSum,  // a trailing byte equal to the frame sum ended the notification early
    ModeReported, // a two-byte mode report completed (known or not)
    FrameDecoded, // a 4- or 8-byte frame was decoded and handed on
};

class FrameDecoder {
public:
    using FrameHandler = std::function<void(const DecodedFrame&, FrameUse&)>;
    using ModeReportHandler = std::function<void(const ModeReport&)>;

    // Notifications with this many waiting bytes or more are discarded whole (sheds the backlog
    // that piles up while a handler waits).
    static constexpr int kDiscardCount = 10;

    // The decoder writes FrameBytes, DeviceHeard and DeviceMode of `shared`, which must outlive
    // it. Without one it keeps a RunState of its own (tools, benchmarks, tests of the decoder
    // alone).
    FrameDecoder() : shared_(&own_) {}
    explicit FrameDecoder(RunState& shared) : shared_(&shared) {}
    FrameDecoder(const FrameDecoder&) = delete;
    FrameDecoder& operator=(const FrameDecoder&) = delete;

    // Called once per notification that completed a 4- or 8-byte frame (the measurement
    // engine's HandleFrame); after it returns (or throws) the decoder switches its validation
    // off when the handler marked the frame used.
    void setFrameHandler(FrameHandler handler) { handleFrame_ = std::move(handler); }
    // Called once per completed mode report, after DeviceMode has been set.
    void setModeReportHandler(ModeReportHandler handler) { modeReport_ = std::move(handler); }

    // Runs one received-data notification with `count` bytes waiting in `port`. Bytes left in
    // the port after a trailing-sum stop stay there for the next notification. A call with
    // count <= 0 announces nothing and does nothing.
    RxOutcome onReceived(ByteSource& port, int count);

    FrameDecoderState& state() { return state_; }
    const FrameDecoderState& state() const { return state_; }
    RunState& shared() { return *shared_; }
    const RunState& shared() const { return *shared_; }

    // The mode report table: status text and DeviceMode for a mode byte; false when not listed.
    static bool lookupMode(std::uint8_t modeByte, QChar& deviceMode, QString& statusText);

    // Decodes a complete frame from its stored bytes (header first); false for a header that is
    // not a 4- or 8-byte frame or too few bytes.
    static bool decode(QByteArrayView bytes, DecodedFrame& frame);

private:
    RxOutcome finishNotification();

    FrameDecoderState state_;
    RunState own_;
    RunState* shared_;
    FrameHandler handleFrame_;
    ModeReportHandler modeReport_;
};
