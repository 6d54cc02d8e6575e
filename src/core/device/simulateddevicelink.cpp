/*
 * Connects the device model to the link interface through one input queue and one single-shot
 * timer. Written characters and script commands go into the model and start the timer; runDevice
 * then runs what is due, queues the resulting frames, announces them and sets the timer for the
 * model's next moment. The read methods take bytes from the front of that queue, and opening and
 * closing empty it.
 */
#include "device/simulateddevicelink.h"
#include "base/korvexerror.h"
#include "base/timeservice.h"

#include <QStringList>
#include <algorithm>
#include <utility>

SimulatedDeviceLink::SimulatedDeviceLink(const DeviceModel::Options& options, QObject* parent)
    : DeviceLink(parent), m_model(options, time().nowMs()), m_wake(time().createTimer(this)) {
    m_wake->setObjectName(QStringLiteral("DeviceWake"));
    m_wake->setSingleShot(true);
    connect(m_wake, &ClockTimer::timeout, this, &SimulatedDeviceLink::runDevice);
}

void SimulatedDeviceLink::Open() {
    if (m_active) return;
    // With device port 3, only number 3 opens; with 0, any number does.
    const bool plugged = m_devicePort == 0 || m_devicePort == PortNum();
    if (m_model.ended() || !plugged)
        throw KorvexError(
            tr("Cannot open COM%1 (simulated device): %2")
                .arg(PortNum())
                .arg(m_model.ended() ? tr("the device is unplugged") : tr("no such port")));
    m_active = true;
    m_input.clear();
}

void SimulatedDeviceLink::Close() {
    if (!m_active) return;
    m_active = false;
    m_input.clear();
    portClosed();
}

void SimulatedDeviceLink::WriteChar(char c) {
    if (!m_active) return;
    m_written += c;
    const auto byte = std::uint8_t(c);
    m_model.receive(&byte, 1, time().nowMs());
    // The answer comes from the event loop, as from a device at the end of a line.
    m_wake->start(0);
}

bool SimulatedDeviceLink::ReadChar(char& c) {
    if (!m_active || m_input.isEmpty()) return false;
    c = m_input.front();
    m_input.remove(0, 1);
    return true;
}

QByteArray SimulatedDeviceLink::ReadText() {
    if (!m_active) return {};
    return std::exchange(m_input, QByteArray());
}

void SimulatedDeviceLink::Command(const QString& lines) {
    for (const QString& line : lines.split(QLatin1Char('\n')))
        m_model.addCommand(line.toStdString());
    m_wake->start(0);
}

void SimulatedDeviceLink::runDevice() {
    const qint64 now = time().nowMs();
    m_model.runCommands(now);
    // Returning here leaves the timer unset: an ended device has no next moment.
    if (m_model.ended()) {
        Close();
        return;
    }
    bool arrived = false;
    // Frames due at the same moment (a gap of 0) each go out as a write of their own; the
    // bound only keeps a mistaken script from looping for ever.
    for (int frames = 0; frames < 10000; ++frames) {
        const DeviceModel::Bytes frame = m_model.nextFrame(now);
        if (frame.empty()) break;
        // Frames due while the port is closed are still taken from the model and dropped, so they
        // don't turn up late after the next Open.
        if (!m_active) continue;
        m_input.append(reinterpret_cast<const char*>(frame.data()), qsizetype(frame.size()));
        arrived = true;
    }
    // One announcement covers the whole batch, after the last frame is queued.
    if (arrived) bytesArrived();
    const qint64 wake = m_model.nextWakeMs();
    // With now at 1000 and the next moment at 1250 the timer gets 250 ms; an overdue moment gives
    // 0. A negative moment sets no timer.
    if (wake >= 0) m_wake->start(int(std::max<qint64>(0, wake - now)));
}
