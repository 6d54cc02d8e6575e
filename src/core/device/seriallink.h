#pragma once
// The serial link to the device (the main window's VaComm1): one port on top of QSerialPort
// with the operations the program uses.
//
// Received-data notifications follow the rules of DeviceLink. QSerialPort itself does not
// announce bytes that arrived while a readyRead slot was running; the look after the handler
// (in DeviceLink) is what keeps such bytes from sitting unannounced until the next byte comes in.
//
// A read or resource error (the other end went away, the cable was pulled) closes the port,
// so closed() fires just as for a deliberate Close.
#include "device/devicelink.h"

#include <QString>

class QSerialPort;

class SerialLink : public DeviceLink {
    Q_OBJECT
public:
    explicit SerialLink(QObject* parent = nullptr);
    ~SerialLink() override;

    // Opens an explicit device instead of the one the port mapping gives for PortNum()
    // (tests, tools); "" = the mapped one again.
    void SetDevicePath(const QString& path) { m_explicitPath = path; }
    QString DevicePath() const;

    // 9600 8N1, no flow control. Throws KorvexError naming the port and the system's reason.
    void Open() override;
    void Close() override;
    bool Active() const override;

    void SetRTS(bool on) override;
    void SetDTR(bool on) override;

    void WriteChar(char c) override;
    int BytesWaiting() override;
    bool ReadChar(char& c) override;
    QByteArray ReadText() override;
    void PurgeReadWrite() override;

    // The system's reason for the last failed open ("" when it gave none).
    QString LastError() const { return m_lastError; }

private:
    void onError(int error);

    QSerialPort* m_port;
    QString m_explicitPath;
    QString m_lastError;
    bool m_closing = false;
};
