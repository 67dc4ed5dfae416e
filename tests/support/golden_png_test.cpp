// The golden comparison: a match writes nothing; a mismatch names the pixels and writes the
// expected, actual and difference pictures where its message says.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/golden_png.h"

namespace {

// The three files a mismatch under one base name writes, all inside FX_GOLDEN_FAILURE_DIR rather
// than the test's temporary folder.
struct Written {
    std::string expected, actual, diff;
};
// The tests expect the base to be the golden file's stem, joined to the label by a hyphen when
// there is one: golden_3x2.png with "check" gives golden_3x2-check, and missing.png with no label
// gives missing.
Written filesOf(const std::string& base) {
    const std::string folder = FX_GOLDEN_FAILURE_DIR;
    return {folder + "/" + base + ".expected.png", folder + "/" + base + ".actual.png",
            folder + "/" + base + ".diff.png"};
}

class GoldenPngTest : public ::testing::Test {
protected:
    // The golden picture is written fresh for every test. Pictures left by an earlier mismatch are
    // removed, so that the exists checks see only what this test writes.
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path().string() + "/fx-golden-test";
        std::filesystem::create_directories(folder_);
        golden_ = folder_ + "/golden_3x2.png";
        ASSERT_TRUE(savePngFile(golden_, packedPixels(picture_, 3, 2)));
        for (const std::string& f : {written_.expected, written_.actual, written_.diff}) std::filesystem::remove(f);
    }
    // Only the temporary folder goes. The failure pictures live elsewhere, which is why SetUp and
    // the last test remove them by hand.
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Row by row, so pixel (x, y) is index 3 * y + x.
    std::vector<uint32_t> picture_{0xFF102030u, 0x80405060u, 0x00FFFFFFu,  // alpha 0x80 and 0 are kept
                                   0xFF000000u, 0xFFFFFFFFu, 0xFF0A0B0Cu};
    std::string folder_, golden_;
    Written written_ = filesOf("golden_3x2-check");
};

TEST_F(GoldenPngTest, MatchWritesNothing) {
    EXPECT_TRUE(matchesGoldenPng(golden_, packedPixels(picture_, 3, 2), "check"));
    EXPECT_FALSE(std::filesystem::exists(written_.actual));
}

TEST_F(GoldenPngTest, MismatchNamesThePixelsAndWritesThreePictures) {
    std::vector<uint32_t> changed = picture_;
    // Index 5 is 3 * 1 + 2.
    changed[5] = 0xFF0A0B0Du;  // x 2, y 1
    changed[2] = 0x01FFFFFFu;  // x 2, y 0: only alpha differs
    const ::testing::AssertionResult r = matchesGoldenPng(golden_, packedPixels(changed, 3, 2), "check");
    ASSERT_FALSE(r);
    const std::string message = r.message();
    // The first difference is counted in row order, so index 2 is named before index 5.
    EXPECT_NE(message.find("2 of 6 pixels differ"), std::string::npos) << message;
    EXPECT_NE(message.find("the first at x 2, y 0 (expected 0x00FFFFFF, got 0x01FFFFFF)"), std::string::npos)
        << message;
    for (const std::string& f : {written_.expected, written_.actual, written_.diff})
        EXPECT_NE(message.find(f), std::string::npos) << f << " not named in: " << message;

    int32_t w = 0, h = 0;
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(loadPngFile(written_.diff, w, h, pixels));
    // A pixel that matches is shown at a quarter of the expected value: 0x102030 gives 0x04080C,
    // and white gives 0x3F3F3F. A pixel that differs is shown as 0xFF00FF.
    EXPECT_EQ(pixels, (std::vector<uint32_t>{0xFF04080Cu, 0xFF101418u, 0xFFFF00FFu,  // same: a quarter, opaque
                                             0xFF000000u, 0xFF3F3F3Fu, 0xFFFF00FFu}));
    ASSERT_TRUE(loadPngFile(written_.actual, w, h, pixels));  // opaque, so that a viewer shows it
    // Alpha is forced to 0xFF, so the alpha-only change at index 2 reads back as plain white.
    EXPECT_EQ(pixels,
              (std::vector<uint32_t>{0xFF102030u, 0xFF405060u, 0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu, 0xFF0A0B0Du}));
    ASSERT_TRUE(loadPngFile(written_.expected, w, h, pixels));
    // The expected picture is opaque as well: the golden 0x80405060 reads back as 0xFF405060.
    EXPECT_EQ(pixels[1], 0xFF405060u);

    // A later match removes the pictures of the mismatch.
    EXPECT_TRUE(matchesGoldenPng(golden_, packedPixels(picture_, 3, 2), "check"));
    EXPECT_FALSE(std::filesystem::exists(written_.diff));
}

// The golden picture is 3x2 and the new one is 4x2.
TEST_F(GoldenPngTest, OtherSizeOrMissingGoldenIsReported) {
    const std::vector<uint32_t> wide(8, 0xFF000000u);
    ::testing::AssertionResult r = matchesGoldenPng(golden_, packedPixels(wide, 4, 2), "check");
    ASSERT_FALSE(r);
    EXPECT_NE(std::string(r.message()).find("the picture is 4x2, the golden picture"), std::string::npos)
        << r.message();
    int32_t w = 0, h = 0;
    std::vector<uint32_t> pixels;
    EXPECT_TRUE(loadPngFile(written_.actual, w, h, pixels) && w == 4 && h == 2);
    EXPECT_TRUE(std::filesystem::exists(written_.expected));
    ASSERT_TRUE(loadPngFile(written_.diff, w, h, pixels));  // over the expected picture's size
    // The golden picture is black only at index 3 (x 0, y 1), and every pixel of the wide picture
    // is black. A quarter of black is still black.
    EXPECT_EQ(pixels[3], 0xFF000000u);                      // the one pixel the two have in common
    EXPECT_EQ(pixels[0], 0xFFFF00FFu);

    // Without a label the base is just the golden file's stem. The actual picture is written even
    // though there is nothing to compare it with.
    r = matchesGoldenPng(folder_ + "/missing.png", packedPixels(picture_, 3, 2));
    ASSERT_FALSE(r);
    EXPECT_NE(std::string(r.message()).find("cannot read the golden picture"), std::string::npos) << r.message();
    EXPECT_TRUE(std::filesystem::exists(filesOf("missing").actual));
    // TearDown does not reach the failure folder, so this file would otherwise stay behind for
    // later runs.
    std::filesystem::remove(filesOf("missing").actual);
}

}  // namespace
