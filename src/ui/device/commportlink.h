#pragma once
// TCommPort as a DeviceLink: the port search's real port behind the same interface as the
// simulated devices of the tests. One object serves every port number (the search sets the
// number, opens, talks, closes), as the one TCommPort of the program run does.
//
// The search polls the port from its receiving timer, so this link announces nothing
// (no received-data notifications). Open() throws KorvexError when the port cannot be opened;
// the other operations keep TCommPort's errors (ECommError).
#include "device/commport.h"
#include "device/devicelink.h"

class CommPortLink : public DeviceLink {
    Q_OBJECT
public:
    explicit CommPortLink(QObject* parent = nullptr) : DeviceLink(parent) {}

    void Open() override;
    void Close() override;
    bool Active() const override { return m_port.IsOpen(); }
    void WriteChar(char c) override;
    int BytesWaiting() override;
    bool ReadChar(char& c) override { return m_port.ReadByte(c); }
    QByteArray ReadText() override;
    void PurgeReadWrite() override { m_port.Purge(); }

    TCommPort& Port() { return m_port; }

private:
    TCommPort m_port;
};
