// Raw frames into and out of host images of any layout, and PNG round trips.
#include <gtest/gtest.h>

#include <cstring>

#include "host/frame_io.h"
#include "host/png_codec.h"
#include "host/test_host.h"

namespace {

// Checks that placeRawFrame and takeRawFrame move a raw frame of 4-byte B, G, R, A pixels, top
// line first, into and back out of host images of either origin and several pitches. It also
// checks that encodePng and decodePng return such a frame unchanged and refuse broken files with a
// message. Frames of distinct byte values make any misplaced row or channel show in the byte
// comparisons.
TEST(FrameIoTest, RawFramesLandByOriginAndPitch) {
    const int32_t w = 3, h = 2;
    std::vector<uint8_t> raw(rawFrameBytes(w, h));
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = uint8_t(i + 1);
    struct Case {
        int32_t origin, pitch;
    } cases[] = {{kTopLeft, 0}, {kBottomLeft, 0}, {kTopLeft, 20}, {kBottomLeft, 28}};
    TestHost host;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.origin) + " " + std::to_string(c.pitch));
        HostImage* image = host.makeImage({.width = w, .height = h, .pitch = c.pitch, .origin = c.origin});
        ASSERT_NE(image, nullptr);
        placeRawFrame(raw.data(), *image);
        // The top line of the raw frame is the first memory row only for a top-left origin.
        int32_t topRow = c.origin == kTopLeft ? 0 : h - 1;
        EXPECT_EQ(std::memcmp(image->memoryRow(topRow), raw.data(), size_t(w) * 4), 0);
        EXPECT_EQ(image->pixel(0, 1), uint32_t(13 | 14 << 8 | 15 << 16 | 16u << 24));  // B, G, R, A of line 1
        std::vector<uint8_t> back(raw.size());
        takeRawFrame(*image, back.data());
        EXPECT_EQ(back, raw);
    }
}

TEST(FrameIoTest, PngRoundTripKeepsBgraOrder) {
    const int32_t w = 4, h = 3;
    std::vector<uint8_t> raw(rawFrameBytes(w, h));
    // 7 shares no factor with 256, so i * 7 wrapped to a byte stays distinct across all 48 bytes.
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = uint8_t(i * 7);
    std::vector<uint8_t> file = encodePng(raw.data(), w, h);
    ASSERT_GT(file.size(), 8u);
    EXPECT_EQ(std::memcmp(file.data(), "\x89PNG", 4), 0);
    int32_t rw = 0, rh = 0;
    std::vector<uint8_t> back;
    std::string error;
    ASSERT_TRUE(decodePng(file, rw, rh, back, error)) << error;
    EXPECT_EQ(rw, w);
    EXPECT_EQ(rh, h);
    EXPECT_EQ(back, raw);
}

TEST(FrameIoTest, BrokenPngIsRefused) {
    // The inputs are an empty file, three plain bytes, and the eight-byte PNG signature followed
    // by two zero bytes and no chunks.
    std::vector<std::vector<uint8_t>> files = {{}, {'n', 'o', 't'}, {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0}};
    for (const auto& f : files) {
        int32_t w = 0, h = 0;
        std::vector<uint8_t> pixels;
        std::string error;
        EXPECT_FALSE(decodePng(f, w, h, pixels, error));
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
