#pragma once
// The host's time value (ticks, ticks per second, ticks per frame) and what both plug-ins derive
// from it. A base with 0 ticks per second (or 0 ticks per frame where the frame rate is taken)
// gives 0 instead of dividing by zero.
#include <cstdint>

#include "foundation/host_interface.h"

class HostTime {
public:
    int64_t ticks = 0;
    int64_t ticksPerSecond = 1;
    int64_t ticksPerFrame = 1;

    HostTime() = default;
    HostTime(int64_t t, int64_t perSecond, int64_t perFrame)
        : ticks(t), ticksPerSecond(perSecond), ticksPerFrame(perFrame) {}
    // Copied field by field from the host's record; a null record gives the default value.
    static HostTime from(const FxTimeRecord* record);

    double seconds() const;    // ticks / ticksPerSecond
    double frameRate() const;  // ticksPerSecond / ticksPerFrame
    bool sameBase(const HostTime& other) const;
    HostTime minus(const HostTime& other) const;  // difference in this value's base
    int32_t frameTime() const;                    // ticks * ticksPerFrame / ticksPerSecond, cut to 32 bits
    int32_t frameDurationMicros() const;          // 1,000,000 / frameRate, truncated
};
static_assert(sizeof(HostTime) == sizeof(FxTimeRecord), "same layout as the host's record");
