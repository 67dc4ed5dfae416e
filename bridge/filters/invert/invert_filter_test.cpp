// The invert filter's portable part: its pixels over buffers of either row order, and its run
// procedure on the bitmaps a host hands it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "bridge/filters/invert/invert_filter.h"
#include "tests/support/plain_vbitmap.h"

namespace {

TEST(InvertPixels, ColourInvertedAlphaKeptEachBufferWithItsOwnPitch) {
    const uint32_t in[2][3] = {{0xFF000000u, 0x00FFFFFFu, 0x80123456u}, {0x7F102030u, 0x01FEDCBAu, 0xFFFFFFFFu}};
    // The destination's rows are 4 pixels apart and stored the other way up (negative pitch).
    std::vector<uint32_t> out(8, 0xDEADBEEFu);
    invertPixels(reinterpret_cast<const uint8_t*>(in), 12, reinterpret_cast<uint8_t*>(out.data() + 4), -16, 3, 2);
    const std::vector<uint32_t> want = {0x7FEFDFCFu, 0x01012345u, 0xFF000000u, 0xDEADBEEFu,
                                        0xFFFFFFFFu, 0x00000000u, 0x80EDCBA9u, 0xDEADBEEFu};
    EXPECT_EQ(out, want);
}

TEST(InvertRun, RunsOnTheCommonPartOfTwo32BitBitmapsAndLeavesOthersAlone) {
    std::vector<uint32_t> src = {0x11223344u, 0x55667788u, 0x99AABBCCu, 0xDDEEFF00u};  // 2 x 2
    struct Case {
        int32_t dstWidth, depth;
        std::vector<uint32_t> want;  // the destination, 1 row of 3 pixels
    } const cases[] = {
        {3, 32, {0x11DDCCBBu, 0x55998877u, 0u}},  // the common part: 2 x 1
        {3, 24, {0u, 0u, 0u}},                    // not 32-bit: left alone
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> dst(3, 0u);
        PlainVBitmap s, d;
        s.data = src.data();
        s.depth = 32;
        s.w = 2;
        s.h = 2;
        s.pitch = 8;
        d.data = dst.data();
        d.depth = c.depth;
        d.w = c.dstWidth;
        d.h = 1;
        d.pitch = 12;
        FilterActivation fa{};
        fa.src = &s;
        fa.dst = &d;
        EXPECT_EQ(invertRun(&fa, nullptr), 0);
        EXPECT_EQ(dst, c.want) << "depth " << c.depth;
    }
    EXPECT_EQ(invertRun(nullptr, nullptr), 0);
}

TEST(InvertDefinition, RunsWithoutDataOrDialogOfItsOwn) {
    const FilterDefinition d = invertDefinition(nullptr);
    EXPECT_STREQ(d.name, "Invert");
    EXPECT_EQ(d.inst_data_size, 0);
    EXPECT_EQ(d.runProc, invertRun);
    EXPECT_EQ(d.configProc, nullptr);
}

}  // namespace
