// The write-back loops and the transfer check, on plain buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "bridge/effects_transfer.h"

namespace {

// A 32-bit pixel buffer of `height` rows, with row r starting at byte r * pitch. The bytes from 4
// * width to pitch at the end of each row are padding that keeps the fill value. For example,
// Buffer(5, 2, 28) holds 56 bytes, and bytes 20 to 27 are row 0's padding.
struct Buffer {
    int32_t width, height, pitch;
    std::vector<uint8_t> bytes;
    Buffer(int32_t w, int32_t h, int32_t p, uint8_t fill = 0xEE)
        : width(w), height(h), pitch(p), bytes(size_t(p) * h, fill) {}
    // Reads the pixel with memcpy, so pitches such as 28 or 20 that are not a multiple of 4 need
    // no aligned access; the value has the machine's byte order.
    uint32_t at(int32_t x, int32_t row) const {
        uint32_t v;
        std::memcpy(&v, bytes.data() + size_t(row) * pitch + 4 * x, 4);
        return v;
    }
    void set(int32_t x, int32_t row, uint32_t v) { std::memcpy(bytes.data() + size_t(row) * pitch + 4 * x, &v, 4); }
    uint8_t* data() { return bytes.data(); }
};

// Each case changes one field of a 720 x 4, 32-bit shape whose pitch 2880 is exactly 720 * 4, and
// names the verdict checkTransfer must give. The pixels array only gives the shape a non-null
// buffer; its size plays no part.
TEST(EffectsTransfer, CheckRefusesWhatTheLoopsCannotTake) {
    static uint8_t pixels[16];
    const ImageShape good{pixels, 720, 4, 2880, 32};
    struct Case {
        const char* name;
        ImageShape src, dst;
        bool force;
        TransferCheck expected;
    };
    auto change = [&](auto edit) {
        ImageShape s = good;
        edit(s);
        return s;
    };
    // The last two cases differ only in force: a source pitch of 3072 over a destination pitch of
    // 2880 is refused only with ForceSameSrcDstSize. Under force, a wider destination pitch passes
    // (second case).
    const Case cases[] = {
        {"same shapes", good, good, false, TransferCheck::Ok},
        {"wider destination pitch with ForceSameSrcDstSize", good, change([](ImageShape& s) { s.pitch = 3072; }), true,
         TransferCheck::Ok},
        {"24-bit source", change([](ImageShape& s) {
             // 2160 is 720 * 3, a whole 24-bit row, so the row fits its pitch and only the depth
             // is refused.
             s.depth = 24;
             s.pitch = 2160;
         }),
         good, false, TransferCheck::NotThirtyTwoBit},
        {"24-bit destination", good, change([](ImageShape& s) { s.depth = 24; }), false,
         TransferCheck::NotThirtyTwoBit},
        {"no buffer", change([](ImageShape& s) { s.buffer = nullptr; }), good, false, TransferCheck::NoBuffer},
        {"row longer than the pitch", change([](ImageShape& s) { s.pitch = 2876; }), good, false,
         TransferCheck::BadShape},
        {"negative pitch", good, change([](ImageShape& s) { s.pitch = -2880; }), false, TransferCheck::BadShape},
        {"empty", change([](ImageShape& s) { s.height = 0; }), good, false, TransferCheck::BadShape},
        {"different heights", good, change([](ImageShape& s) { s.height = 3; }), false, TransferCheck::SizesDiffer},
        {"source pitch wider than destination's, forced", change([](ImageShape& s) { s.pitch = 3072; }), good, true,
         TransferCheck::SourcePitchWider},
        {"source pitch wider, not forced", change([](ImageShape& s) { s.pitch = 3072; }), good, false,
         TransferCheck::Ok},
    };
    for (const Case& c : cases) EXPECT_EQ(checkTransfer(c.src, c.dst, c.force), c.expected) << c.name;
}

TEST(EffectsTransfer, AlphaComesFromTheSourceColourFromTheFilter) {
    // Five pixels: a group of four and one more, so both the wide and the single-pixel loop run.
    Buffer src(5, 2, 24), dst(5, 2, 28, 0x55);
    // Source pitch 24 is five pixels plus 4 bytes; destination pitch 28 leaves 8 padding bytes per
    // row holding 0x55.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x) {
            // The source has alpha 0x80 and the destination has alpha 0, so each expected pixel
            // 0x80123456 + x shows alpha taken from the source and colour kept from the
            // destination.
            src.set(x, y, 0x80000000u | uint32_t(x + 10 * y));
            dst.set(x, y, 0x00123456u + uint32_t(x));
        }
    carrySourceAlpha(src.data(), src.pitch, dst.data(), dst.pitch, 5, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(dst.at(x, y), 0x80123456u + uint32_t(x)) << x << "," << y;
    // The bytes between rows are not touched.
    EXPECT_EQ(dst.bytes[20], 0x55);
    // Bytes 20 and 27 are the first (5 * 4) and last (pitch - 1) padding bytes of row 0.
    EXPECT_EQ(dst.bytes[27], 0x55);
}

// The two images store their rows in opposite orders: memory row y of the destination shows the
// picture line that the source keeps in memory row height - 1 - y, so both its colour (from the
// filter's row) and its alpha come from there.
TEST(EffectsTransfer, FlipTurnsRowsOverWithTheAlphaOfTheSamePictureLine) {
    // Height 3 has a middle row that maps onto itself; height 4 swaps every row.
    for (int32_t height : {3, 4}) {
        Buffer src(6, height, 24), dst(6, height, 28);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 6; ++x) {
                // Alpha 0x10 + y marks the source row, and colour 0x100 * y + x marks the filter
                // row. For height 3, row 0 must read 0x12000200 + x, both marks from row 2.
                src.set(x, y, uint32_t(0x10 + y) << 24);               // alpha tells the source row
                dst.set(x, y, 0xFF000000u | uint32_t(0x100 * y + x));  // the filter's row y
            }
        flipWithSourceAlpha(src.data(), src.pitch, dst.data(), dst.pitch, 6, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 6; ++x) {
                const int from = height - 1 - y;  // the filter row that lands here
                EXPECT_EQ(dst.at(x, y), (uint32_t(0x10 + from) << 24) | uint32_t(0x100 * from + x))
                    << "height " << height << " row " << y;
            }
    }
}

