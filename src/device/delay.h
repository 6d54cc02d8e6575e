#pragma once
// A wait that keeps the event loop running: timers, clicks and repaints go on while it waits.
// (Received-data notifications of the serial link are held back while their handler runs,
// so a Delay inside that handler does not re-enter it.)
void Delay(int ms);
