#include "device/porttestreceiver.h"

bool PortTestReceiver::take(std::uint8_t c, FrameBuffer& frameBytes) {
    if (InFrame && Length > 2 && Pos == 1 && (c >> 4) == 0xE) InFrame = false;
    if (InFrame && Length > 2 && Pos == 3 && (c >> 4) == 0xF) InFrame = false;
    if (InFrame && (Length == 4 || Length == 8)) {
        if (Pos < Length) {
            Sum = std::uint8_t(Sum + c);
        } else if (Pos == Length) {
            if (c != Sum) return false; // dropped; the rest waits for the next tick
            Valid = true;
        }
    }
    if (!InFrame) {
        if (c == 0x00) return false; // dropped; the rest waits for the next tick
        int length = 0;
        if (c == 'A' || c == 'P' || c == 'R')
            length = 2;
        else if ((c >= 0xE4 && c <= 0xE8) || c == 0xEB || c == 0xEC)
            length = 4;
        else if (c == 0xEA)
            length = 8;
        if (length) {
            Length = length;
            Pos = 0;
            frameBytes.assign(char(c));
            InFrame = true;
            Valid = false;
            if (length > 2) Sum = c;
        }
    }
    ++Pos;
    if (Pos > kOverflowPos) {
        Pos = kOverflowPos + 1;
        Length = 0;
        frameBytes.clear();
        InFrame = false;
    }
    if ((Length == 2 || Length == 4 || Length == 8) && Pos > 1) frameBytes.append(char(c));
    if (Length == 2 && Pos == 2 && frameBytes.size() == 2 && frameBytes.at(0) == 'R' && c >= '0' &&
        c <= '6')
        ModeReport = char(c);
    return true;
}

void PortTestReceiver::tick(ByteSource& port, const std::function<void()>& purge,
                            FrameBuffer& frameBytes) {
    const int count = port.BytesWaiting();
    if (count <= 0) return;
    if (count > kFloodCount) {
        // A backlog (a streaming device, or a tick that came late): read what is there, in
        // frames so that a report is told from the digits of a reading, then drop the rest.
        // Purging between the bytes would leave every later read waiting out the port's
        // read time-out for bytes that are gone.
        // Each frame ends where it is complete, as if it had come in a notification of its
        // own, and a byte the frame refuses is looked at again as a header: the report comes
        // right after a frame.
        FrameBuffer scratch;
        for (int i = 0; i < count; ++i) {
            char ch;
            if (!port.ReadChar(ch)) break;
            const auto c = std::uint8_t(ch);
            if (!take(c, scratch)) {
                InFrame = false;
                take(c, scratch);
            }
            if ((Length == 2 && Pos == 2) || (Length == 4 && Pos == 5) || (Length == 8 && Pos == 9))
                InFrame = false;
        }
        if (purge) purge();
        InFrame = false;
        return;
    }
    for (int i = 0; i < count; ++i) {
        char c;
        if (!port.ReadChar(c)) break;
        if (!take(std::uint8_t(c), frameBytes)) return;
    }
    if (Length == 2 && Pos == 2) {
        InFrame = false;
    } else if ((Length == 4 && (Pos == 4 || Pos == 5)) || (Length == 8 && (Pos == 8 || Pos == 9))) {
        InFrame = false;
    } else if ((Length == 4 && Pos < 4) || (Length == 8 && Pos < 8)) {
        frameBytes.clear();
    }
}
