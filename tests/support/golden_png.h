#pragma once
// Golden pictures: small PNG files kept in the source tree, and the comparison of a test's picture
// with one of them. On a mismatch the expected picture, the actual one (both made opaque, so that a
// viewer shows them) and a difference picture are written into the build's "golden-failures" folder,
// and the failure message names the three files.
// A golden test that finds FX_UPDATE_GOLDEN=1 in the environment (updatingGoldenPictures()) writes
// its golden files anew before it compares.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// 32-bit pixels 0xAARRGGBB (blue, green, red, alpha in memory), top line first, `pitch` pixels from
// the start of one line to the next.
struct PixelView {
    const uint32_t* pixels = nullptr;
    int32_t width = 0, height = 0;
    ptrdiff_t pitch = 0;
};
inline PixelView packedPixels(const std::vector<uint32_t>& pixels, int32_t width, int32_t height) {
    return {pixels.data(), width, height, width};
}

// PNG files of such pixels (alpha kept). Paths may be absolute Linux paths in every build.
bool savePngFile(const std::string& path, PixelView picture);
bool loadPngFile(const std::string& path, int32_t& width, int32_t& height, std::vector<uint32_t>& pixels);

bool updatingGoldenPictures();

// Compares `actual` with the PNG at `goldenPath`, pixel for pixel. `label` tells apart several
// pictures compared with one golden file (it becomes part of the written files' names).
::testing::AssertionResult matchesGoldenPng(const std::string& goldenPath, PixelView actual,
                                            const std::string& label = "");

// The difference picture: pixels that match show the expected picture at a quarter of its
// brightness, pixels that differ are magenta. Both pictures have the size of `expected`.
std::vector<uint32_t> differencePicture(PixelView expected, PixelView actual);
