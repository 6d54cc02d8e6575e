#pragma once
// Receive decoder of the device's byte stream. Each received-data notification of the serial
// link runs onReceived() once; it reads the waiting bytes one at a time and completes at most one
// frame, which it hands on at the very end of the notification. The state is kept between
// notifications and is deliberately open: the measurement engine switches validation off after
// the frames it consumes (state().InFrame = false), New diagnosis clears DeviceHeard and sets
// DeviceMode, and the diagnosis check looks for "R2" in FrameBytes.
//
// Everything runs on the UI thread and is never re-entered; handlers may throw (a silent stop):
// the decoder has finished its own work before it calls them.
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

// The bytes of the frame being or last received. No frame runs past 9 bytes before the decoder
// starts afresh, so they live inline: the decoder appends to it for every byte it receives.
// Reads like a QByteArray where the program looks at it ("R2" in FrameBytes).
class FrameBuffer {
public:
    static constexpr int kCapacity = 16;

    FrameBuffer() = default;
    FrameBuffer(QByteArrayView bytes) { *this = bytes; }
    FrameBuffer& operator=(QByteArrayView bytes) {
        size_ = int(std::min<qsizetype>(bytes.size(), kCapacity));
        std::copy_n(bytes.data(), size_, data_.begin());
        return *this;
    }

    int size() const { return size_; }
    bool isEmpty() const { return size_ == 0; }
    const char* constData() const { return data_.data(); }
    char at(int i) const { return data_[std::size_t(i)]; }
    void clear() { size_ = 0; }
    // Bytes beyond the capacity are dropped.
    void append(char c) {
        if (size_ < kCapacity) data_[std::size_t(size_++)] = c;
    }
    void assign(char c) {
        data_[0] = c;
        size_ = 1;
    }

    QByteArrayView view() const { return QByteArrayView(data_.data(), size_); }
    QByteArray toByteArray() const { return QByteArray(data_.data(), size_); }
    operator QByteArray() const { return toByteArray(); }
    bool contains(QByteArrayView text) const { return view().contains(text); }
    bool startsWith(QByteArrayView text) const { return view().startsWith(text); }
    friend bool operator==(const FrameBuffer& a, const FrameBuffer& b) {
        return a.view() == b.view();
    }

private:
    std::array<char, kCapacity> data_{};
    int size_ = 0;
};

// The decoder state, kept between notifications; names are those the other subsystems use.
struct FrameDecoderState {
    FrameBuffer FrameBytes;    // bytes of the frame being or last received (0x00 kept as 0xAA)
    int FramePos = 0;          // index the next byte will get; 0 = header
    int FrameLength = 0;       // expected frame length 2, 4 or 8; 0 = no frame
    bool InFrame = false;      // validation on: bytes are not scanned as headers
    std::uint8_t FrameSum = 0; // 8-bit sum of header and bytes 1..3 (or 1..7)
    bool DeviceHeard = false;  // set by every notification
    QChar DeviceMode = QLatin1Char('0'); // mode of the last known mode report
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
    using FrameHandler = std::function<void(const DecodedFrame&)>;
    using ModeReportHandler = std::function<void(const ModeReport&)>;

    // Notifications with this many waiting bytes or more are discarded whole (sheds the backlog
    // that piles up while a handler waits).
    static constexpr int kDiscardCount = 10;

    // Called once per notification that completed a 4- or 8-byte frame (the measurement
    // engine's HandleFrame).
    void setFrameHandler(FrameHandler handler) { handleFrame_ = std::move(handler); }
    // Called once per completed mode report, after DeviceMode has been set.
    void setModeReportHandler(ModeReportHandler handler) { modeReport_ = std::move(handler); }

    // Runs one received-data notification with `count` bytes waiting in `port`. Bytes left in
    // the port after a trailing-sum stop stay there for the next notification. A call with
    // count <= 0 announces nothing and does nothing.
    RxOutcome onReceived(ByteSource& port, int count);

    FrameDecoderState& state() { return state_; }
    const FrameDecoderState& state() const { return state_; }

    // The mode report table: status text and DeviceMode for a mode byte; false when not listed.
    static bool lookupMode(std::uint8_t modeByte, QChar& deviceMode, QString& statusText);

    // Decodes a complete frame from its stored bytes (header first); false for a header that is
    // not a 4- or 8-byte frame or too few bytes.
    static bool decode(QByteArrayView bytes, DecodedFrame& frame);

private:
    RxOutcome finishNotification();

    FrameDecoderState state_;
    FrameHandler handleFrame_;
    ModeReportHandler modeReport_;
};
