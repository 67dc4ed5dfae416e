/*
 * Holds the process-wide clock that the overlay reads, behind an atomic function pointer that
 * starts at the computer's local time.
 */
#include "overlay/clock.h"

#include "overlay/calendar_time.h"

#include <atomic>
#include <ctime>

namespace {
std::atomic<OverlayClockFn> g_clock{&systemLocalDateTime};
}

LocalDateTime systemLocalDateTime() {
    std::time_t now = calendarTime();
    std::tm t{};
#ifdef _WIN32
    if (localtime_s(&t, &now) != 0) return LocalDateTime{};
#else
    if (!localtime_r(&now, &t)) return LocalDateTime{};
#endif
    return LocalDateTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

LocalDateTime readOverlayClock() { return g_clock.load()(); }

// Null becomes the system clock, so g_clock never holds null and readOverlayClock calls through it
// without a check.
OverlayClockFn setOverlayClock(OverlayClockFn clock) { return g_clock.exchange(clock ? clock : &systemLocalDateTime); }
