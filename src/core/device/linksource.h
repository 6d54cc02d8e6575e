#pragma once
// Where the program gets its links to the device. The main window makes its link (VaComm1)
// once, through a LinkFactory given when the window is made; the port search asks a
// PortLinkSource for the link of each port number it tries. The program uses the real ports
// (SerialLink; the search's own raw port class); tests give simulated devices
// (SimulatedDeviceLink), so that the window, the search and the coming measurement engine run
// against a device in the same process, on the virtual clock.
#include <functional>

class DeviceLink;
class QObject;

// Makes one closed link owned by `parent`; the program sets its port number before opening it.
using LinkFactory = std::function<DeviceLink*(QObject* parent)>;

// The closed link for port number n (1..8), or nullptr when there is no such port. The source
// keeps the links (the same object may serve every number); the caller sets the port number on
// it, opens it and closes it again.
using PortLinkSource = std::function<DeviceLink*(int n)>;
