// Whole frames against checked-in pictures. Set FX_UPDATE_GOLDEN=1 to write the pictures anew.
#include <gtest/gtest.h>

#include "overlay/draw.h"
#include "tests/overlay/golden_frames.h"

namespace {

// Draws the frame with the drawing code alone, with the time given for frame `g.frame` and the
// golden clock, so these pictures can be compared with the ones the effect tests draw through the
// host.
Picture render(const GoldenFrame& g) {
    return expectedFrame(g.source(g.width, g.height), g.values, int32_t(g.frame), HostTime(g.frame * 1000, 25000, 1000),
                         goldenClock());
}

TEST(OverlayGolden, FramesMatchTheirPictures) {
    for (const GoldenFrame& g : {goldenDefaults(), goldenStyled()}) {
        const std::string path = std::string(FX_SOURCE_DIR) + "/tests/overlay/golden/" + g.file;
        Picture got = render(g);
        // When FX_UPDATE_GOLDEN is set, the picture is written first and then compared, so the
        // comparison runs against the file just saved.
        if (updatingGoldenPictures()) {
            ASSERT_TRUE(savePngFile(path, pixelView(got))) << path;
        }
        EXPECT_TRUE(matchesGoldenPng(path, pixelView(got)));
    }
}

}  // namespace
