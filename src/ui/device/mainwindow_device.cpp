// The main window's serial-link steps: availability scan, opening the configured port, the
// port menu, the closed event and the received-data handler that runs the frame decoder.
#include "base/settingsstore.h"
#include "base/timeservice.h"
#include "device/framedecoder.h"
#include "device/portmap.h"
#include "device/seriallink.h"
#include "diagnosis/diagnosissession.h"
#include "measure/measurementengine.h"
#include "shell/mainwindow.h"
#include "shell/prompts.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QSerialPort>

namespace {
// Keeps the decoder alive exactly as long as the window.
class DecoderHolder : public QObject {
public:
    DecoderHolder(RunState& state, QObject* parent) : QObject(parent), decoder(state) {}
    FrameDecoder decoder;
};

QString portItemName(int n) {
    return QStringLiteral("Com") + QString::number(n) + QLatin1Char('1');
}

const QString kNoConnection = QStringLiteral("   No connection with the device");

// Tries port number n as the availability scan does: opened exclusively, as the program itself
// will (a port another program holds is busy), purged and closed again. On failure `problem`
// gets the system's reason, or stays empty when the device is simply not there.
bool probePort(int n, QString& problem) {
    problem.clear();
    QSerialPort probe(portmap::devicePath(n));
    if (probe.open(QIODevice::ReadWrite)) {
        probe.clear(QSerialPort::AllDirections);
        probe.close();
        return true;
    }
    if (probe.error() != QSerialPort::DeviceNotFoundError) {
        problem = probe.errorString();
        // Qt reports a busy port as a permission error too; only a refused access is a
        // matter of the group.
        if (probe.error() == QSerialPort::PermissionError &&
            problem.contains(QLatin1String("ermission denied")))
            problem += QStringLiteral(
                ".\nOn Linux the serial ports belong to the group \"dialout\": add your user "
                "to it (sudo usermod -aG dialout $USER) and log in again");
    }
    return false;
}
} // namespace

void TForm1::ensureDeviceLink() {
    if (VaComm1) return;
    VaComm1 = m_links ? m_links(this) : new SerialLink(this);
    VaComm1->setObjectName(QStringLiteral("VaComm1"));
    connect(VaComm1, &DeviceLink::rxChar, this, [this](int count) { VaComm1RxChar(count); });
    connect(VaComm1, &DeviceLink::closed, this, [this] { VaComm1Close(); });
    // The decoder works on the window's run-time state itself.
    auto* holder = new DecoderHolder(State, this);
    Decoder = &holder->decoder;
    Decoder->setModeReportHandler([this](const ModeReport& report) {
        if (report.known) StatusBar1->setPanelText(0, report.statusText);
    });
    Decoder->setFrameHandler(
        [this](const DecodedFrame& frame, FrameUse& use) { HandleFrame(frame, use); });

    // "Com1".."Com4" are radio items (one mark among them); "Com5".."Com8" plain check items
    // whose mark the program sets but never clears. The optional-exclusive group lets the port
    // search clear every mark.
    auto* radio = new QActionGroup(this);
    radio->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (int n = 1; n <= 8; ++n) {
        auto* item = new QAction(QStringLiteral("Com%1").arg(n), this);
        item->setObjectName(portItemName(n));
        item->setCheckable(true);
        if (n <= 4) radio->addAction(item);
        connect(item, &QAction::triggered, this,
                [this, n] { RunCommand([this, n] { ComClick(n); }); });
        m_portItems[n - 1] = item;
    }
}

QAction* TForm1::PortMenuItem(int n) const {
    return n >= 1 && n <= 8 ? m_portItems[n - 1] : nullptr;
}

void TForm1::BuildPortMenu(QMenu* n10) {
    ensureDeviceLink();
    for (QAction* item : m_portItems)
        n10->addAction(item);
    connect(n10, &QMenu::aboutToShow, this, [this] { RunCommand([this] { RescanPorts(); }); });
}

