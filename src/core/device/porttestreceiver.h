#pragma once
// The port search's receiver: assembles the bytes of the port under test into FrameBytes so
// that the search can look for a mode report there. It follows the main decoder's byte steps
// with rules of its own (two-byte headers "A", "P" and "R"; a zero byte while scanning ends
// the tick; validation goes off when byte 3's high nibble IS 0xF; a trailing byte unequal to
// the sum ends the tick; overflow beyond position 12; bytes stored as they are). It never
// decodes a frame. Its position, length, validation flag and sum carry over from tick to
// tick and from port to port.
//
// A device that streams frames (standby, point currents) goes on sending after its mode
// report, and the next frame replaces the report in FrameBytes long before the search looks:
// the receiver therefore also keeps the last mode report it assembled (ModeReport) until the
// search clears it.
#include "base/runstate.h"
#include "device/bytesource.h"

#include <cstdint>
#include <functional>

class PortTestReceiver {
public:
    // More waiting bytes than this are a backlog: they are read as they are (nothing waits
    // for further bytes), only a mode report among them is noticed, and the port is purged
    // once. FrameBytes keeps what it held.
    static constexpr int kFloodCount = 20;
    static constexpr int kOverflowPos = 12;

    // One tick of the receiving timer over the port's input queue; the bytes go to the shared
    // FrameBytes (RunState), which the main decoder leaves alone while the main port is closed.
    // Reads only bytes that are already waiting, so a tick never waits on the line.
    void tick(ByteSource& port, const std::function<void()>& purge, FrameBuffer& frameBytes);

    int Pos = 0;
    int Length = 0;
    bool InFrame = false;
    std::uint8_t Sum = 0;
    bool Valid = false; // the last frame's trailing byte equalled its sum
    // The mode digit of the last mode report ("R" then "0" to "6") assembled, or 0.
    char ModeReport = 0;

private:
    // Takes one byte into the frame being assembled; false when the rules end the tick here.
    bool take(std::uint8_t c, FrameBuffer& frameBytes);
};
