// Font cells, anchors, digit size, colours, divisor and clip time of a frame's settings.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "overlay/overlay_settings.h"

namespace {

struct CellCase {
    int32_t size;
    std::vector<int32_t> widths, heights;
    int32_t advance, lineHeight;
};

// The expected cells are the steps of a running total of size / 100 pixels, each total floored. At
// 130 the totals 1.3, 2.6, 3.9, 5.2 and 6.5 floor to 1, 2, 3, 5 and 6, so the widths are 1, 1, 1,
// 2, 1. Zero and negative sizes give empty cells.
TEST(OverlayFontCells, SharesPixelsWithCarriedRemainders) {
    const CellCase cases[] = {
        {200, {2, 2, 2, 2, 2}, {2, 2, 2, 2, 2, 2, 2}, 14, 18}, {150, {1, 2, 1, 2, 1}, {1, 2, 1, 2, 1, 2, 1}, 9, 12},
        {100, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1}, 7, 9},   {130, {1, 1, 1, 2, 1}, {1, 1, 1, 2, 1, 1, 2}, 8, 11},
        {0, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}, 0, 0},     {-50, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}, 0, 0},
    };
    for (const CellCase& c : cases) {
        FontCells f = ComputeFontCells(c.size);
        EXPECT_EQ(std::vector<int32_t>(f.widths, f.widths + 5), c.widths) << c.size;
        EXPECT_EQ(std::vector<int32_t>(f.heights, f.heights + 7), c.heights) << c.size;
        EXPECT_EQ(f.advance, c.advance) << c.size;
        EXPECT_EQ(f.lineHeight, c.lineHeight) << c.size;
    }
}

TEST(OverlaySettings, DefaultsOn720x576) {
    // An anchor is the centre moved by its offset, where an offset of 400 moves half the picture,
    // less half the item's extent. The frame number's default Y of -200 gives 288 - 144 - 9 = 135.
    // Its 12 digits of 7 cells of 2 pixels give x = 360 - 84 = 276.
    OverlaySettings s = makeOverlaySettings(overlayDefaults(), 720, 720, 576, 25.0);
    EXPECT_EQ(s.digitSize, 200);
    EXPECT_EQ(s.cells.advance, 14);
    EXPECT_EQ(s.item(OverlayItem::FrameNumber).at.x, 276);
    EXPECT_EQ(s.item(OverlayItem::FrameNumber).at.y, 135);
    EXPECT_EQ(s.item(OverlayItem::CurrentTime).at.x, 241);
    EXPECT_EQ(s.item(OverlayItem::CurrentTime).at.y, 423);
    EXPECT_EQ(s.item(OverlayItem::TimeCode).at.x, 283);
    EXPECT_EQ(s.item(OverlayItem::TimeCode).at.y, 279);
    for (const ItemSettings& item : s.items) {
        EXPECT_TRUE(item.shown);
        EXPECT_EQ(item.textColour, 0x000000u);
    }
    EXPECT_FALSE(s.withBackground);
    EXPECT_EQ(s.backgroundColour, 0xFFFFFFu);
    EXPECT_EQ(s.dateStyle, 2);
    EXPECT_EQ(s.fractionDivisor, 40);
}

TEST(OverlaySettings, DigitSizeDoublesOnlyAbove400PixelsOfOutput) {
    OverlayParamValues v = overlayDefaults();
    // The second argument decides the doubling, not the picture's width. With the same 720-pixel
    // picture, 400 keeps 100 and 401 gives 200.
    EXPECT_EQ(makeOverlaySettings(v, 400, 720, 576, 25.0).digitSize, 100);
    EXPECT_EQ(makeOverlaySettings(v, 401, 720, 576, 25.0).digitSize, 200);
    v[kParamDigitSize] = 150.9;
    // A fractional size is truncated, 150.9 to 150. At 400 pixels it is not doubled.
    EXPECT_EQ(makeOverlaySettings(v, 400, 400, 300, 25.0).digitSize, 150);
    // Values from the host beyond any sense are bounded, never wrapped.
    v[kParamDigitSize] = 1e12;
    EXPECT_EQ(makeOverlaySettings(v, 1920, 1920, 1080, 25.0).digitSize, kMaxDigitSize);
    v[kParamDigitSize] = -300;
    EXPECT_EQ(makeOverlaySettings(v, 1920, 1920, 1080, 25.0).digitSize, 0);
    v[kParamDigitSize] = std::nan("");
    EXPECT_EQ(makeOverlaySettings(v, 1920, 1920, 1080, 25.0).digitSize, 0);
}

