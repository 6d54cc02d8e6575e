#include "device/portmenu.h"
#include "base/commandboundary.h"
#include "base/settingsstore.h"
#include "device/deviceline.h"
#include "device/devicelink.h"
#include "device/portmap.h"
#include "diagnosis/diagnosissession.h"
#include "shell/frame.h"
#include "shell/prompts.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSerialPort>

namespace {
QString portItemName(int n) {
    return QStringLiteral("Com") + QString::number(n) + QLatin1Char('1');
}

// Tries port number n as the availability scan does: opened exclusively, as the program itself
// will (a port another program holds is busy), purged and closed again. On failure `problem`
// gets the system's reason, or stays empty when the device is simply not there.
bool probePort(int n, QString& problem) {
    problem.clear();
    const QString path = portmap::devicePath(n);
    // A device file that is not there cannot be opened: the serial port's open (its lock
    // file, the system's calls) is spared for it. Names that are not paths (COMn on Windows)
    // are always tried.
    if (QDir::isAbsolutePath(path) && !QFileInfo::exists(path)) return false;
    QSerialPort probe(path);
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
            problem += QCoreApplication::translate(
                "Device",
                ".\nOn Linux the serial ports belong to the group \"dialout\": add your user "
                "to it (sudo usermod -aG dialout $USER) and log in again");
    }
    return false;
}
} // namespace

PortMenu::PortMenu(DeviceLine& line, Frame& frame, SettingsStore& reg, QMenu* menu)
    : QObject(menu), m_line(line), m_frame(frame), m_reg(reg) {
    setObjectName(QStringLiteral("PortMenu"));
    // "Com1".."Com4" are radio items (one mark among them); "Com5".."Com8" plain check items
    // whose mark the program sets but never clears. The optional-exclusive group lets the port
    // search clear every mark.
    auto* radio = new QActionGroup(this);
    radio->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (int n = 1; n <= 8; ++n) {
        auto* item = new QAction(QStringLiteral("Com%1").arg(n), menu);
        item->setObjectName(portItemName(n));
        item->setCheckable(true);
        if (n <= 4) radio->addAction(item);
        CommandBoundary::Connect(item, &QAction::triggered, this, [this, n] { ComClick(n); });
        m_items[n - 1] = item;
        menu->addAction(item);
    }
    CommandBoundary::Connect(menu, &QMenu::aboutToShow, this, [this] { RescanPorts(); });
}

QAction* PortMenu::PortMenuItem(int n) const {
    return n >= 1 && n <= 8 ? m_items[n - 1] : nullptr;
}

void PortMenu::Start_Prog() {
    for (int n = 1; n <= 8; ++n)
        PortAvailable[n - 1] = probePort(n, PortProblem[n - 1]);
    m_line.Link()->SetPortNum(0);
    // Ports the scan did not find cannot be chosen.
    for (int n = 1; n <= 8; ++n)
        m_items[n - 1]->setEnabled(PortAvailable[n - 1]);
}

void PortMenu::RescanPorts() {
    DeviceLink* link = m_line.Link();
    for (int n = 1; n <= 8; ++n) {
        // The port the program holds cannot be opened a second time, and needs no trying.
        if (link->Active() && link->PortNum() == n)
            PortAvailable[n - 1] = true;
        else
            PortAvailable[n - 1] = probePort(n, PortProblem[n - 1]);
        m_items[n - 1]->setEnabled(PortAvailable[n - 1]);
    }
}

void PortMenu::OpenConfiguredPort() {
    // The configured number becomes the port number; its item carries the mark.
    m_line.Link()->SetPortNum(ComPortNumber);
    if (QAction* item = PortMenuItem(ComPortNumber)) item->setChecked(true);
    // A port the scan did not find is said, with the system's reason where it gave one.
    const bool available =
        ComPortNumber >= 1 && ComPortNumber <= 8 && PortAvailable[ComPortNumber - 1];
    if (!available) {
        Prompts::instance().message(
            m_frame.Window(), Prompts::Kind::Information, applicationTitle(),
            tr("Port is absent or busy COM") + QString::number(ComPortNumber) +
                tr(".\n\r To fix the problem or choose another com-port."),
            QMessageBox::Ok, QMessageBox::Ok);
        // Where the system said why (no permission, held by another program), say it too.
        const QString why =
            ComPortNumber >= 1 && ComPortNumber <= 8 ? PortProblem[ComPortNumber - 1] : QString();
        if (!why.isEmpty())
            Prompts::instance().message(m_frame.Window(), Prompts::Kind::Information,
                                        applicationTitle(),
                                        QStringLiteral("COM%1 (%2): %3.")
                                            .arg(ComPortNumber)
                                            .arg(portmap::devicePath(ComPortNumber), why),
                                        QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    m_line.Open();
}

void PortMenu::ComClick(int n) {
    if (!m_frame.Allows(SessionCommand::PortChoice)) return;
    m_line.Close();
    if (QAction* item = PortMenuItem(n)) item->setChecked(true);
    m_line.Link()->SetPortNum(n);
    ComPortNumber = n;
    m_reg.OpenKey(SettingsStore::MainKey, true);
    m_reg.WriteString(QStringLiteral("Com_Port"), QString::number(n));
    m_line.Open();
    // The device answers with its mode, which puts the status bar right.
    m_line.Send('R');
}
