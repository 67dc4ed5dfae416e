// Golden runs: a small fixed clip through the run procedure. The checksums are the same in the
// native build and in the Windows build (both compute in SSE2 single and double precision).
#include <gtest/gtest.h>

#include <cstdio>

#include "film_test_support.h"
#include "oldfilm/renderer.h"

namespace {

// 64 x 48, 6 frames, the dialog's first-configuration defaults with a preset; one destination
// buffer (with row padding) kept across the frames, the generator starting at 1.
uint64_t goldenRun(int preset) {
    const int w = 64, h = 48;
    OldFilmState state;
    OldFilmSettings settings = presetSettings(preset);
    Picture dst(w, h, 5, 0);
    filmRandomState() = 1;
    uint64_t hash = kFnvBasis;
    for (int frame = 0; frame < 6; ++frame) {
        Picture src = makeClipFrame(w, h, frame);
        renderOldFilm(state, src.data(), src.pitchBytes(), dst.data(), dst.pitchBytes(), w, h, settings);
        for (int y = 0; y < h; ++y) hash = fnv1a(hash, &dst.at(0, y), 4 * static_cast<size_t>(w));
    }
    return hash;
}

TEST(OldFilmGolden, FixedClipChecksums) {
    struct Case {
        int preset;
        uint64_t checksum;
    };
    const Case cases[] = {
        {1, 0x106ca6bdc6ea0736ull},  // "Real old cinema"
        {2, 0x049edf28d59a2981ull},  // half frame rate: held frames
        {6, 0x7b767ec9dadea039ull},  // grey, no grain, a third of the frame rate
        {7, 0x44a6d2b81b5fb3f7ull},  // no lamp, 2000 noise points
    };
    for (const Case& c : cases) {
        const uint64_t got = goldenRun(c.preset);
        EXPECT_EQ(got, c.checksum) << "preset " << c.preset << ": 0x" << std::hex << got;
    }
}

}  // namespace
