/*
 * Checks HostTime, a tick count paired with ticks per second and ticks per frame. The tests cover
 * seconds, frame rate, and frame time (ticks times ticks per frame over ticks per second,
 * truncated toward zero and cut to 32 bits). They also cover frame duration in whole microseconds,
 * subtraction across bases, base comparison, and building from an FxTimeRecord or null. A zero
 * base yields zero instead of a division.
 */
#include <gtest/gtest.h>

#include "foundation/host_time.h"

// In the first case, 50 ticks at 25 per second and 1 per frame give 2 seconds and 25 frames per
// second. The frame time is 50 * 1 / 25 = 2, and the duration is 1000000 / 25 = 40000
// microseconds.
TEST(HostTime, DerivedValues) {
    struct Case {
        HostTime t;
        double seconds, rate;
        int32_t frameTime, micros;
    } cases[] = {
        {{50, 25, 1}, 2.0, 25.0, 2, 40000},
        {{50000, 25000, 1000}, 2.0, 25.0, 2000, 40000},
        {{30000, 30000, 1001}, 1.0, 30000.0 / 1001.0, 1001, 33366},  // 33366.67 truncated
        {{-50, 25, 1}, -2.0, 25.0, -2, 40000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t.ticks);
        EXPECT_DOUBLE_EQ(c.t.seconds(), c.seconds);
        EXPECT_DOUBLE_EQ(c.t.frameRate(), c.rate);
        EXPECT_EQ(c.t.frameTime(), c.frameTime);
        EXPECT_EQ(c.t.frameDurationMicros(), c.micros);
    }
}

TEST(HostTime, FrameTimeUsesTicksPerFrameAndTruncatesTowardZero) {
    EXPECT_EQ(HostTime(7, 2, 1).frameTime(), 3);
    EXPECT_EQ(HostTime(-7, 2, 1).frameTime(), -3);
    EXPECT_EQ(HostTime(3, 1000, 40).frameTime(), 0);  // 120 / 1000
}

TEST(HostTime, FrameTimeIsCutTo32Bits) {
    // 2^32 + 5 milliseconds keeps only the low 32 bits.
    HostTime t((int64_t(1) << 32) + 5, 1, 1);
    // ticks * 1 / 1 is 2^32 + 5, and keeping only the low 32 bits leaves 5.
    EXPECT_EQ(t.frameTime(), 5);
}

TEST(HostTime, MinusInSameAndOtherBase) {
    HostTime current(1000, 1000, 40), start(25, 25, 1);
    // Both values are 1 second. start is rescaled into current's base, 25 * 1000 / 25 = 1000
    // ticks, so the difference is 0 and the result takes current's base.
    HostTime d = current.minus(start);
    EXPECT_EQ(d.ticks, 0);
    EXPECT_EQ(d.ticksPerSecond, 1000);
    EXPECT_EQ(d.ticksPerFrame, 40);

    // Rescaling truncates: 1 tick at 3 per second counts as 0 ticks at 2 per second.
    EXPECT_EQ(HostTime(10, 2, 1).minus(HostTime(1, 3, 1)).ticks, 10);
    // Same base: plain difference, negative when the start lies after the current time.
    HostTime late = HostTime(10, 25, 1).minus(HostTime(60, 25, 1));
    EXPECT_EQ(late.ticks, -50);
    // The frame time is -50 * 1 / 25 = -2, truncated toward zero.
    EXPECT_EQ(late.frameTime(), -2);
}

TEST(HostTime, SameBase) {
    // Only ticks per second and ticks per frame are compared; the tick counts may differ.
    EXPECT_TRUE(HostTime(1, 25, 1).sameBase(HostTime(9, 25, 1)));
    EXPECT_FALSE(HostTime(1, 25, 1).sameBase(HostTime(1, 25, 2)));
    EXPECT_FALSE(HostTime(1, 25, 1).sameBase(HostTime(1, 50, 1)));
}

TEST(HostTime, ZeroBasesGiveZeroInsteadOfDividing) {
    HostTime noSecond(100, 0, 1), noFrame(100, 25, 0);
    EXPECT_EQ(noSecond.seconds(), 0.0);
    EXPECT_EQ(noSecond.frameTime(), 0);
    EXPECT_EQ(noSecond.frameRate(), double(0) / 1.0);
    EXPECT_EQ(noSecond.frameDurationMicros(), 0);
    EXPECT_EQ(noFrame.frameRate(), 0.0);
    EXPECT_EQ(noFrame.frameDurationMicros(), 0);
    EXPECT_EQ(noFrame.frameTime(), 0);  // 100 * 0 / 25
    // Subtracting a value whose base has 0 ticks per second rescales it to 0 ticks.
    EXPECT_EQ(HostTime(10, 25, 1).minus(HostTime(5, 0, 1)).ticks, 10);
}

TEST(HostTime, FromHostRecord) {
    FxTimeRecord r{40, 1000, 40};
    HostTime t = HostTime::from(&r);
    EXPECT_EQ(t.ticks, 40);
    EXPECT_EQ(t.ticksPerSecond, 1000);
    EXPECT_EQ(t.ticksPerFrame, 40);
    // A null record gives 0 ticks over bases of 1, so seconds is 0 and the rate is 1, with no zero
    // base to guard.
    HostTime none = HostTime::from(nullptr);
    EXPECT_EQ(none.ticks, 0);
    EXPECT_EQ(none.ticksPerSecond, 1);
    EXPECT_EQ(none.ticksPerFrame, 1);
}
