// Fuzzes the frame decoder with arbitrary arrivals of device bytes, the measurement engine's
// switch after consumed frames, announced counts that disagree with the queue, and outside
// writes to the shared state (the port search empties FrameBytes, New diagnosis sets
// DeviceMode). Checks the decoder's invariants after every notification.
//
// Input: a sequence of arrivals, each one control byte followed by its bytes.
//   bits 0-3  number of bytes that arrive (0..15)
//   bit  4    the frame handler takes the decoded frame (validation goes off)
//   bit  5    announce one byte more than is waiting
//   bit  6    empty FrameBytes before the notification
//   bit  7    set a stray DeviceMode before the notification
#include "device/bytequeue.h"
#include "device/framedecoder.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

bool isHeaderLength(int length) {
    return length == 0 || length == 2 || length == 4 || length == 8;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FrameDecoder decoder;
    ByteQueue port;
    int frames = 0;
    int reports = 0;
    bool externalBytes = false;
    bool consume = false; // the handler takes the frames of this notification

    decoder.setFrameHandler([&](const DecodedFrame& f, FrameUse& use) {
        ++frames;
        use.used = consume;
        check(f.length == 4 || f.length == 8);
        check(f.marker <= 0xF);
        if (f.kind == FrameKind::UtestSelection) {
            check(f.length == 8 && f.header == FrameHeader::UtestSelection);
            check(f.value >= 0 && f.value <= 9999);
            check(f.voltage >= 0 && f.voltage <= 99.995f);
        } else if (f.isDiagnosisCurrent()) {
            check(f.value >= 0 && f.value <= 99.995f);
        } else {
            check(f.header >= 0xE4 && f.header <= 0xE8);
            check(f.value >= -9999 && f.value <= 9999);
        }
    });
    decoder.setModeReportHandler([&](const ModeReport& r) {
        ++reports;
        QChar mode;
        QString text;
        check(r.known == FrameDecoder::lookupMode(r.modeByte, mode, text));
        check(!r.known || (r.deviceMode == mode && r.statusText == text));
    });

    std::size_t i = 0;
    while (i < size) {
        const std::uint8_t control = data[i++];
        const std::size_t n = std::min<std::size_t>(control & 0x0F, size - i);
        port.push(QByteArray(reinterpret_cast<const char*>(data + i), qsizetype(n)));
        i += n;

        auto& s = decoder.state();
        RunState& shared = decoder.shared();
        if (control & 0x40) {
            shared.FrameBytes.clear();
            externalBytes = true;
        }
        if (control & 0x80) shared.DeviceMode = QLatin1Char('x');
        consume = (control & 0x10) != 0;

        const int waiting = port.BytesWaiting();
        const int count = waiting + ((control & 0x20) ? 1 : 0);
        const int before = frames + reports;
        const RxOutcome outcome = decoder.onReceived(port, count);

        // At most one frame or report per notification, and only when it says so.
        const int handed = frames + reports - before;
        check(handed ==
              ((outcome == RxOutcome::FrameDecoded || outcome == RxOutcome::ModeReported) ? 1 : 0));
        check(count <= 0 || shared.DeviceHeard);
        // Bytes stay queued only after a trailing-sum stop.
        check(port.BytesWaiting() == 0 || outcome == RxOutcome::TrailingSum);
        check(s.FramePos >= 0 && s.FramePos <= 10);
        check(isHeaderLength(s.FrameLength));
        check(shared.FrameBytes.size() <= 10);
        if (!externalBytes && s.FrameLength != 0) check(shared.FrameBytes.size() == s.FramePos);
        if (s.FrameLength == 0) check(shared.FrameBytes.isEmpty());
        // A frame the handler took leaves validation off.
        if (consume && outcome == RxOutcome::FrameDecoded) check(!s.InFrame);
        if (s.FrameLength == 0) externalBytes = false;
    }
    return 0;
}
