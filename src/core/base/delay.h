#pragma once
// A wait that keeps the event loop running: timers, clicks and repaints go on while it waits.
// (Received-data notifications of the device link are held back while their handler runs,
// so a Delay inside that handler does not re-enter it.) It waits on the current time service:
// real time in the program, the virtual clock in tests that install one.
void Delay(int ms);