void TForm1::Start_Prog() {
    ensureDeviceLink();
    for (int n = 1; n <= 8; ++n)
        PortAvailable[n - 1] = probePort(n, PortProblem[n - 1]);
    VaComm1->SetPortNum(0);
    for (const char* gauge : {"CGauge1", "CGauge2"})
        if (QObject* g = findChild<QObject*>(QLatin1String(gauge))) g->setProperty("value", 0);
    // Ports the scan did not find cannot be chosen.
    for (int n = 1; n <= 8; ++n)
        m_portItems[n - 1]->setEnabled(PortAvailable[n - 1]);
}

void TForm1::RescanPorts() {
    ensureDeviceLink();
    for (int n = 1; n <= 8; ++n) {
        // The port the program holds cannot be opened a second time, and needs no trying.
        if (VaComm1->Active() && VaComm1->PortNum() == n)
            PortAvailable[n - 1] = true;
        else
            PortAvailable[n - 1] = probePort(n, PortProblem[n - 1]);
        m_portItems[n - 1]->setEnabled(PortAvailable[n - 1]);
    }
}

void TForm1::OpenConfiguredPort() {
    ensureDeviceLink();
    // The configured number becomes the port number; its item carries the mark.
    VaComm1->SetPortNum(ComPortNumber);
    if (QAction* item = PortMenuItem(ComPortNumber)) item->setChecked(true);
    // A port the scan did not find is said, with the system's reason where it gave one.
    const bool available =
        ComPortNumber >= 1 && ComPortNumber <= 8 && PortAvailable[ComPortNumber - 1];
    if (!available) {
        Prompts::instance().message(
            this, Prompts::Kind::Information, applicationTitle(),
            QStringLiteral("Port is absent or busy COM") + QString::number(ComPortNumber) +
                QStringLiteral(".\n\r To fix the problem or choose another com-port."),
            QMessageBox::Ok, QMessageBox::Ok);
        // Where the system said why (no permission, held by another program), say it too.
        const QString why =
            ComPortNumber >= 1 && ComPortNumber <= 8 ? PortProblem[ComPortNumber - 1] : QString();
        if (!why.isEmpty())
            Prompts::instance().message(this, Prompts::Kind::Information, applicationTitle(),
                                        QStringLiteral("COM%1 (%2): %3.")
                                            .arg(ComPortNumber)
                                            .arg(portmap::devicePath(ComPortNumber), why),
                                        QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    VaComm1_Open();
}

void TForm1::VaComm1_Open() {
    ensureDeviceLink();
    VaComm1->Close();
    VaComm1->Open(); // throws with the system's reason; the calling handler ends there
    VaComm1->SetRTS(true);
    VaComm1->SetDTR(false);
    Delay(5);
    VaComm1->PurgeReadWrite();
    Delay(5);
}

void TForm1::VaComm1_Close() {
    if (VaComm1) VaComm1->Close();
}

void TForm1::SetLinkMarker(const QString& marker) {
    State.LinkMarker = marker;
    if (Label3) Label3->setText(marker);
}

void TForm1::VaComm1Close() {
    SetLinkMarker(QStringLiteral("1"));
    Timer5->stop();
    // Whatever mode the device reported last no longer holds.
    if (StatusBar1) StatusBar1->setPanelText(0, kNoConnection);
    // A diagnosis waits for the device to come back (not when the window closes the port).
    if (Session && !m_closing) Session->LinkClosed();
}

void TForm1::SendToDevice(char c) {
    if (VaComm1) VaComm1->WriteChar(c);
}

void TForm1::ComClick(int n) {
    if (!Allows(SessionCommand::PortChoice)) return;
    ensureDeviceLink();
    VaComm1_Close();
    if (QAction* item = PortMenuItem(n)) item->setChecked(true);
    VaComm1->SetPortNum(n);
    ComPortNumber = n;
    Reg->OpenKey(SettingsStore::MainKey, true);
    Reg->WriteString(QStringLiteral("Com_Port"), QString::number(n));
    VaComm1_Open();
    // The device answers with its mode, which puts the status bar right.
    SendToDevice('R');
}

void TForm1::VaComm1RxChar(int count) {
    if (!Decoder) return;
    SessionByteTap tap(*VaComm1, Session);
    Decoder->onReceived(tap, count);
}

void TForm1::HandleFrame(const DecodedFrame& frame, FrameUse& use) {
    Engine->HandleFrame(frame, use);
}
