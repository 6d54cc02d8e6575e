/*
 * Adapts TCommPort to DeviceLink, turning a failed open into an exception and reporting each real
 * close through portClosed().
 */
#include "device/commportlink.h"

void CommPortLink::Open() {
    if (m_port.IsOpen()) return;
    if (!m_port.Open(PortNum())) throw KorvexError(tr("Cannot open COM%1").arg(PortNum()));
}

void CommPortLink::Close() {
    if (!m_port.IsOpen()) return;
    try {
        m_port.Close();
    } catch (...) {
        portClosed(); // the handle is gone even when the system reported an error
        throw;
    }
    portClosed();
}

void CommPortLink::WriteChar(char c) {
    if (m_port.IsOpen()) m_port.WriteByte(c);
}

int CommPortLink::BytesWaiting() {
    return m_port.IsOpen() ? m_port.BytesWaiting() : 0;
}

QByteArray CommPortLink::ReadText() {
    QByteArray text;
    char c;
    // The count is taken once, so bytes arriving meanwhile wait for the next call; a read that
    // times out ends the loop early.
    for (int n = BytesWaiting(); n > 0 && m_port.ReadByte(c); --n)
        text += c;
    return text;
}
