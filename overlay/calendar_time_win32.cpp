/*
 * Reads the system clock in 100 ns ticks since 1601 and converts them to whole seconds since 1970.
 */
#include <windows.h>

#include <cstdint>

#include "overlay/calendar_time.h"

std::time_t calendarTime() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const uint64_t ticks = (uint64_t(now.dwHighDateTime) << 32) | now.dwLowDateTime;  // 100 ns since 1601 (UTC)
    constexpr uint64_t kTicksPerSecond = 10000000, kSecondsFrom1601To1970 = 11644473600ull;
    return std::time_t(ticks / kTicksPerSecond - kSecondsFrom1601To1970);
}
