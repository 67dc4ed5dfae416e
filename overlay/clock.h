#pragma once
// The computer's local date and time, as the current-time item shows it. The overlay reads it once
// per frame through readOverlayClock(); tests put a fixed clock in place with setOverlayClock().

struct LocalDateTime {
    int year = 0;   // calendar year, e.g. 2024
    int month = 0;  // 1 ... 12
    int day = 0;    // 1 ... 31
    int hour = 0;   // 0 ... 23
    int minute = 0;
    int second = 0;
};

using OverlayClockFn = LocalDateTime (*)();

// The runtime library's calendar time converted to local date and time.
LocalDateTime systemLocalDateTime();

LocalDateTime readOverlayClock();
// Replaces the clock for the whole process and returns the one before; null restores the computer's.
OverlayClockFn setOverlayClock(OverlayClockFn clock);