TEST(OverlaySettings, ColoursDateStyleAndSwitches) {
    OverlayParamValues v{};  // nothing readable: everything 0.0
    v[kParamTextRed] = 255;
    v[kParamTextGreen] = 128.7;
    v[kParamTextBlue] = 0;
    v[kParamBackgroundRed] = 300;  // bounded to 255
    v[kParamBackgroundBlue] = -5;  // bounded to 0
    v[kParamDateStyle] = 2.9;
    OverlaySettings s = makeOverlaySettings(v, 720, 720, 576, 25.0);
    for (const ItemSettings& item : s.items) {
        // Each channel is truncated and then bounded. Green 128.7 becomes 0x80, so the text is
        // 0xFF8000. The background, with red 300 and blue -5, is 0xFF0000.
        EXPECT_EQ(item.textColour, 0xFF8000u);
        EXPECT_FALSE(item.shown);
    }
    EXPECT_EQ(s.backgroundColour, 0xFF0000u);
    EXPECT_EQ(s.dateStyle, 2);
    EXPECT_FALSE(s.withBackground);
    EXPECT_EQ(s.digitSize, 0);
    // An unreadable position puts the item at the centre.
    EXPECT_EQ(s.item(OverlayItem::FrameNumber).at.x, 360);
    EXPECT_EQ(s.item(OverlayItem::FrameNumber).at.y, 288);
}

TEST(OverlaySettings, AnchorsMoveByHalfThePictureAtTheLimits) {
    // At the limits, X 400 and Y -400 move the anchor by half the picture, to 720 and 0. Then half
    // the time code's 11 cells of 14 pixels (77) and half its 18-pixel line (9) are subtracted.
    ItemPosition right = ItemAnchor(OverlayItem::TimeCode, 720, 576, 200, 400, -400);
    EXPECT_EQ(right.x, 720 - 77);
    EXPECT_EQ(right.y, -9);
    ItemPosition trunc = ItemAnchor(OverlayItem::FrameNumber, 721, 577, 150, 0, 0);  // 360.5 - 63; 288.5 - 6.75
    // The half pixels are truncated: 360.5 - 63 = 297.5 gives 297, and 288.5 - 6.75 = 281.75 gives
    // 281.
    EXPECT_EQ(trunc.x, 297);
    EXPECT_EQ(trunc.y, 281);
    ItemPosition far = ItemAnchor(OverlayItem::CurrentTime, 720, 576, 200, 1e300, -1e300);
    // Offsets far out are bounded to kMaxAnchor and -kMaxAnchor.
    EXPECT_EQ(far.x, kMaxAnchor);
    EXPECT_EQ(far.y, -kMaxAnchor);
}

// Without milliseconds the divisor is 1000 / rate, truncated, so 29.97 fps gives 33. With
// milliseconds it is 10 whatever the rate. A rate that is not positive and finite gives 0, and so
// does one whose 1000 / rate falls below 1 or beyond 16 bits.
TEST(OverlaySettings, FractionDivisor) {
    struct Case {
        bool showMs;
        double rate;
        int32_t divisor;
    } cases[] = {
        {false, 25.0, 40},
        {false, 30000.0 / 1001.0, 33},
        {false, 50.0, 20},
        {true, 25.0, 10},
        {true, 0.0, 10},
        {false, 0.0, 0},
        {false, -25.0, 0},
        {false, 2000.0, 0},  // 1000 / rate below 1
        {false, 0.01, 0},    // beyond 16 bits
        {false, std::numeric_limits<double>::infinity(), 0},
        {false, std::nan(""), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(fractionDivisor(c.showMs, c.rate), c.divisor) << c.rate;
}

TEST(OverlaySettings, ClipTimeFromTheCurrentTimeAndOffset) {
    // The editor counts 1000 ticks per frame: frame 93149 at 25 fps is 3725.96 s.
    HostTime t(93149LL * 1000, 25000, 1000);
    EXPECT_EQ(makeFrameTiming(7, t, 0).clipMillis, 3725960);
    EXPECT_EQ(makeFrameTiming(7, t, 0).frameNumber, 7);
    // The offset is in seconds. 3600 adds 3600000 ms, and 0.0015 adds 1.5 ms, truncated to 1.
    EXPECT_EQ(makeFrameTiming(7, t, 3600).clipMillis, 3725960 + 3600000);
    EXPECT_EQ(makeFrameTiming(7, t, 0.0015).clipMillis, 3725961);
    EXPECT_EQ(makeFrameTiming(0, HostTime(5, 0, 1000), 0).clipMillis, 0);  // no rate: 0, no division by zero
    // An offset beyond range saturates at the int32 maximum.
    EXPECT_EQ(makeFrameTiming(0, t, 1e300).clipMillis, std::numeric_limits<int32_t>::max());
    // -1000 ticks is minus one frame at 25 fps, so -40 ms.
    EXPECT_EQ(makeFrameTiming(0, HostTime(-1000, 25000, 1000), 0).clipMillis, -40);
}

}  // namespace
