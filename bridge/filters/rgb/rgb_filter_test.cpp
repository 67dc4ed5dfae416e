// The red/green/blue filter's portable part: the pixel cases, the kernels of every instruction set, the
// script text and the script function, the procedures.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "bridge/filters/rgb/rgb_filter.h"
#include "bridge/filters/rgb/rgb_kernels.h"
#include "tests/support/instruction_sets.h"

namespace {

uint32_t adjustOne(uint32_t pixel, int32_t r, int32_t g, int32_t b) {
    uint32_t out = 0;
    rgbAdjustPixels(reinterpret_cast<const uint8_t*>(&pixel), 4, reinterpret_cast<uint8_t*>(&out), 4, 1, 1, r, g, b);
    return out;
}

}  // namespace

TEST(RgbAdjustPixels, ChannelCases) {
    struct Case {
        uint32_t in;
        int32_t r, g, b;
        uint32_t out;
    } cases[] = {
        {0xFFC80000u, 100, 0, 0, 0xFFFF0000u},      // red 200 doubled: cut at 255
        {0x00640000u, 100, 0, 0, 0x00C80000u},      // red 100 doubled: 200; alpha 0 stays
        {0x7F1020FFu, 0, 0, -100, 0x7F102000u},     // blue removed
        {0x12345678u, 0, 0, 0, 0x12345678u},        // all zero: the source
        {0xAB0A0A0Au, 200, 200, 200, 0xAB1E1E1Eu},  // tripled
        {0xAB0B0B0Bu, -50, -50, -50, 0xAB050505u},  // halved, truncating
        {0x01FFFFFFu, 200, -100, 50, 0x01FF00FFu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(adjustOne(c.in, c.r, c.g, c.b), c.out)
            << std::hex << c.in << " " << std::dec << c.r << "," << c.g << "," << c.b;
}

// The row kernels of each instruction set, where this processor runs them.
class RgbKernels : public KernelTest {};
FX_INSTRUCTION_SET_SUITE(RgbKernels);

// Every channel value under a table of settings, at every width from 1 to 301 (the kernel's steps and
// every tail), and one pixel at a time, against the formula written out:
// min(255, c * (change + 100) / 100), alpha copied.
TEST_P(RgbKernels, EveryValueAtEveryWidthMatchesTheWrittenOutFormula) {
    const int32_t settings[][3] = {{0, 0, 0},    {-100, -100, -100}, {200, 200, 200}, {100, 100, 100},
                                   {-1, 1, 99},  {-99, -50, -37},    {101, 150, 199}, {33, 67, 17},
                                   {-20, 0, 35}, {43, -83, 117},     {7, 193, -63},   {-300, 500, 0}};
    constexpr int kMaxWidth = 301;  // every value in the steps, and every tail
    std::vector<uint32_t> src(kMaxWidth);
    for (int i = 0; i < kMaxWidth; ++i) {
        const uint32_t v = uint32_t(i) & 0xFF;
        src[size_t(i)] = (255 - v) << 24 | v << 16 | ((v * 7 + 3) & 0xFF) << 8 | ((v * 13 + 5) & 0xFF);
    }
    auto formula = [](uint32_t c, int32_t change) {
        const int32_t f = change < -100 ? 0 : change > 200 ? 300 : change + 100;
        const uint32_t v = c * uint32_t(f) / 100;
        return v > 255 ? 255u : v;
    };
    for (const auto& s : settings) {
        const RgbGains gains = rgbGainsOf(s[0], s[1], s[2]);
        std::vector<uint32_t> want(kMaxWidth);
        for (int i = 0; i < kMaxWidth; ++i) {
            const uint32_t p = src[size_t(i)];
            want[size_t(i)] = (p & 0xFF000000u) | formula((p >> 16) & 0xFF, s[0]) << 16 |
                              formula((p >> 8) & 0xFF, s[1]) << 8 | formula(p & 0xFF, s[2]);
            const uint32_t single = adjustOne(p, s[0], s[1], s[2]);
            ASSERT_EQ(single, want[size_t(i)]) << "pixel " << i << " alone with " << s[0] << "," << s[1] << "," << s[2];
        }
        for (int width = 1; width <= kMaxWidth; ++width) {
            std::vector<uint32_t> got(size_t(width) + 1, 0xCCCCCCCCu);
            rgbAdjustRows(reinterpret_cast<const uint8_t*>(src.data()), 0, reinterpret_cast<uint8_t*>(got.data()), 0,
                          width, 1, gains, GetParam());
            for (int i = 0; i < width; ++i)
                ASSERT_EQ(got[size_t(i)], want[size_t(i)])
                    << "pixel " << i << " of " << width << " with " << s[0] << "," << s[1] << "," << s[2];
            ASSERT_EQ(got[size_t(width)], 0xCCCCCCCCu) << "nothing written after the row of " << width;
        }
    }
}

TEST(RgbAdjustPixels, ValuesOutsideTheRangeAreClampedSoNoChannelSpills) {
    // -300 would be a negative factor; 500 a factor that overflows into the next channel.
    EXPECT_EQ(adjustOne(0x80404040u, -300, 0, 0), 0x80004040u);
    EXPECT_EQ(adjustOne(0x80404040u, 0, 500, 0), 0x8040C040u);  // as 200: tripled
    EXPECT_EQ(adjustOne(0x80404040u, INT32_MIN, INT32_MAX, 0), 0x8000C040u);
}

TEST(RgbAdjustPixels, RowsFollowEachBuffersPitchAndPaddingIsUntouched) {
    // 2 x 2 source with pitch 12 (4 bytes of padding), destination pitch 16.
    std::vector<uint32_t> src = {0x00640000u, 0x00000064u, 0xDEADBEEFu, 0x00006400u, 0x00646464u, 0xDEADBEEFu};
    std::vector<uint32_t> dst(8, 0xCCCCCCCCu);
    rgbAdjustPixels(reinterpret_cast<const uint8_t*>(src.data()), 12, reinterpret_cast<uint8_t*>(dst.data()), 16, 2, 2,
                    100, 0, -100);
    EXPECT_EQ(dst, (std::vector<uint32_t>{0x00C80000u, 0x00000000u, 0xCCCCCCCCu, 0xCCCCCCCCu, 0x00006400u, 0x00C86400u,
                                          0xCCCCCCCCu, 0xCCCCCCCCu}));
}

TEST(RgbAdjustScript, TextIsBoundedByTheBufferLength) {
    RgbAdjustData d{nullptr, -20, 0, 35};
    FilterActivation fa{};
    fa.filter_data = &d;
    char buffer[64];
    EXPECT_TRUE(rgbAdjustScriptText(&fa, nullptr, buffer, int(sizeof(buffer))));
    EXPECT_STREQ(buffer, "Config(-20, 0, 35)");

    char small[10];
    std::memset(small, 'x', sizeof(small));
    EXPECT_TRUE(rgbAdjustScriptText(&fa, nullptr, small, 8));
    EXPECT_STREQ(small, "Config(");  // 7 characters and the terminator
    EXPECT_EQ(small[8], 'x');

    EXPECT_FALSE(rgbAdjustScriptText(&fa, nullptr, small, 0));
    EXPECT_FALSE(rgbAdjustScriptText(&fa, nullptr, nullptr, 10));
}

TEST(RgbAdjustScript, ConfigSetsTheThreeValuesClampedToTheDialogRange) {
    RgbAdjustData d{nullptr, 1, 2, 3};
    FilterActivation fa{};
    fa.filter_data = &d;
    ScriptObject* object = rgbAdjustScriptObject();
    ASSERT_STREQ(object->func_list[0].name, "Config");
    ScriptValue args[3] = {};
    args[0].i = -20;
    args[1].i = 0;
    args[2].i = 35;
    object->func_list[0].func_ptr(nullptr, &fa, args, 3);
    EXPECT_EQ(d.red, -20);
    EXPECT_EQ(d.green, 0);
    EXPECT_EQ(d.blue, 35);

    args[0].i = -101;
    args[1].i = 201;
    args[2].i = 200;
    object->func_list[0].func_ptr(nullptr, &fa, args, 3);
    EXPECT_EQ(d.red, -100);
    EXPECT_EQ(d.green, 200);
    EXPECT_EQ(d.blue, 200);

    object->func_list[0].func_ptr(nullptr, &fa, args, 1);  // fewer arguments: only those given
    EXPECT_EQ(d.red, -100);
}

TEST(RgbAdjustProcs, InitZeroesTheValuesAndRunRefusesBadBitmaps) {
    RgbAdjustData d{nullptr, 5, 6, 7};
    FilterActivation fa{};
    fa.filter_data = &d;
    EXPECT_EQ(rgbAdjustInit(&fa, nullptr), 0);
    EXPECT_EQ(d.red, 0);
    EXPECT_EQ(d.green, 0);
    EXPECT_EQ(d.blue, 0);
    EXPECT_EQ(rgbAdjustRun(&fa, nullptr), 0);  // no bitmaps: nothing touched
    EXPECT_EQ(rgbAdjustRun(nullptr, nullptr), 0);
}
