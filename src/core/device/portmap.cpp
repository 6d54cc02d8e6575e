/*
 * Turns a port number into the name or path a serial port is opened with, and lists the ports a
 * user could choose from. Off Windows, devicePath reads the settings store on each call, so a path
 * written by setDevicePath counts from the next lookup. On Windows only the sandbox folder changes
 * the result.
 */
#include "device/portmap.h"
#include "base/settingsstore.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

namespace portmap {

const QString PortsKey = QStringLiteral("\\Software\\Velmora-PK\\Ports\\");
const char* const FolderVariable = "KORVEX_PORT_FOLDER";

static QString valueName(int n) {
    return QStringLiteral("COM%1").arg(n);
}

static QString sandboxFolder() {
    return qEnvironmentVariable(FolderVariable);
}

QString defaultPath(int n) {
    const QString folder = sandboxFolder();
    if (!folder.isEmpty()) return QDir(folder).filePath(valueName(n));
#ifdef Q_OS_WIN
    return valueName(n);
#else
    // Port numbers start at 1 and ttyUSB names at 0: port 3 gives /dev/ttyUSB2.
    return QStringLiteral("/dev/ttyUSB%1").arg(n - 1);
#endif
}

QString devicePath(int n) {
#ifdef Q_OS_WIN
    if (!sandboxFolder().isEmpty()) return defaultPath(n);
    return valueName(n);
#else
    SettingsStore store;
    store.OpenKey(PortsKey, true);
    const QString stored = store.ReadString(valueName(n)).trimmed();
    // A blank value counts as none, which is how storing an empty path restores the default.
    return stored.isEmpty() ? defaultPath(n) : stored;
#endif
}

void setDevicePath(int n, const QString& path) {
    SettingsStore store;
    store.OpenKey(PortsKey, true);
    store.WriteString(valueName(n), path.trimmed());
}

QStringList systemPorts() {
    QStringList byId;
    const QDir dir(QStringLiteral("/dev/serial/by-id"));
    // The entries link to device nodes, which QDir::Files alone would leave out.
    const QFileInfoList links =
        dir.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    QStringList targets;
    for (const QFileInfo& fi : links) {
        byId << fi.absoluteFilePath();
        // Resolved targets keep an adapter from being listed twice: a by-id link to /dev/ttyUSB0
        // drops the plain /dev/ttyUSB0 below.
        targets << fi.canonicalFilePath();
    }
    QStringList plain;
    const auto infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : infos)
        if (!targets.contains(info.systemLocation())) plain << info.systemLocation();
    plain.sort();
    return byId + plain;
}

} // namespace portmap
