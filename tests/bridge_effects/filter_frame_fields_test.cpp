// What a filter of the newer interface versions reads of a frame: rates, times, pixmaps, and the
// destinations the host refuses.
#include "bridge/filter_frame_fields.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "bridge/vdub_host.h"

TEST(FilterFrameFields, StreamTimingFromTheHostsTicks) {
    struct {
        int64_t perSecond, perFrame, duration;
        uint32_t hi, lo;
        int64_t count;
    } const cases[] = {
        {30000, 1000, 250000, 30000, 1000, 250},     // 30 frames per second, 250 frames
        {30000, 1001, 0, 30000, 1001, -1},           // NTSC rate, length unknown
        {0, 1000, 5000, 30, 1, -1},                  // no rate: 30 per second
        {25000, 0, 5000, 30, 1, -1},                 // no frame length
        {INT64_C(1) << 40, 1000, 100, 30, 1, -1},    // a rate that does not fit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.perSecond);
        const StreamTiming t = streamTiming(c.perSecond, c.perFrame, c.duration);
        EXPECT_EQ(t.rateHi, c.hi);
        EXPECT_EQ(t.rateLo, c.lo);
        EXPECT_EQ(t.frameCount, c.count);
    }
}

TEST(FilterFrameFields, TimestampsIn100Nanoseconds) {
    EXPECT_EQ(frameTimestamp100ns(1, 30000, 1001), 333667);
    EXPECT_EQ(frameTimestamp100ns(2, 30000, 1001), 667333);
    EXPECT_EQ(frameTimestamp100ns(25, 25, 1), 10000000);
    EXPECT_EQ(frameTimestamp100ns(7, 0, 1), 0);

    VDubBitmap b;
    describeFrameFields(b, StreamTiming{30000, 1001, 90}, 1);
    EXPECT_EQ(b.mFrameNumber, 1);
    EXPECT_EQ(b.mFrameTimestampStart, 333667);
    EXPECT_EQ(b.mFrameTimestampEnd, 667333);
    EXPECT_EQ(b.mFrameCount, 90);
    EXPECT_EQ(b.mFrameRateHi, 30000u);
    EXPECT_EQ(b.mFrameRateLo, 1001u);
}

// A bitmap's first row in memory is its bottom line: the pixmap starts at the last row in memory
// and walks down with the pitch negated; the layout says the same as offsets.
TEST(FilterFrameFields, PixmapOfABottomUpBitmap) {
    uint8_t buffer[64 * 3] = {};
    VDubBitmap b;
    b.data = buffer;
    b.w = 10;
    b.h = 3;
    b.depth = 32;
    b.pitch = 64;
    VDPixmap pm{};
    VDPixmapLayout layout{};
    describePixmap(b, pm, layout);
    EXPECT_EQ(b.mpPixmap, &pm);
    EXPECT_EQ(b.mpPixmapLayout, &layout);
    EXPECT_EQ(pm.data, buffer + 128);
    EXPECT_EQ(pm.pitch, -64);
    EXPECT_EQ(pm.format, kPixFormatXRGB8888);
    EXPECT_EQ(pm.w, 10);
    EXPECT_EQ(pm.h, 3);
    EXPECT_EQ(layout.data, 128);
    EXPECT_EQ(layout.pitch, -64);
    EXPECT_EQ(layout.format, kPixFormatXRGB8888);

    b.depth = 24;  // a depth the host never offers as a pixmap
    describePixmap(b, pm, layout);
    EXPECT_EQ(pm.format, 0);
}

TEST(FilterFrameFields, WhatParamProcMayAskFor) {
    VDubBitmap src;
    src.w = 64;
    src.h = 48;
    src.depth = 32;
    src.pitch = 256;
    describeFrameFields(src, StreamTiming{25, 1, 100}, 0);
    VDPixmap pm{};
    VDPixmapLayout layout{};
    struct Case {
        const char* what;
        uint32_t flags;
        void (*change)(VDubBitmap& dst, VDPixmapLayout& layout);
        FilterRefusal expected;
    } const cases[] = {
        {"a copy of the source", 1, [](VDubBitmap&, VDPixmapLayout&) {}, FilterRefusal::None},
        {"in place", 0, [](VDubBitmap&, VDPixmapLayout&) {}, FilterRefusal::None},
        {"not supported", 0xFFFFFFFFu, [](VDubBitmap&, VDPixmapLayout&) {}, FilterRefusal::FormatNotSupported},
        {"a wider picture", 1, [](VDubBitmap& d, VDPixmapLayout&) { d.w = 360; }, FilterRefusal::DestinationSize},
        {"a layout of the same size", 1, [](VDubBitmap& d, VDPixmapLayout&) { d.depth = 0; }, FilterRefusal::None},
        {"a layout of another size", 1,
         [](VDubBitmap& d, VDPixmapLayout& l) {
             d.depth = 0;
             l.h = 570;
         },
         FilterRefusal::DestinationSize},
        {"a layout of another format", 1,
         [](VDubBitmap& d, VDPixmapLayout& l) {
             d.depth = 0;
             l.format = 10;
         },
         FilterRefusal::DestinationFormat},
        {"a 16-bit bitmap", 1, [](VDubBitmap& d, VDPixmapLayout&) { d.depth = 16; }, FilterRefusal::DestinationFormat},
        {"twice the rate", 1, [](VDubBitmap& d, VDPixmapLayout&) { d.mFrameRateHi = 50; },
         FilterRefusal::FrameAlteration},
        {"the same rate written otherwise", 1,
         [](VDubBitmap& d, VDPixmapLayout&) {
             d.mFrameRateHi = 50;
             d.mFrameRateLo = 2;
         },
         FilterRefusal::None},
        {"fewer frames", 1, [](VDubBitmap& d, VDPixmapLayout&) { d.mFrameCount = 50; }, FilterRefusal::FrameAlteration},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VDubBitmap dst;
        dst.w = src.w;
        dst.h = src.h;
        dst.depth = 32;
        dst.pitch = src.pitch;
        describeFrameFields(dst, StreamTiming{25, 1, 100}, 0);
        describePixmap(dst, pm, layout);
        c.change(dst, layout);
        EXPECT_EQ(refusalAfterParam(c.flags, src, dst), c.expected);
    }
    VDubBitmap undescribed, dst;  // before the first frame nothing is known to refuse
    dst.w = 360;
    EXPECT_EQ(refusalAfterParam(1, undescribed, dst), FilterRefusal::None);
}
