// Drawing into pixel buffers: runs and their skipping, glyphs, boxes, origins, padding, colours.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "overlay/draw.h"
#include "tests/overlay/picture.h"

namespace {

// inkBox treats kWhite as the untouched colour. kInk is what a textColour of 0x000000 becomes once
// stored with 0xFF in the top byte.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kInk = 0xFF000000u;

// Builds a style with the font cells for the given size, black text and a green background.
// withBackground is left at its default, which draws no box, as the size-200 test shows.
GlyphStyle plainStyle(int32_t size) {
    GlyphStyle s;
    s.cells = ComputeFontCells(size);
    s.textColour = 0x000000;
    s.backgroundColour = 0x00FF00;
    return s;
}

// Each case draws a run of n pixels ending at column x on line y of a 10 by 6 picture. For
// example, x = 5 and n = 3 ink columns 3 to 5. The cases show that a run is skipped whole unless n
// > 0, x >= n, x < width and 0 <= y < height.
TEST(OverlayDraw, RunsAreWrittenWholeOrSkippedWhole) {
    struct Case {
        int32_t x, y, n;
        Box drawn;  // empty when skipped
    } cases[] = {
        {5, 2, 3, {3, 5, 2, 2}}, {3, 0, 3, {1, 3, 0, 0}},  // x == n: starts at column 1
        {2, 0, 3, {}},                                     // x == n - 1 would touch column 0: skipped
        {1, 0, 3, {}},                                     // would start left of column 0
        {9, 5, 10, {}},          {9, 5, 9, {1, 9, 5, 5}},  // ends on the last column
        {10, 5, 2, {}},                                    // x == width
        {5, -1, 2, {}},          {5, 6, 2, {}},            // y == height
        {5, 5, 2, {4, 5, 5, 5}}, {5, 3, 0, {}},           {5, 3, -2, {}},
    };
    for (const Case& c : cases) {
        // Ten 4-byte pixels plus 8 padding bytes give a 48-byte pitch. That is why bytes 40 to 47
        // of each row must keep their 0xAB fill.
        HostLayout layout(Picture(10, 6), false, 8);
        DrawRun(layout.buffer, c.x, c.y, 0x123456, c.n);
        Picture p = layout.picture();
        EXPECT_EQ(inkBox(p, kWhite), c.drawn) << c.x << "," << c.y << "," << c.n;
        if (!c.drawn.empty()) {
            // The colour 0x123456 is stored with 0xFF in the top byte.
            EXPECT_EQ(p.at(c.drawn.left, c.drawn.bottom), 0xFF123456u);
        }
        // The padding after each line is never touched.
        for (int32_t r = 0; r < 6; ++r)
            for (int32_t i = 40; i < 48; ++i) ASSERT_EQ(layout.memory[size_t(r) * 48 + i], 0xAB);
    }
}

TEST(OverlayDraw, ColourWordInMemory) {
    HostLayout layout(Picture(4, 1), true);
    DrawRun(layout.buffer, 1, 0, 0xFF8000, 1);
    // Pixel 1 starts at byte 4. 0xFF8000 lands as bytes 00 80 FF followed by FF, which reads back
    // as 0xFFFF8000 on a little-endian host.
    const uint8_t expected[4] = {0x00, 0x80, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(&layout.memory[4], expected, 4), 0);
    uint32_t word;
    std::memcpy(&word, &layout.memory[4], 4);
    EXPECT_EQ(word, 0xFFFF8000u);
}

TEST(OverlayDraw, EveryGlyphOfTheFontAtOnePixelPerCell) {
    // Each pattern holds 7 rows of 5 cells, separated by '/', with '#' marking ink. Codes 0 to 9
    // are digits, and 10 and 11 are two further glyphs.
    const char* glyphs[kGlyphCount] = {
        "#####/#...#/#...#/#...#/#...#/#...#/#####", "....#/....#/....#/....#/....#/....#/....#",
        "#####/....#/....#/#####/#..../#..../#####", "#####/....#/....#/#####/....#/....#/#####",
        "#...#/#...#/#...#/#####/....#/....#/....#", "#####/#..../#..../#####/....#/....#/#####",
        "#####/#..../#..../#####/#...#/#...#/#####", "#####/....#/....#/....#/....#/....#/....#",
        "#####/#...#/#...#/#####/#...#/#...#/#####", "#####/#...#/#...#/#####/....#/....#/....#",
        "..#../.###./..#../...../..#../.###./..#..", "...../...../...../...../..#../.###./..#..",
    };
    for (int code = 0; code < kGlyphCount; ++code) {
        HostLayout layout(Picture(12, 12), true);
        DrawGlyph(layout.buffer, 3, 2, code, plainStyle(100));
        Picture p = layout.picture();
        EXPECT_EQ(art(p, Box{3, 7, 2, 8}, kInk), glyphs[code]) << code;
        Box ink = inkBox(p, kWhite);
        EXPECT_TRUE(ink.left >= 3 && ink.right <= 7 && ink.bottom >= 2 && ink.top <= 8) << code;
    }
}

TEST(OverlayDraw, UnevenCellsAtSize150) {
    HostLayout layout(Picture(20, 20), false);
    DrawGlyph(layout.buffer, 5, 4, 8, plainStyle(150));
    Picture p = layout.picture();
    // Widths 1,2,1,2,1 from column 5 - 1 + 1; heights 1,2,1,2,1,2,1 with row 7 ending on line 4.
    EXPECT_EQ(inkBox(p, kWhite), (Box{5, 11, 4, 13}));
    EXPECT_EQ(art(p, Box{5, 11, 4, 13}, kInk),
              "#######/#.....#/#.....#/#.....#/#######/#######/#.....#/#.....#/#.....#/#######");
}

TEST(OverlayDraw, GlyphAndBackgroundBoxAtSize200) {
    HostLayout layout(Picture(720, 576), true);
    GlyphStyle s = plainStyle(200);
    DrawGlyph(layout.buffer, 276, 135, 0, s);
    Picture p = layout.picture();
    EXPECT_EQ(inkBox(p, kWhite), (Box{275, 284, 134, 147}));

    s.withBackground = true;  // e = floor(18 * 0.2) = 3
    HostLayout boxed(Picture(720, 576), true);
    DrawGlyph(boxed.buffer, 276, 135, 0, s);
    Picture q = boxed.picture();
    // The background box extends the glyph box by one column on the left, three on the right, two
    // lines below its bottom and five above its top.
    EXPECT_EQ(inkBox(q, kWhite), (Box{274, 287, 132, 152}));
    for (int32_t y = 132; y <= 152; ++y)
        for (int32_t x = 274; x <= 287; ++x) {
            // Inside the box, a pixel is ink where the unboxed glyph had ink and green 0xFF00FF00
            // everywhere else, so the box never covers the glyph.
            bool glyph = x >= 275 && x <= 284 && y >= 134 && y <= 147 && p.at(x, y) == kInk;
            ASSERT_EQ(q.at(x, y), glyph ? kInk : 0xFF00FF00u) << x << "," << y;
        }
}

TEST(OverlayDraw, CharactersAtTheLeftEdgeLoseWholeRuns) {
    // Size 200: column 1 of a glyph at x = 1 would cover columns 0 and 1 (x < n): that run goes,
    // columns 2 to 9 stay. At x = 2 the glyph is whole.
    for (int32_t x : {1, 2}) {
        HostLayout layout(Picture(30, 30), true);
        DrawGlyph(layout.buffer, x, 10, 0, plainStyle(200));
        Picture p = layout.picture();
        // At x = 1 the lost first column moves the left edge to column 2. The right edge is x + 8
        // in both cases.
        EXPECT_EQ(inkBox(p, kWhite), (Box{x == 1 ? 2 : 1, x + 8, 9, 22})) << x;
    }
}

TEST(OverlayDraw, SamePictureOnBothOriginsAndAnyPitch) {
    OverlaySettings s = makeOverlaySettings(overlayDefaults(), 720, 720, 576, 25.0);
    s.withBackground = true;
    // The second field counts milliseconds, as the rollover case below shows: 3725960 ms is 1 h 2
    // min 5.96 s.
    FrameTiming t{1234, 3725960};
    LocalDateTime now{2024, 12, 24, 13, 5, 9};
    HostLayout top(Picture(720, 576), false);
    // The bottom-origin picture has 12 padding bytes per line, giving a pitch of 2880 + 12 = 2892.
    // Both row order and pitch handling must yield the same picture and leave the padding at 0xAB.
    HostLayout bottom(Picture(720, 576), true, 12);
    drawOverlay(top.buffer, s, t, now);
    drawOverlay(bottom.buffer, s, t, now);
    Picture p = top.picture();
    EXPECT_EQ(p, bottom.picture());
    EXPECT_FALSE(inkBox(p, kWhite).empty());
    for (int32_t r = 0; r < 576; ++r)
        for (int32_t i = 2880; i < 2892; ++i) ASSERT_EQ(bottom.memory[size_t(r) * 2892 + i], 0xAB);
}

TEST(OverlayDraw, DefaultFrameNumberPlacement) {
    OverlayParamValues v = overlayDefaults();
    // With current time and time code switched off, only the frame number is drawn.
    v[kParamShowCurrentTime] = 0;
    v[kParamShowTimeCode] = 0;
    OverlaySettings s = makeOverlaySettings(v, 720, 720, 576, 25.0);
    HostLayout layout(Picture(720, 576), false);
    drawOverlay(layout.buffer, s, FrameTiming{1234, 0}, LocalDateTime{});
    Picture p = layout.picture();
    // Twelve characters 14 pixels apart; the first covers columns 275 ... 284, lines 134 ... 147.
    EXPECT_EQ(inkBox(p, kWhite), (Box{275, 276 + 11 * 14 + 8, 134, 147}));
    // Limiting the search to columns 0 to 288 isolates the first character.
    EXPECT_EQ(inkBox(p, kWhite, Box{0, 288, 0, 575}), (Box{275, 284, 134, 147}));
    // The last glyph is a 4.
    EXPECT_EQ(art(p, Box{429, 438, 134, 147}, kInk),
              "##......##/##......##/##......##/##......##/##......##/##......##/##########/##########/"
              "........##/........##/........##/........##/........##/........##");
}

TEST(OverlayDraw, ItemsSwitchedOffAndTimeCodeDatePartAlone) {
    OverlayParamValues v = overlayDefaults();
    v[kParamShowCurrentTime] = 0;
    v[kParamShowFrameNumber] = 0;
    v[kParamShowTimeCode] = 0;
    OverlaySettings s = makeOverlaySettings(v, 720, 720, 576, 25.0);
    HostLayout none(Picture(720, 576), false);
    drawOverlay(none.buffer, s, FrameTiming{5, 3725960}, LocalDateTime{});
    EXPECT_TRUE(inkBox(none.picture(), kWhite).empty());

    // After a day rollover the time code's date part "01.00.00" is drawn even with "Timestamp" off.
    HostLayout rolled(Picture(720, 576), false);
    // 24 * 3600 * 1000 + 5000 ms is one day and five seconds. The eight characters sit 14 pixels
    // apart, so the box ends at 283 + 98 + 8 = 389.
    drawOverlay(rolled.buffer, s, FrameTiming{5, 24 * 3600 * 1000 + 5000}, LocalDateTime{});
    EXPECT_EQ(inkBox(rolled.picture(), kWhite), (Box{282, 283 + 7 * 14 + 8, 278, 291}));
}

TEST(OverlayDraw, OnlyThirtyTwoBitBuffersWithWholeLinesAreDrawnOn) {
    OverlaySettings s = makeOverlaySettings(overlayDefaults(), 720, 720, 576, 25.0);
    struct Case {
        int32_t bits, pitchDelta;
        bool nullData;
    } cases[] = {{24, 0, false}, {16, 0, false}, {0, 0, false}, {32, -4, false}, {32, 0, true}};
    for (const Case& c : cases) {
        HostLayout layout(Picture(720, 576), false, 0, c.bits);
        layout.buffer.pitch += c.pitchDelta;
        if (c.nullData) layout.buffer.data = nullptr;
        std::vector<uint8_t> before = layout.memory;
        drawOverlay(layout.buffer, s, FrameTiming{1, 1000}, LocalDateTime{2024, 1, 1, 1, 1, 1});
        // DrawRun is also called, so the guard is checked for single runs as well as for whole
        // overlays.
        DrawRun(layout.buffer, 10, 10, 0, 5);
        EXPECT_EQ(layout.memory, before) << c.bits << " " << c.pitchDelta;
    }
}

TEST(OverlayDraw, CodesOutsideTheFontDrawNothing) {
    HostLayout layout(Picture(40, 40), false);
    // -1 lies below the font's codes, and 12 and 100 lie at or past kGlyphCount.
    for (int code : {-1, 12, 100}) DrawGlyph(layout.buffer, 20, 20, code, plainStyle(200));
    EXPECT_TRUE(inkBox(layout.picture(), kWhite).empty());
}

}  // namespace
