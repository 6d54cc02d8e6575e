#pragma once
// An in-memory input queue: bytes are pushed as they "arrive" and read back in order. Stands in
// for the port where the decoder is driven without one (replay tool, tests, benchmarks).
#include "device/bytesource.h"

#include <QByteArray>

class ByteQueue : public ByteSource {
public:
    void push(const QByteArray& bytes) {
        if (head_ == data_.size()) {
            data_ = bytes; // drained: share the arrival instead of copying it
            head_ = 0;
            return;
        }
        data_.append(bytes);
    }
    int BytesWaiting() override { return int(data_.size() - head_); }
    bool ReadChar(char& c) override {
        if (head_ >= data_.size()) return false;
        c = data_.at(head_++);
        return true;
    }

private:
    QByteArray data_;
    qsizetype head_ = 0;
};