// Rows are written packed at pitch 2880 into a buffer of pitch 3072, so spreadRows moves them
// inside the same buffer. Row r moves forward by r * 192 bytes, so moving row 1 first would
// overwrite the start of row 2 before it is read.
TEST(EffectsTransfer, SpreadRowsMovesEveryRowToTheWiderPitch) {
    const int32_t w = 720, h = 5, p = 2880, q = 3072;
    Buffer buf(w, h, q, 0);
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; ++x) {
            const uint32_t v = uint32_t(r * 1000 + x);
            std::memcpy(buf.data() + size_t(r) * p + 4 * x, &v, 4);
        }
    spreadRows(buf.data(), p, q, w, h);
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; x += 179) EXPECT_EQ(buf.at(x, r), uint32_t(r * 1000 + x)) << r << "," << x;
}

// A target pitch of 8 below the source pitch of 16 is refused, so every byte, including the pixel
// set at (0, 1), must come back unchanged.
TEST(EffectsTransfer, SpreadRowsRefusesANarrowerPitch) {
    Buffer buf(2, 2, 16, 0);
    buf.set(0, 1, 7);
    const std::vector<uint8_t> before = buf.bytes;
    spreadRows(buf.data(), 16, 8, 2, 2);
    EXPECT_EQ(buf.bytes, before);
}

// turnRows takes the row length in bytes (12 = three pixels). Heights 1, 2 and 5 give a single
// row, an even count and an odd count. Destination pitch 20 leaves one padding pixel per row, at x
// = 3, which must keep its 0xEE fill.
TEST(EffectsTransfer, TurnRowsCopiesTheRowsInTheOtherOrderAndLeavesThePadding) {
    for (int32_t h : {1, 2, 5}) {
        SCOPED_TRACE(h);
        Buffer src(3, h, 16, 0), dst(3, h, 20, 0xEE);
        for (int32_t r = 0; r < h; ++r)
            for (int32_t x = 0; x < 3; ++x) src.set(x, r, uint32_t(r * 10 + x));
        turnRows(src.data(), 16, dst.data(), 20, 12, h);
        for (int32_t r = 0; r < h; ++r) {
            for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(dst.at(x, r), uint32_t((h - 1 - r) * 10 + x));
            EXPECT_EQ(dst.at(3, r), 0xEEEEEEEEu) << "row " << r << ": padding untouched";
        }
    }
}

}  // namespace
