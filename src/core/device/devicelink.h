#pragma once
// The link to the device as the program uses it: a port that is opened and closed, takes
// single command characters and hands over what the device sent. Two peers: SerialLink (the
// real port) and SimulatedDeviceLink (the device model in the same process, for tests).
//
// Received-data notifications (rxChar) are delivered here, the same for every peer: from the
// event loop, one at a time and never re-entered. While a handler runs, including inside Delay
// and other message-pumping waits, new bytes stay queued; when it returns the link looks again
// and announces, in one notification, whatever is then waiting (bytes the handler left unread
// included). A link with no receiver connected to rxChar announces nothing (it is polled).
// Deliveries are scheduled on the time service the link was made under, so on a
// virtual clock they come when the clock moves.
#include "device/bytesource.h"

#include <QByteArray>
#include <QObject>

class TimeService;

class DeviceLink : public QObject, public ByteSource {
    Q_OBJECT
public:
    explicit DeviceLink(QObject* parent = nullptr);

    // Port number 1..8 (COM1..COM8); 0 = none. Each peer says what it opens for a number.
    int PortNum() const { return m_portNum; }
    void SetPortNum(int n) { m_portNum = n; }

    // Throws KorvexError naming the port and the reason when the port cannot be opened.
    virtual void Open() = 0;
    // Closes an open port and fires closed(); nothing happens when already closed.
    virtual void Close() = 0;
    virtual bool Active() const = 0;

    // Modem lines; a peer without them ignores the calls.
    virtual void SetRTS(bool) {}
    virtual void SetDTR(bool) {}

    // Writes one character; nothing at all while the port is closed.
    virtual void WriteChar(char c) = 0;
    // Everything waiting (ByteSource gives the count and single bytes).
    virtual QByteArray ReadText() = 0;
    // Drops what is queued in both directions.
    virtual void PurgeReadWrite() = 0;

    // Number of notifications delivered so far (tests, benchmarks).
    quint64 NotificationCount() const { return m_notifications; }

signals:
    void rxChar(int count);
    void closed();

protected:
    // The peer got bytes from the device.
    void bytesArrived();
    // The peer has closed its port: no delivery is pending any more; fires closed().
    void portClosed();
    TimeService& time() const { return m_time; }

private:
    void scheduleDelivery();
    void deliver(quint64 generation);

    TimeService& m_time;
    int m_portNum = 0;
    bool m_inHandler = false;
    bool m_scheduled = false;
    quint64 m_generation = 0; // a close makes deliveries scheduled before it void
    quint64 m_notifications = 0;
};
