#pragma once
// The serial link to the device (the main window's VaComm1): one port on top of QSerialPort
// with the operations the program uses.
//
// Received-data notifications (rxChar) run on the UI thread one at a time and never
// re-enter: while a handler runs, including inside Delay and other message-pumping waits,
// new bytes stay queued. When it returns the link looks again and announces, in one
// notification, whatever is then waiting. QSerialPort itself does not announce bytes that
// arrived while a readyRead slot was running, so the look after the handler is what keeps
// such bytes from sitting unannounced until the next byte comes in.
//
// A read or resource error (the other end went away, the cable was pulled) closes the port,
// so closed() fires just as for a deliberate Close.
#include "bytesource.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QSerialPort;

class SerialLink : public QObject, public ByteSource {
    Q_OBJECT
public:
    explicit SerialLink(QObject* parent = nullptr);
    ~SerialLink() override;

    // Port number 1..8 (COM1..COM8); 0 = none. The device comes from the port mapping.
    int PortNum() const { return m_portNum; }
    void SetPortNum(int n) { m_portNum = n; }
    // Opens an explicit device instead of the mapped one (tests, tools); "" = mapped again.
    void SetDevicePath(const QString& path) { m_explicitPath = path; }
    QString DevicePath() const;

    // 9600 8N1, no flow control. Throws KorvexError naming the port and the system's reason.
    void Open();
    // Closes an open port and fires closed(); nothing happens when already closed.
    void Close();
    bool Active() const;

    void SetRTS(bool on);
    void SetDTR(bool on);

    // Writes one character; nothing at all while the port is closed.
    void WriteChar(char c);
    // ByteSource: bytes waiting in the input queue, one byte from it.
    int BytesWaiting() override;
    bool ReadChar(char& c) override;
    // Everything waiting.
    QByteArray ReadText();
    // Drops what is queued in both directions.
    void PurgeReadWrite();

    // The system's reason for the last failed open ("" when it gave none).
    QString LastError() const { return m_lastError; }

    // Number of notifications delivered so far (tests, benchmarks).
    quint64 NotificationCount() const { return m_notifications; }

signals:
    void rxChar(int count);
    void closed();

private:
    void onReadyRead();
    void deliver();
    void scheduleDelivery();
    void onError(int error);

    QSerialPort* m_port;
    int m_portNum = 0;
    QString m_explicitPath;
    QString m_lastError;
    bool m_inHandler = false;
    bool m_scheduled = false;
    bool m_closing = false;
    quint64 m_notifications = 0;
};
