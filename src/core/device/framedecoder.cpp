#include "device/framedecoder.h"
#include <QCoreApplication>

namespace {

// A digit of packed BCD; nibbles 0xA..0xF read as 0.
constexpr int digit(unsigned nibble) {
    return nibble > 9 ? 0 : int(nibble);
}
constexpr unsigned hi(std::uint8_t b) {
    return b >> 4;
}
constexpr unsigned lo(std::uint8_t b) {
    return b & 0x0F;
}

// Zero bytes are kept as 0xAA: the same digits, and the buffer stays usable as text.
constexpr char stored(std::uint8_t c) {
    return char(c == 0x00 ? 0xAA : c);
}

int expectedLength(std::uint8_t header) {
    switch (header) {
    case FrameHeader::ModeReport:
        return 2;
    case 0xE4:
    case 0xE5:
    case 0xE6:
    case 0xE7:
    case FrameHeader::KorvexStandby:
    case FrameHeader::PointCurrent:
    case FrameHeader::PointEnd:
        return 4;
    case FrameHeader::UtestSelection:
        return 8;
    default:
        return 0;
    }
}

// The scanning state of one notification, held apart from the decoder so that it stays in
// registers while the port is read; the frame bytes are written in place.
struct Scan {
    int FramePos;
    int FrameLength;
    bool InFrame;
    std::uint8_t FrameSum;
    FrameBuffer& FrameBytes;

    Scan(FrameDecoderState& st, FrameBuffer& bytes)
        : FramePos(st.FramePos), FrameLength(st.FrameLength), InFrame(st.InFrame),
          FrameSum(st.FrameSum), FrameBytes(bytes) {}
    void storeTo(FrameDecoderState& st) const {
        st.FramePos = FramePos;
        st.FrameLength = FrameLength;
        st.InFrame = InFrame;
        st.FrameSum = FrameSum;
    }
};

// One received byte, steps 1 to 6 of the receive rules. False when it is the frame's trailing
// sum, which ends the notification with the byte dropped and the state untouched.
bool takeByte(Scan& s, std::uint8_t c) {
    if (s.InFrame && (s.FrameLength == 4 || s.FrameLength == 8)) {
        // A header-like byte right after the header, or a byte 3 without the ordinary marker,
        // turns header scanning back on; the frame itself goes on being collected.
        if ((s.FramePos == 1 && hi(c) == 0xE) || (s.FramePos == 3 && hi(c) != 0xF))
            s.InFrame = false;
        else if (s.FramePos < s.FrameLength)
            s.FrameSum = std::uint8_t(s.FrameSum + c);
        else if (s.FramePos == s.FrameLength && c == s.FrameSum)
            return false; // the device's trailing sum: the frame stays pending
    }

    if (!s.InFrame) {
        if (const int length = expectedLength(c); length != 0) {
            s.FrameLength = length;
            s.FramePos = 0;
            s.FrameBytes.assign(char(c));
            s.InFrame = true;
            if (length > 2) s.FrameSum = c;
        }
    }

    if (++s.FramePos > 9) {
        s.FramePos = 10;
        s.FrameLength = 0;
        s.FrameBytes.clear();
        s.InFrame = false;
    }

    if ((s.FrameLength == 2 || s.FrameLength == 4 || s.FrameLength == 8) && s.FramePos > 1)
        s.FrameBytes.append(stored(c));
    return true;
}

} // namespace

RxOutcome FrameDecoder::onReceived(ByteSource& port, int count) {
    if (count <= 0) return RxOutcome::Nothing;
    shared_->DeviceHeard = true;

    if (count >= kDiscardCount) {
        // Everything waiting now goes, not only the announced count.
        const int waiting = port.BytesWaiting();
        char c;
        for (int i = 0; i < waiting && port.ReadChar(c); ++i) {
        }
        state_.InFrame = false;
        return RxOutcome::Discarded;
    }

    // Handlers run only after the scan is written back.
    Scan s(state_, shared_->FrameBytes);
    for (int i = 0; i < count; ++i) {
        char c;
        if (!port.ReadChar(c)) break; // fewer bytes than announced: handle what came
        if (!takeByte(s, std::uint8_t(c))) {
            s.storeTo(state_);
            return RxOutcome::TrailingSum;
        }
    }
    s.storeTo(state_);
    return finishNotification();
}

