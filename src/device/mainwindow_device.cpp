// The main window's serial-link steps. The serial link itself joins here: until then the
// program runs without a port, as when none is found.
#include "shell/mainwindow.h"

void TForm1::Start_Prog() {
    // Availability scan of COM1..COM8 and the port menu: built with the serial link.
}

void TForm1::OpenConfiguredPort() {
    // Opens the configured port, or says it is absent: built with the serial link.
}

void TForm1::VaComm1_Close() {
    // Closes the serial port: built with the serial link.
}

void TForm1::SendToDevice(char) {
    // Writes one command character to the device: built with the serial link.
}

void TForm1::BuildPortMenu(QMenu*) {
    // The "Port selection" items Com11..Com81 (COM1..COM8): built with the serial link.
}
