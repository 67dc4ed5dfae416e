#pragma once
// The calendar time: whole seconds since 1970-01-01 00:00 UTC, as the runtime's time() gives it. On
// Windows it is read from the system clock (Win32 glue), because the runtime's time() also reads the
// time zone on every call, which can cost more than a frame copy; elsewhere it is time().
#include <ctime>

std::time_t calendarTime();
