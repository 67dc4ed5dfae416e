// The bitmap check and the common size of a run procedure's two bitmaps.
#include <gtest/gtest.h>

#include <cstdint>

#include "tests/support/plain_vbitmap.h"
#include "vdfilter/bitmaps.h"

namespace {

// The pixels behind each bitmap whose data is not null. The check only compares the pointer with
// null, so the size is never tested.
uint32_t gPixels[16];

// Data defaults to gPixels, so a case that passes nullptr tests the missing-pixels rule alone.
PlainVBitmap bitmap(int32_t w, int32_t h, PixOffset pitch, int32_t depth = 32, void* data = gPixels) {
    PlainVBitmap b;
    b.data = data;
    b.depth = depth;
    b.w = w;
    b.h = h;
    b.pitch = pitch;
    return b;
}

}  // namespace

// For a width of 3 a row is 12 bytes, so a pitch of 12 or -12 passes and 11 or -11 fails.
TEST(VdFilterBitmaps, UsableWhenA32BitLoopMayTouchIt) {
    const struct Case {
        const char* name;
        PlainVBitmap b;
        bool usable;
    } cases[] = {
        {"rows side by side", bitmap(3, 2, 12), true},
        {"bottom line first", bitmap(3, 2, -12), true},
        {"padded rows", bitmap(3, 2, 16), true},
        {"padded rows, bottom line first", bitmap(3, 2, -16), true},
        {"one pixel", bitmap(1, 1, 4), true},
        {"no pixels", bitmap(3, 2, 12, 32, nullptr), false},
        {"24 bits per pixel", bitmap(3, 2, 12, 24), false},
        {"16 bits per pixel", bitmap(3, 2, 12, 16), false},
        {"no width", bitmap(0, 2, 12), false},
        {"no height", bitmap(3, 0, 12), false},
        {"negative width", bitmap(-3, 2, 12), false},
        {"negative height", bitmap(3, -2, 12), false},
        {"pitch a byte short of a row", bitmap(3, 2, 11), false},
        {"pitch a byte short, bottom line first", bitmap(3, 2, -11), false},
        {"no pitch", bitmap(3, 2, 0), false},
        // A row of 2^32 bytes: a 32-bit product of width and 4 would wrap to 0 and pass.
        {"row longer than any 32-bit pitch", bitmap(0x40000000, 1, 0x7FFFFFFF), false},
    };
    // A null bitmap is refused before any field is read.
    for (const Case& c : cases) EXPECT_EQ(usable32BitBitmap(&c.b), c.usable) << c.name;
    EXPECT_FALSE(usable32BitBitmap(nullptr));
}

// The tall bitmap's pitch of -8 is exactly one row of 2 pixels, bottom line first.
TEST(VdFilterBitmaps, CommonSizeIsTheSmallerOfEachWhenBothAreUsable) {
    const PlainVBitmap wide = bitmap(4, 2, 16), tall = bitmap(2, 4, -8), unusable = bitmap(4, 4, 16, 24);
    const struct Case {
        const char* name;
        const VBitmap* src;
        const VBitmap* dst;
        int32_t width, height;
    } cases[] = {
        {"same bitmap", &wide, &wide, 4, 2},
        {"wide source, tall destination", &wide, &tall, 2, 2},
        {"tall source, wide destination", &tall, &wide, 2, 2},
        {"unusable destination", &wide, &unusable, 0, 0},
        {"unusable source", &unusable, &tall, 0, 0},
        {"no destination", &wide, nullptr, 0, 0},
        {"no source", nullptr, &wide, 0, 0},
    };
    for (const Case& c : cases) {
        const CommonSize size = commonSize(c.src, c.dst);
        EXPECT_EQ(size.width, c.width) << c.name;
        EXPECT_EQ(size.height, c.height) << c.name;
        // Every case here has width and height both zero or both positive, so empty() follows the
        // width alone.
        EXPECT_EQ(size.empty(), c.width == 0) << c.name;
    }
}
