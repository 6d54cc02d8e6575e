#pragma once
// The product numbers its ports COM1..COM8. On Windows those are the devices of the same
// name; elsewhere each number maps to a device path kept in the settings store under
// PortsKey (values "COM1".."COM8"). A number without a stored path uses the default:
// COMn -> /dev/ttyUSBn-1, the name Linux gives USB serial adapters, which is how the device is
// plugged into machines without a built-in serial port.
//
// Sandboxes (tests, the demo): when the environment variable KORVEX_PORT_FOLDER names a
// folder, the default device of port n is the file "COMn" in that folder, on every system,
// so no serial device of the machine is ever opened unless a path is stored for it.
#include <QString>
#include <QStringList>

namespace portmap {

extern const QString PortsKey;           // "\\Software\\Velmora-PK\\Ports\\"
extern const char* const FolderVariable; // "KORVEX_PORT_FOLDER"

// The default device for port number n (1..8).
QString defaultPath(int n);
// The device the program opens for port number n: the stored path, else the default.
QString devicePath(int n);
// Stores the device for port number n; an empty path restores the default.
void setDevicePath(int n, const QString& path);
// Ports the system lists, stable /dev/serial/by-id names first (pseudo-terminals never appear).
QStringList systemPorts();

} // namespace portmap
