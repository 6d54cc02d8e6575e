#pragma once
// The line to the device: the link (the serial port, or a test's simulated device), the frame
// decoder reading it, and the link marker. Received bytes go to the diagnosis session's byte
// tap and then to the decoder; decoded frames go to the frame handler (the measurement engine).
#include "device/linksource.h"

#include <QObject>
#include <QString>
#include <functional>

class DeviceLink;
class DiagnosisSession;
class Frame;
class FrameDecoder;
class QLabel;
class QWidget;
struct DecodedFrame;
struct FrameUse;
struct RunState;

class DeviceLine : public QObject {
    Q_OBJECT
public:
    // `links` makes the link (empty: the serial link); it is made on first use. `window`
    // carries the hidden marker label Label3.
    DeviceLine(RunState& state, Frame& frame, LinkFactory links, QWidget* window);

    RunState& State() const { return m_state; }
    // The status text while no frame has come from the device (the pages show it too).
    static QString NoConnectionText();
    DeviceLink* Link();
    FrameDecoder* Decoder();

    void Open();  // closes, opens (the system's reason escapes), RTS on, DTR off, purged
    void Close(); // the program closes the port (a closing window, a port search)
    void Send(char c);
    // The marker of State.LinkMarker and of the hidden label Label3, which change together.
    void SetLinkMarker(const QString& marker);

    void SetSession(DiagnosisSession* session) { m_session = session; }
    void SetFrameHandler(std::function<void(const DecodedFrame&, FrameUse&)> handler);
    // The window is closing: a closed port is no device lost.
    void SetClosing() { m_closing = true; }

signals:
    // The port closed, deliberately or because it was lost; the marker and the status bar
    // have been put back already.
    void Closed();

private:
    void received(int count);
    void closed();
    RunState& m_state;
    Frame& m_frame;
    LinkFactory m_links;
    QWidget* m_window;
    QLabel* m_marker = nullptr;
    DeviceLink* m_link = nullptr;
    FrameDecoder* m_decoder = nullptr;
    DiagnosisSession* m_session = nullptr;
    std::function<void(const DecodedFrame&, FrameUse&)> m_onFrame;
    bool m_closing = false;
};
