// Whole frames against checked-in pictures. Set FX_UPDATE_GOLDEN=1 to write the pictures anew.
#include <gtest/gtest.h>

#include <cstdlib>

#include "overlay/draw.h"
#include "tests/overlay/golden_frames.h"

namespace {

Picture render(const GoldenFrame& g) {
    HostLayout layout(g.source(g.width, g.height), true);
    HostTime now(g.frameIndex * 1000, 25000, 1000);
    OverlaySettings s = makeOverlaySettings(g.values, g.width, g.width, g.height, now.frameRate());
    drawOverlay(layout.buffer, s, makeFrameTiming(g.frameNumber, now, g.values[kParamTimeOffset]), goldenClock());
    return layout.picture();
}

TEST(OverlayGolden, FramesMatchTheirPictures) {
    for (const GoldenFrame& g : {goldenDefaults(), goldenStyled()}) {
        const std::string path = std::string(FX_SOURCE_DIR) + "/tests/overlay/golden/" + g.file;
        Picture got = render(g);
        if (std::getenv("FX_UPDATE_GOLDEN")) {
            ASSERT_TRUE(savePng(path, got));
        }
        Picture expected;
        ASSERT_TRUE(loadPng(path, expected)) << path;
        EXPECT_TRUE(got == expected) << g.file;
    }
}

}  // namespace
