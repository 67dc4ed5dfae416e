// Aligned rows for a filter that asks for them: kept where the editor's buffer keeps the promise,
// a padded copy for the run where it does not, the pixels back afterwards.
#include "bridge/aligned_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "bridge/vdub_host.h"

namespace {

VDubBitmap over(uint8_t* data, int32_t w, int32_t h, PixOffset pitch) {
    VDubBitmap b;
    b.data = data;
    b.w = w;
    b.h = h;
    b.depth = 32;
    b.pitch = pitch;
    return b;
}

}  // namespace

TEST(AlignedRows, WhichBuffersKeepThePromise) {
    alignas(16) static uint8_t buffer[64 * 4 * 4];
    struct {
        const char* what;
        size_t at;
        int32_t w;
        PixOffset pitch;
        bool aligned;
    } const cases[] = {
        {"16 pixels, rows of 64 bytes", 0, 16, 64, true},
        {"15 pixels in rows of 64 bytes: padding owned", 0, 15, 64, true},
        {"15 pixels in rows of 60 bytes", 0, 15, 60, false},
        {"rows of 80 bytes, start off the boundary", 4, 16, 80, false},
        {"bottom-up rows of 64 bytes", 0, 16, -64, true},
        {"rows of 72 bytes", 0, 16, 72, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(rowsAligned(over(buffer + c.at, c.w, 2, c.pitch)), c.aligned);
    }
}

TEST(AlignedRows, ACopyForTheRunAndThePixelsBack) {
    const int32_t w = 5, h = 3;
    const PixOffset hostPitch = w * 4 + 4;  // rows of 24 bytes: not a multiple of 16
    std::vector<uint8_t> host(size_t(hostPitch * h) + 1);
    for (size_t i = 0; i < host.size(); ++i) host[i] = uint8_t(i);
    uint8_t* const start = host.data() + 1;  // and off the boundary
    const std::vector<uint8_t> before = host;
    VDubBitmap b = over(start, w, h, hostPitch);

    AlignedRows rows;
    ASSERT_TRUE(rows.take(b, true));
    ASSERT_TRUE(rows.holding());
    EXPECT_TRUE(rowsAligned(b));
    EXPECT_EQ(b.pitch, 32);
    EXPECT_EQ(b.modulo, 12);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w * 4; ++x)
            ASSERT_EQ(static_cast<uint8_t*>(b.data)[y * b.pitch + x], start[y * hostPitch + x]) << y << "," << x;
    // The filter writes whole vectors, padding included.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < 32; ++x) static_cast<uint8_t*>(b.data)[y * b.pitch + x] = 0xEE;

    rows.giveBack(b, true);
    EXPECT_FALSE(rows.holding());
    EXPECT_EQ(b.data, start);
    EXPECT_EQ(b.pitch, hostPitch);
    for (size_t i = 0; i < host.size(); ++i) {
        const PixOffset at = PixOffset(i) - 1;
        const bool pixel = at >= 0 && at % hostPitch < w * 4;
        EXPECT_EQ(host[i], pixel ? 0xEE : before[i]) << "byte " << i << ": the host's padding is never written";
    }

    // A run that did not return leaves the host's pixels alone.
    VDubBitmap c = over(start, w, h, hostPitch);
    const std::vector<uint8_t> kept = host;
    ASSERT_TRUE(rows.take(c, true));
    static_cast<uint8_t*>(c.data)[0] = 0x11;
    rows.giveBack(c, false);
    EXPECT_EQ(host, kept);
}
