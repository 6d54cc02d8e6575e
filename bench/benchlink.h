#pragma once
// A device link for the window benchmarks: no port, no device; the benchmark puts the bytes
// on the line itself and the window's receive path runs exactly as on a real line.
#include "device/devicelink.h"

#include <QByteArray>

// A line whose bytes the benchmark puts there itself.
class BenchLink : public DeviceLink {
public:
    using DeviceLink::DeviceLink;
    void Open() override { m_active = true; }
    void Close() override {
        if (!m_active) return;
        m_active = false;
        emit closed();
    }
    bool Active() const override { return m_active; }
    void WriteChar(char) override {}
    int BytesWaiting() override { return m_active ? int(m_input.size()) : 0; }
    bool ReadChar(char& c) override {
        if (m_input.isEmpty()) return false;
        c = m_input.front();
        m_input.remove(0, 1);
        return true;
    }
    QByteArray ReadText() override {
        QByteArray out;
        out.swap(m_input);
        return out;
    }
    void PurgeReadWrite() override { m_input.clear(); }
    void Arrive(const QByteArray& bytes) {
        m_input += bytes;
        emit rxChar(int(m_input.size()));
    }

private:
    QByteArray m_input;
    bool m_active = false;
};