RxOutcome FrameDecoder::finishNotification() {
    auto& s = state_;
    const FrameBuffer& bytes = shared_->FrameBytes;
    if (s.FrameLength == 2 && s.FramePos == 2) {
        ModeReport report;
        const bool isReport =
            bytes.size() >= 2 && std::uint8_t(bytes.at(0)) == FrameHeader::ModeReport;
        if (isReport) {
            report.modeByte = std::uint8_t(bytes.at(1));
            report.known = lookupMode(report.modeByte, report.deviceMode, report.statusText);
            if (report.known) shared_->DeviceMode = report.deviceMode;
        }
        s.InFrame = false;
        if (isReport && modeReport_) modeReport_(report);
        return isReport ? RxOutcome::ModeReported : RxOutcome::Nothing;
    }

    const bool complete = (s.FrameLength == 4 && (s.FramePos == 4 || s.FramePos == 5)) ||
                          (s.FrameLength == 8 && (s.FramePos == 8 || s.FramePos == 9));
    if (!complete) return RxOutcome::Nothing;

    DecodedFrame frame;
    if (!decode(bytes.view(), frame) || frame.length != s.FrameLength) return RxOutcome::Nothing;
    if (handleFrame_) {
        FrameUse use;
        try {
            handleFrame_(frame, use);
        } catch (...) {
            if (use.used) s.InFrame = false; // a silent stop after the frame was taken
            throw;
        }
        if (use.used) s.InFrame = false;
    }
    return RxOutcome::FrameDecoded;
}

bool FrameDecoder::lookupMode(std::uint8_t modeByte, QChar& deviceMode, QString& statusText) {
    switch (modeByte) {
    case '0':
        deviceMode = QLatin1Char('0');
        statusText = QCoreApplication::translate("Device", "   Device in terapy mode");
        return true;
    case '1':
        deviceMode = QLatin1Char('1');
        statusText = QCoreApplication::translate("Device", "   Device in FOLL mode");
        return true;
    case '2':
        deviceMode = QLatin1Char('2');
        statusText = QCoreApplication::translate("Device", "   Device in KORVEX mode");
        return true;
    case '3':
        deviceMode = QLatin1Char('4');
        statusText =
            QCoreApplication::translate("Device", "   Device in KORVEX mode, Utest assessed");
        return true;
    case '6':
        deviceMode = QLatin1Char('4');
        statusText = QCoreApplication::translate("Device", "   Dive in QUENTO mode");
        return true;
    default:
        return false;
    }
}

bool FrameDecoder::decode(QByteArrayView bytes, DecodedFrame& frame) {
    if (bytes.isEmpty()) return false;
    const auto header = std::uint8_t(bytes[0]);
    const int length = expectedLength(header);
    if (length < 4 || bytes.size() < length) return false;

    // Digits are read from the source, not from the copy just written into the frame.
    const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::uint8_t b1 = b[1];
    const std::uint8_t b3 = b[3];
    frame.header = header;
    frame.length = length;
    // Byte by byte, as they were stored: a wider load of bytes written a moment ago stalls.
    frame.bytes = {};
    for (int i = 0; i < length; ++i)
        frame.bytes[std::size_t(i)] = b[i];
    frame.voltage = 0;
    frame.marker = std::uint8_t(hi(b3));

    // Integer and Utest current share the layout: byte 3 holds thousands and hundreds.
    const int whole =
        1000 * digit(hi(b3)) + 100 * digit(lo(b3)) + 10 * digit(hi(b1)) + digit(lo(b1));
    switch (header) {
    case FrameHeader::UtestSelection: {
        const std::uint8_t b5 = b[5];
        const std::uint8_t b7 = b[7];
        frame.kind = FrameKind::UtestSelection;
        frame.value = float(double(whole));
        frame.voltage = float(10.0 * digit(hi(b7)) + digit(lo(b7)) + 0.1 * digit(hi(b5)) +
                              0.01 * digit(lo(b5)));
        break;
    }
    case FrameHeader::PointCurrent:
    case FrameHeader::PointEnd:
        frame.kind =
            header == FrameHeader::PointCurrent ? FrameKind::PointCurrent : FrameKind::PointEnd;
        frame.value = float(10.0 * digit(hi(b1)) + digit(lo(b1)) + 0.1 * digit(lo(b3)) +
                            0.01 * digit(hi(b3)));
        break;
    default:
        frame.kind =
            header == FrameHeader::KorvexStandby ? FrameKind::KorvexStandby : FrameKind::Auxiliary;
        frame.value = float(double(lo(b3) == 0xF ? -whole : whole));
        break;
    }
    return true;
}
