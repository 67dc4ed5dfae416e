// Golden runs: a small fixed clip through the run procedure, against film strips kept as PNG files
// in golden/. The pictures are the same in the native build and in the Windows build (both compute
// in SSE2 single and double precision). Set FX_UPDATE_GOLDEN=1 to write the pictures anew.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "film_test_support.h"
#include "oldfilm/renderer.h"
#include "tests/support/golden_png.h"

namespace {

constexpr int kWidth = 64, kHeight = 48, kFrames = 6;

// The clip's frames, top to bottom in one strip: the dialog's first-configuration defaults with a
// preset; one destination buffer (with row padding) kept across the frames, the generator starting
// at 1.
std::vector<uint32_t> goldenStrip(int preset) {
    OldFilmState state;
    OldFilmSettings settings = presetSettings(preset);
    Picture dst(kWidth, kHeight, 5, 0);
    filmRandomState() = 1;
    std::vector<uint32_t> strip(size_t(kWidth) * kHeight * kFrames);
    for (int frame = 0; frame < kFrames; ++frame) {
        Picture src = makeClipFrame(kWidth, kHeight, frame);
        renderOldFilm(state, src.data(), src.pitchBytes(), dst.data(), dst.pitchBytes(), kWidth, kHeight, settings);
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(&strip[(size_t(frame) * kHeight + y) * kWidth], &dst.at(0, y), 4 * size_t(kWidth));
    }
    return strip;
}

TEST(OldFilmGolden, FixedClipMatchesItsFilmStrip) {
    struct Case {
        int preset;
        const char* file;
    };
    const Case cases[] = {
        {1, "real_old_cinema.png"},
        {2, "half_frame_rate.png"},        // held frames
        {6, "grey_third_frame_rate.png"},  // grey, no grain, a third of the frame rate
        {7, "low_noise_no_lamp.png"},      // no lamp, 2000 noise points
    };
    for (const Case& c : cases) {
        const std::string path = std::string(FX_SOURCE_DIR) + "/tests/oldfilm/golden/" + c.file;
        const std::vector<uint32_t> strip = goldenStrip(c.preset);
        const PixelView picture = packedPixels(strip, kWidth, kHeight * kFrames);
        if (updatingGoldenPictures()) {
            ASSERT_TRUE(savePngFile(path, picture)) << path;
        }
        EXPECT_TRUE(matchesGoldenPng(path, picture)) << "preset " << c.preset;
    }
}

}  // namespace
