/*
 * Forwards the wait to the time service current at the call.
 */
#include "base/delay.h"
#include "base/timeservice.h"

void Delay(int ms) {
    TimeService::current().delay(ms);
}
