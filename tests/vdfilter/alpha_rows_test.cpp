// The alpha rows: colour from one row, alpha from another, at every width around the four-pixel
// step, into a row of its own and over either input.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "vdfilter/alpha_rows.h"

namespace {

// The three rows of one call. Each holds a pixel more than the width and starts a byte into its
// buffer, so that a write past the row or an access that needs aligned rows shows.
struct Rows {
    std::vector<uint8_t> colour, alpha, out;
    explicit Rows(int width) : colour(size_t(4 * width + 5)), alpha(colour.size()), out(colour.size(), 0xEE) {
        for (size_t i = 0; i < colour.size(); ++i) {
            colour[i] = uint8_t(17 * i + 3);
            alpha[i] = uint8_t(29 * i + 200);
        }
    }
};

uint32_t pixel(const std::vector<uint8_t>& row, int x) {
    uint32_t v;
    std::memcpy(&v, row.data() + 1 + 4 * x, 4);
    return v;
}

}  // namespace

TEST(VdFilterAlphaRows, ColourOfOneRowAlphaOfTheOther) {
    const struct Target {
        const char* name;
        std::vector<uint8_t> Rows::*row;
    } targets[] = {
        {"a row of its own", &Rows::out}, {"over the colour row", &Rows::colour}, {"over the alpha row", &Rows::alpha}};
    for (const Target& t : targets) {
        for (int width = 0; width <= 13; ++width) {
            SCOPED_TRACE(testing::Message() << t.name << ", width " << width);
            Rows rows(width);
            const Rows before = rows;
            std::vector<uint8_t>& out = rows.*t.row;
            mergeAlphaRow(out.data() + 1, rows.colour.data() + 1, rows.alpha.data() + 1, width);
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(pixel(out, x),
                          (pixel(before.colour, x) & 0x00FFFFFFu) | (pixel(before.alpha, x) & 0xFF000000u))
                    << "pixel " << x;
            const std::vector<uint8_t>& original = before.*t.row;
            EXPECT_EQ(out[0], original[0]) << "the byte before the row";
            EXPECT_EQ(pixel(out, width), pixel(original, width)) << "the pixel after the row";
        }
    }
}

TEST(VdFilterAlphaRows, NoWidthWritesNothing) {
    for (const int width : {0, -4}) {
        Rows rows(4);
        const std::vector<uint8_t> before = rows.out;
        mergeAlphaRow(rows.out.data(), rows.colour.data(), rows.alpha.data(), width);
        EXPECT_EQ(rows.out, before) << "width " << width;
    }
}
