// What the three items say, as text, and the calendar time they start from: digits, ':' for the colon, '.' for the
// point, ' ' for a blank.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "overlay/calendar_time.h"
#include "overlay/font.h"
#include "overlay/texts.h"

namespace {

std::string text(const ItemCells& cells) {
    std::string s;
    for (int k = 0; k < cells.count; ++k) {
        int c = cells.code[k];
        s += c == kBlankCell ? ' ' : c == kGlyphColon ? ':' : c == kGlyphPoint ? '.' : char('0' + c);
    }
    return s;
}

TEST(OverlayTexts, FrameNumberHasTwelveDigits) {
    EXPECT_EQ(text(composeFrameNumber(1234)), "000000001234");
    EXPECT_EQ(text(composeFrameNumber(0)), "000000000000");
    EXPECT_EQ(text(composeFrameNumber(2147483647)), "002147483647");
    EXPECT_EQ(text(composeFrameNumber(-5)), "000000000000");
}

TEST(OverlayTexts, CurrentTimeInEveryDateLayout) {
    const LocalDateTime march{2031, 3, 5, 13, 5, 9};
    struct Case {
        int32_t style;
        std::string expected;
    } cases[] = {
        {0, "05.03.31 13:05:09"}, {1, "05.03.2031 13:05:09"}, {2, "03:05:31 13:05:09"}, {3, "03:05:2031 13:05:09"},
        {4, "31.03.05 13:05:09"}, {5, "2031.03.05 13:05:09"}, {-1, "13:05:09"},  // layout code 0: no date, time at cell
                                                                                 // 0
        {6, " 13:05:09"},   // layout code above 6: no date, time at cell 1
        {-7, " 13:05:09"},  // any other unknown layout likewise
    };
    for (const Case& c : cases) EXPECT_EQ(text(composeCurrentTime(march, c.style)), c.expected) << c.style;
    EXPECT_EQ(text(composeCurrentTime(LocalDateTime{2024, 12, 24, 13, 5, 9}, 2)), "12:24:24 13:05:09");
}

TEST(OverlayTexts, TimeCode) {
    const int32_t day = 24 * 3600 * 1000;
    struct Case {
        int32_t millis, divisor;
        bool timePart;
        std::string expected;
    } cases[] = {
        {3725960, 40, true, "01:02:05.24"},  // 25 fps: frame 24 of the second
        {3725960, 10, true, "01:02:05.96"},  // "Show ms"
        {3725960 + 3600000, 40, true, "02:02:05.24"},
        {12990, 33, true, "00:00:12.30"},  // 29.97 fps: 9900 / 33
        {0, 40, true, "00:00:00.00"},
        {59999, 10, true, "00:00:59.99"},
        {day - 1, 10, true, "23:59:59.99"},
        {day + 5000, 40, true, "01.00.00 00:00:05.00"},
        {day + 5000, 40, false, "01.00.00"},  // the date part stays without "Timestamp"
        {3725960, 40, false, ""},
        {3725960, 0, true, "01:02:05.00"},  // no usable frame rate
        {-40, 40, true, "00:00:00.00"},     // a negative clip time shows as 0
        // 596 h 31 min 23.647 s: one rollover leaves 572 hours, shown by their digits 1 and 0.
        {2147483647, 40, true, "01.00.00 72:31:23.16"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(composeTimeCode(c.millis, c.divisor, c.timePart)), c.expected) << c.millis;
}

TEST(OverlayTexts, DigitsStayInsideTheFont) {
    EXPECT_EQ(digitOf(1234, 0), 4);
    EXPECT_EQ(digitOf(1234, 3), 1);
    EXPECT_EQ(digitOf(1234, 4), 0);
    EXPECT_EQ(digitOf(-1234, 0), 0);
    EXPECT_EQ(digitOf(INT64_MIN, 5), 0);
}

// The calendar time is the runtime's: whole seconds since 1970, read between two time() calls.
TEST(OverlayClock, CalendarTimeIsTheRuntimesTime) {
    const std::time_t before = std::time(nullptr);
    const std::time_t now = calendarTime();
    const std::time_t after = std::time(nullptr);
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
}

}  // namespace
