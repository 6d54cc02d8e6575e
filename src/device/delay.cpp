/*
 * Hands the wait to the time service current at the call.
 */
#include "delay.h"
#include "timeservice.h"

void Delay(int ms) {
    TimeService::current().delay(ms);
}
