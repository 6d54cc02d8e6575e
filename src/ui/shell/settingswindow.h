#pragma once
// Settings window: the port search ("Port identification") and, on systems where COM1..COM8
// are not device names of their own, the device each port number stands for ("Port names").
// Created once at start-up, hidden until a command shows it.
#include <QDialog>

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TFInform;
class PortMenu;

class TForm6 : public QDialog {
    Q_OBJECT
public:
    explicit TForm6(QWidget* parent = nullptr);

    QTabWidget* PageControl1;
    QPlainTextEdit* Memo1;
    QPushButton* Button2;         // "Search"
    QPushButton* Button3;         // "Cancel"
    QComboBox* PortPaths[8];      // "Port names" page: the device of COM1..COM8
    QPushButton* PortNamesOk;     // stores the port names and closes the window
    QPushButton* PortNamesCancel; // closes the window, the port names as they were

    void Button2Click();
    void Button3Click();
    void PortNamesOkClick();

    // What the search uses, given when the windows are made (default: no port menu, a port
    // test window of its own).
    void setPortMenu(PortMenu* ports) { m_ports = ports; }
    void setPortTest(TFInform* w) { m_portTest = w; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void loadPortPaths();
    TFInform* portTest();
    PortMenu* m_ports = nullptr;
    TFInform* m_portTest = nullptr;
};
