#pragma once
// The "Port selection" submenu of the Service menu: the availability scan of COM1..COM8 (again
// each time the menu opens), the items Com1..Com8 with their marks, the port chosen there and
// the configured port opened at start.
#include <QObject>
#include <QString>

class DeviceLine;
class Frame;
class QAction;
class QMenu;
class SettingsStore;

class PortMenu : public QObject {
    Q_OBJECT
public:
    // Puts the items into `menu` (the window's "Port selection").
    PortMenu(DeviceLine& line, Frame& frame, SettingsStore& reg, QMenu* menu);

    DeviceLine& Line() const { return m_line; }
    // Port number from the settings (1..8, COM1..COM8).
    int ComPortNumber = 1;
    bool PortAvailable[8] = {};
    QString PortProblem[8]; // the system's reason a port was not available ("" = absent)

    void Start_Prog(); // availability scan of COM1..COM8
    // The availability scan again: ports plugged in since become selectable, ports gone since
    // are disabled. The open port keeps its item.
    void RescanPorts();
    void OpenConfiguredPort();          // the port of the settings, said when absent
    QAction* PortMenuItem(int n) const; // n = 1..8
    void ComClick(int n);               // Com11Click..Com81Click

private:
    DeviceLine& m_line;
    Frame& m_frame;
    SettingsStore& m_reg;
    QAction* m_items[8] = {};
};
