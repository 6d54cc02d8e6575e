#pragma once
// The device in the program's own process: a DeviceLink whose other end is DeviceModel, the
// same model devsim puts on a pseudo-terminal. The model's frames land in the link's input
// queue at the times the time service gives (real or virtual), what the program writes goes to
// the model, and a test scripts the device with devsim's command language ("touch 7.5 80 0.2",
// "wait 500", "unplug", ...). "unplug" and "quit" pull the cable: the link closes with the
// closed notification and cannot be opened again.
//
// While the port is closed the device goes on with what it was doing, but nothing it sends
// reaches the program (a closed port receives nothing).
#include "device/devicelink.h"
#include "device/devicemodel.h"

#include <QByteArray>
#include <QString>

class ClockTimer;

class SimulatedDeviceLink : public DeviceLink {
    Q_OBJECT
public:
    explicit SimulatedDeviceLink(const DeviceModel::Options& options = {},
                                 QObject* parent = nullptr);

    // The port number the device is plugged into; 0 = it answers on any number. Opening
    // another number fails as a missing port does.
    void SetDevicePort(int n) { m_devicePort = n; }
    int DevicePort() const { return m_devicePort; }

    void Open() override;
    void Close() override;
    bool Active() const override { return m_active; }
    void WriteChar(char c) override;
    int BytesWaiting() override { return m_active ? int(m_input.size()) : 0; }
    bool ReadChar(char& c) override;
    QByteArray ReadText() override;
    void PurgeReadWrite() override { m_input.clear(); }

    // Script commands for the device, one per line; they run from the event loop on the link's
    // clock, in order, "wait" holding back the ones after it.
    void Command(const QString& lines);
    // Everything the program wrote while the port was open, in order.
    QByteArray Written() const { return m_written; }
    void ClearWritten() { m_written.clear(); }
    // The cable was pulled ("unplug" or "quit").
    bool Unplugged() const { return m_model.ended(); }
    const DeviceModel& Model() const { return m_model; }

private:
    // Runs the model up to now: due commands, due frames into the input queue; then sets the
    // wake-up for the model's next moment.
    void runDevice();

    DeviceModel m_model;
    ClockTimer* m_wake;
    QByteArray m_input;
    QByteArray m_written;
    int m_devicePort = 0;
    bool m_active = false;
};
