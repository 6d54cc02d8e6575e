#include "device/seriallink.h"
#include "device/portmap.h"
#include "base/korvexerror.h"

#include <QMetaObject>
#include <QSerialPort>

SerialLink::SerialLink(QObject* parent) : DeviceLink(parent), m_port(new QSerialPort(this)) {
    connect(m_port, &QSerialPort::readyRead, this, &SerialLink::bytesArrived);
    connect(m_port, &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError e) { onError(int(e)); });
}

SerialLink::~SerialLink() {
    // No notifications from a half-destroyed owner.
    blockSignals(true);
    if (m_port->isOpen()) m_port->close();
}

QString SerialLink::DevicePath() const {
    return m_explicitPath.isEmpty() ? portmap::devicePath(PortNum()) : m_explicitPath;
}

void SerialLink::Open() {
    if (m_port->isOpen()) return;
    m_lastError.clear();
    const QString path = DevicePath();
    m_port->setPortName(path);
    m_port->setBaudRate(QSerialPort::Baud9600);
    m_port->setDataBits(QSerialPort::Data8);
    m_port->setParity(QSerialPort::NoParity);
    m_port->setStopBits(QSerialPort::OneStop);
    m_port->setFlowControl(QSerialPort::NoFlowControl);
    if (!m_port->open(QIODevice::ReadWrite)) {
        m_lastError = m_port->errorString();
        m_port->clearError();
        throw KorvexError(tr("Cannot open COM%1 (%2): %3").arg(PortNum()).arg(path, m_lastError));
    }
    m_port->clearError();
    m_closing = false;
}

void SerialLink::Close() {
    if (!m_port->isOpen()) return;
    m_port->close();
    portClosed();
}

bool SerialLink::Active() const {
    return m_port->isOpen();
}

// Pseudo-terminals and some adapters have no modem lines: the call then fails with an
// unsupported-operation error, which onError ignores.
void SerialLink::SetRTS(bool on) {
    if (m_port->isOpen()) m_port->setRequestToSend(on);
}

void SerialLink::SetDTR(bool on) {
    if (m_port->isOpen()) m_port->setDataTerminalReady(on);
}

void SerialLink::WriteChar(char c) {
    if (!m_port->isOpen()) return;
    m_port->write(&c, 1);
    // Commands are single characters the device waits for: send now, not at the next turn
    // of the event loop.
    m_port->flush();
}

int SerialLink::BytesWaiting() {
    return m_port->isOpen() ? int(m_port->bytesAvailable()) : 0;
}

bool SerialLink::ReadChar(char& c) {
    return m_port->isOpen() && m_port->getChar(&c);
}

QByteArray SerialLink::ReadText() {
    return m_port->isOpen() ? m_port->readAll() : QByteArray();
}

void SerialLink::PurgeReadWrite() {
    if (!m_port->isOpen()) return;
    m_port->clear(QSerialPort::AllDirections);
    // QSerialPort::clear empties the driver's queues; what Qt already buffered goes too.
    m_port->readAll();
}

void SerialLink::onError(int error) {
    switch (QSerialPort::SerialPortError(error)) {
    case QSerialPort::NoError:
    case QSerialPort::UnsupportedOperationError: // modem lines on a pseudo-terminal
    case QSerialPort::TimeoutError:
        return;
    case QSerialPort::ReadError:
    case QSerialPort::ResourceError:
    case QSerialPort::WriteError:
        // QSerialPort keeps reporting these in a loop while it stays open: the other end is
        // gone, which the program treats as the port closing.
        if (m_port->isOpen() && !m_closing) {
            m_closing = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_closing = false;
                    Close();
                },
                Qt::QueuedConnection);
        }
        return;
    default:
        return;
    }
}
