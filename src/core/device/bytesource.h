#pragma once
// The input queue of a serial port as the frame decoder reads it: how many bytes are waiting,
// and one byte at a time. The serial link implements it over its port; tests and the replay
// tool implement it over an in-memory queue.

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Number of bytes waiting in the input queue.
    virtual int BytesWaiting() = 0;
    // Takes the next waiting byte into c; false when none is waiting (c is then unchanged).
    virtual bool ReadChar(char& c) = 0;
};
