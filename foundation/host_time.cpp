#include "foundation/host_time.h"

#include <cmath>
#include <limits>

HostTime HostTime::from(const FxTimeRecord* r) {
    if (!r) return HostTime{};
    return HostTime{r->ticks, r->ticksPerSecond, r->ticksPerFrame};
}

double HostTime::seconds() const {
    if (ticksPerSecond == 0) return 0.0;
    return double(ticks) / double(ticksPerSecond);
}

double HostTime::frameRate() const {
    if (ticksPerFrame == 0) return 0.0;
    return double(ticksPerSecond) / double(ticksPerFrame);
}

bool HostTime::sameBase(const HostTime& o) const {
    return ticksPerSecond == o.ticksPerSecond && ticksPerFrame == o.ticksPerFrame;
}

namespace {
// a * b / c in signed 64 bits, truncating toward zero; wraps like the host's arithmetic instead of
// invoking undefined behaviour when the product overflows. c must not be 0.
int64_t mulDiv(int64_t a, int64_t b, int64_t c) {
    int64_t product = int64_t(uint64_t(a) * uint64_t(b));
    if (c == -1) return int64_t(0 - uint64_t(product));
    return product / c;
}
}  // namespace

HostTime HostTime::minus(const HostTime& o) const {
    int64_t other = o.ticks;
    if (!sameBase(o)) other = o.ticksPerSecond == 0 ? 0 : mulDiv(o.ticks, ticksPerSecond, o.ticksPerSecond);
    return HostTime{int64_t(uint64_t(ticks) - uint64_t(other)), ticksPerSecond, ticksPerFrame};
}

int32_t HostTime::frameTime() const {
    if (ticksPerSecond == 0) return 0;
    return int32_t(uint32_t(uint64_t(mulDiv(ticks, ticksPerFrame, ticksPerSecond))));
}

int32_t HostTime::frameDurationMicros() const {
    double rate = frameRate();
    if (rate == 0.0) return 0;
    double us = 1000000.0 / rate;
    // Out-of-range values cannot be represented; saturate instead of undefined conversion.
    if (!(us > double(std::numeric_limits<int32_t>::min()) && us < double(std::numeric_limits<int32_t>::max())))
        return us > 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
    return int32_t(us);
}
