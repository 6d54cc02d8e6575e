#pragma once
// The run-time state shared by the device link, the measurement engine, the diagnosis
// lifecycle, the port search and the windows. One object per program run, owned by the main
// window and handed by reference to everything else that reads or writes it (the frame
// decoder, the port search, the measurement engine, the diagnosis session, tests). There are no copies:
// whoever changes a field changes it for all. UI thread only, no locking.
#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <algorithm>
#include <array>

// The bytes of the frame being or last received. No frame runs past 9 bytes before the decoder
// starts afresh (the port search's receiver: 12), so they live inline: the decoder appends to
// it for every byte it receives. Reads like a QByteArray where the program looks at it ("R2"
// in FrameBytes).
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

struct RunState {
    // A diagnosis is in progress (set and cleared by the diagnosis lifecycle).
    bool DiagnosisActive = false;
    // Set by every received-data notification; New diagnosis clears it to see the device answer.
    bool DeviceHeard = false;
    // Mode of the device's last known mode report; New diagnosis sets '2'.
    QChar DeviceMode = QLatin1Char('0');
    // Mode last acknowledged by the mode watch; New diagnosis sets '2'.
    QChar ShownMode = QLatin1Char('0');
    // Utest determined, points being measured.
    bool PointPhase = false;
    // The next KORVEX standby frame sends the start commands again.
    bool ResumePending = false;
    // Whole part of the Utest determined in the current diagnosis; 0 = none.
    int UtestWhole = 0;
    // Stable samples that take a point ("Porog").
    int StableThreshold = 80;
    // Pause after a point, ms ("Pause").
    int PauseMs = 2500;
    // Bytes of the frame being or last received: written by the frame decoder and, while the
    // main port is closed for it, by the port search's receiver; New diagnosis and the search
    // look for the mode report there.
    FrameBuffer FrameBytes;
    // The link marker (the main window shows it in its hidden Label3): "1" = no frame decoded
    // since the link was (re)started, otherwise the low nibble of the last decoded frame's
    // header in decimal.
    QString LinkMarker = QStringLiteral("1");

    bool NoFrameSinceStart() const { return LinkMarker == QLatin1String("1"); }
};
