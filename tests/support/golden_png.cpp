/*
 * Compares a test's picture with a golden PNG pixel for pixel and, when they differ, leaves
 * pictures to look at. matchesGoldenPng reads the golden file through loadPngFile, which decodes
 * it to packed pixels. It then counts the differing pixels and notes the first. On a match it
 * deletes failure files left by an earlier run. On a mismatch it writes the actual picture through
 * savePngFile, and also the expected and difference pictures when the golden file was read. Every
 * read goes through pixelAt, which honours a view's pitch, and every picture built here is packed,
 * with pitch equal to width.
 */
#include "tests/support/golden_png.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/png_codec.h"

namespace {

uint32_t pixelAt(PixelView p, int32_t x, int32_t y) { return p.pixels[y * p.pitch + x]; }

std::string hex(uint32_t v) {
    char text[16];
    // "0x%08X" prints 10 characters for a 32-bit value, so 16 bytes hold it with the terminator.
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(v));
    return text;
}

// The picture with every alpha at 255, so that a viewer shows the colours of a picture whose alpha
// is 0 (the message and the difference picture still tell alpha differences).
std::vector<uint32_t> opaqueCopy(PixelView p) {
    // The product is taken in size_t, not int32_t.
    std::vector<uint32_t> copy(size_t(p.width) * size_t(p.height));
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x) copy[size_t(y) * p.width + x] = pixelAt(p, x, y) | 0xFF000000u;
    return copy;
}

std::string sizeText(int32_t width, int32_t height) { return std::to_string(width) + "x" + std::to_string(height); }

}  // namespace

bool savePngFile(const std::string& path, PixelView picture) {
    // Rows are copied into a packed buffer because encodePng is given only the width and height,
    // with no pitch.
    std::vector<uint32_t> packed(size_t(picture.width) * size_t(picture.height));
    for (int32_t y = 0; y < picture.height; ++y)
        for (int32_t x = 0; x < picture.width; ++x) packed[size_t(y) * picture.width + x] = pixelAt(picture, x, y);
    const std::vector<uint8_t> file =
        encodePng(reinterpret_cast<const uint8_t*>(packed.data()), picture.width, picture.height);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    // The file is opened and truncated even when encoding gave nothing, so a false result can
    // leave an empty file behind.
    return !file.empty() && out.good();
}

bool loadPngFile(const std::string& path, int32_t& width, int32_t& height, std::vector<uint32_t>& pixels) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<uint8_t> bgra;
    std::string error;
    if (!decodePng(file, width, height, bgra, error)) return false;
    // Each pixel is four decoded bytes, blue, green, red and alpha, copied as they lie. On a
    // little-endian machine each group forms one 0xAARRGGBB value.
    pixels.resize(bgra.size() / 4);
    std::memcpy(pixels.data(), bgra.data(), pixels.size() * 4);
    return true;
}

bool updatingGoldenPictures() {
    const char* value = std::getenv("FX_UPDATE_GOLDEN");
    // Only exactly "1" turns updating on; any other value leaves it off.
    return value && std::string(value) == "1";
}

std::vector<uint32_t> differencePicture(PixelView expected, PixelView actual) {
    std::vector<uint32_t> diff(size_t(expected.width) * size_t(expected.height));
    for (int32_t y = 0; y < expected.height; ++y)
        for (int32_t x = 0; x < expected.width; ++x) {
            const uint32_t e = pixelAt(expected, x, y);
            const bool inside = x < actual.width && y < actual.height;
            // Shifting by 2 and masking each channel to 6 bits quarters it, with alpha made
            // opaque: 0xFF808080 becomes 0xFF202020. Pixels that lie outside the actual picture
            // count as differing.
            diff[size_t(y) * expected.width + x] =
                inside && pixelAt(actual, x, y) == e ? 0xFF000000u | ((e >> 2) & 0x003F3F3Fu) : 0xFFFF00FFu;
        }
    return diff;
}

::testing::AssertionResult matchesGoldenPng(const std::string& goldenPath, PixelView actual, const std::string& label) {
    // Paths with '/' in every build: the Windows builds run under Wine, and the log is read on Linux.
    const std::string folder = FX_GOLDEN_FAILURE_DIR;
    // The stem drops the folder and the extension. "a/frame.png" with the label "top" gives
    // "frame-top".
    std::string base = std::filesystem::path(goldenPath).stem().string();
    if (!label.empty()) base += "-" + label;
    const std::string expectedFile = folder + "/" + base + ".expected.png";
    const std::string actualFile = folder + "/" + base + ".actual.png";
    const std::string diffFile = folder + "/" + base + ".diff.png";

    int32_t width = 0, height = 0;
    std::vector<uint32_t> golden;
    const bool loaded = loadPngFile(goldenPath, width, height, golden);
    const PixelView expected = packedPixels(golden, width, height);

    std::string problem;
    if (!loaded) {
        problem = "cannot read the golden picture " + goldenPath + " (FX_UPDATE_GOLDEN=1 writes it)";
    } else if (width != actual.width || height != actual.height) {
        problem = "the picture is " + sizeText(actual.width, actual.height) + ", the golden picture " + goldenPath +
                  " is " + sizeText(width, height);
    } else {
        size_t count = 0;
        int32_t firstX = -1, firstY = -1;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                if (pixelAt(actual, x, y) != pixelAt(expected, x, y) && count++ == 0) {
                    firstX = x;
                    firstY = y;
                }
        if (count == 0) {
            std::error_code ignored;
            // A match removes failure pictures from an earlier run of this comparison, and a
            // missing file is not an error.
            for (const std::string& f : {expectedFile, actualFile, diffFile}) std::filesystem::remove(f, ignored);
            return ::testing::AssertionSuccess();
        }
        problem = std::to_string(count) + " of " + std::to_string(size_t(width) * height) + " pixels differ from " +
                  goldenPath + ", the first at x " + std::to_string(firstX) + ", y " + std::to_string(firstY) +
                  " (expected " + hex(pixelAt(expected, firstX, firstY)) + ", got " +
                  hex(pixelAt(actual, firstX, firstY)) + ")";
    }

    std::error_code ec;
    // The folder is made only when something failed. If it can't be made, the saves fail and the
    // message says none were written.
    std::filesystem::create_directories(folder, ec);
    std::string written;
    auto keep = [&](const std::string& file, const std::vector<uint32_t>& pixels, int32_t w, int32_t h) {
        if (savePngFile(file, packedPixels(pixels, w, h))) written += "\n  " + file;
    };
    // The actual picture is always written. The expected and difference pictures need the golden
    // size, so they are written only after a successful load.
    keep(actualFile, opaqueCopy(actual), actual.width, actual.height);
    if (loaded) {
        keep(expectedFile, opaqueCopy(expected), width, height);
        keep(diffFile, differencePicture(expected, actual), width, height);
    }
    return ::testing::AssertionFailure() << problem << "; pictures written:" << (written.empty() ? " none" : written);
}
