#include "device/deviceline.h"
#include "base/delay.h"
#include "base/runstate.h"
#include "device/devicelink.h"
#include "device/framedecoder.h"
#include "device/seriallink.h"
#include "diagnosis/diagnosissession.h"
#include "shell/frame.h"

#include <QCoreApplication>
#include <QLabel>
#include <QWidget>

namespace {
// Keeps the decoder alive exactly as long as the line.
class DecoderHolder : public QObject {
public:
    DecoderHolder(RunState& state, QObject* parent) : QObject(parent), decoder(state) {}
    FrameDecoder decoder;
};

} // namespace

QString DeviceLine::NoConnectionText() {
    return QCoreApplication::translate("Device", "   No connection with the device");
}

DeviceLine::DeviceLine(RunState& state, Frame& frame, LinkFactory links, QWidget* window)
    : QObject(window), m_state(state), m_frame(frame), m_links(std::move(links)), m_window(window) {
    setObjectName(QStringLiteral("DeviceLine"));
    m_marker = new QLabel(m_state.LinkMarker, window);
    m_marker->setObjectName(QStringLiteral("Label3"));
    m_marker->hide();
}

DeviceLink* DeviceLine::Link() {
    if (m_link) return m_link;
    // Made by the window's factory with the window as its parent, as tests look for it there.
    m_link = m_links ? m_links(m_window) : new SerialLink(m_window);
    m_link->setObjectName(QStringLiteral("VaComm1"));
    connect(m_link, &DeviceLink::rxChar, this, [this](int count) { received(count); });
    connect(m_link, &DeviceLink::closed, this, [this] { closed(); });
    // The decoder works on the shared run-time state itself.
    auto* holder = new DecoderHolder(m_state, this);
    m_decoder = &holder->decoder;
    m_decoder->setModeReportHandler([this](const ModeReport& report) {
        if (report.known) m_frame.SetStatus(0, report.statusText);
    });
    m_decoder->setFrameHandler([this](const DecodedFrame& frame, FrameUse& use) {
        if (m_onFrame) m_onFrame(frame, use);
    });
    return m_link;
}

FrameDecoder* DeviceLine::Decoder() {
    Link();
    return m_decoder;
}

void DeviceLine::SetFrameHandler(std::function<void(const DecodedFrame&, FrameUse&)> handler) {
    m_onFrame = std::move(handler);
}

void DeviceLine::Open() {
    DeviceLink* link = Link();
    link->Close();
    link->Open(); // throws with the system's reason; the calling handler ends there
    link->SetRTS(true);
    link->SetDTR(false);
    Delay(5);
    link->PurgeReadWrite();
    Delay(5);
}

void DeviceLine::Close() {
    if (m_link) m_link->Close();
}

void DeviceLine::Send(char c) {
    if (m_link) m_link->WriteChar(c);
}

void DeviceLine::SetLinkMarker(const QString& marker) {
    m_state.LinkMarker = marker;
    m_marker->setText(marker);
}

void DeviceLine::closed() {
    SetLinkMarker(QStringLiteral("1"));
    // Whatever mode the device reported last no longer holds.
    m_frame.SetStatus(0, NoConnectionText());
    emit Closed();
    // A diagnosis waits for the device to come back (not when the window closes the port).
    if (m_session && !m_closing) m_session->LinkClosed();
}

void DeviceLine::received(int count) {
    if (!m_decoder) return;
    SessionByteTap tap(*m_link, m_session);
    m_decoder->onReceived(tap, count);
}
