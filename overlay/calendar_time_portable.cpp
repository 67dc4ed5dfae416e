/*
 * Returns the runtime's current calendar time; no system clock is read directly here.
 */
#include "overlay/calendar_time.h"

std::time_t calendarTime() { return std::time(nullptr); }
