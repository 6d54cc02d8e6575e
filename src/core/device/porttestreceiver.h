#pragma once
// The port search's receiver: assembles the bytes of the port under test into FrameBytes so
// that the search can look for a mode report there. It follows the main decoder's byte steps
// with rules of its own (two-byte headers "A", "P" and "R"; a zero byte while scanning ends
// the tick; validation goes off when byte 3's high nibble IS 0xF; a trailing byte unequal to
// the sum ends the tick; overflow beyond position 12; bytes stored as they are). It never
// decodes a frame. Its position, length, validation flag and sum carry over from tick to
// tick and from port to port.
#include "base/runstate.h"
#include "device/bytesource.h"

#include <cstdint>
#include <functional>

class PortTestReceiver {
public:
    // More waiting bytes than this are read one at a time, purging after each, and dropped.
    static constexpr int kFloodCount = 20;
    static constexpr int kOverflowPos = 12;

    // One tick of the receiving timer over the port's input queue; the bytes go to the shared
    // FrameBytes (RunState), which the main decoder leaves alone while the main port is closed.
    void tick(ByteSource& port, const std::function<void()>& purge, FrameBuffer& frameBytes);

    int Pos = 0;
    int Length = 0;
    bool InFrame = false;
    std::uint8_t Sum = 0;
    bool Valid = false; // the last frame's trailing byte equalled its sum
};
