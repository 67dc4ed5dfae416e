// The overlay through whole sessions, as an editor plays them: frames of several sizes and both
// origins through one instance, small previews between full frames, and a preview instance and a
// render instance taking turns. The items' sizes and places follow each frame's own size, and every
// frame is the frame that a new instance draws of it alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "host/utf8.h"
#include "overlay/clock.h"
#include "overlay/overlay_effect.h"
#include "tests/overlay/golden_frames.h"
#include "tests/overlay/hosted_overlay.h"

namespace {

DiagnosticLog* g_log = nullptr;

IFxEffect* FXCALL createForTest(const FxGuid*) { return new OverlayEffect(*g_log); }

struct Shot {
    int instance;
    int32_t width, height, origin;
    int64_t frame;
    bool preview() const { return width <= 360; }
};

class OverlaySessions : public ::testing::Test {
protected:
    void SetUp() override {
        log_ = std::make_unique<DiagnosticLog>(L"_overlay_session_test_log.txt", true, 0x1000);
        g_log = log_.get();
        previousClock_ = setOverlayClock(&goldenClock);
        plugin_ = PluginLibrary::fromFunctions(&registerOverlayEffect, &createForTest);
    }
    void TearDown() override {
        EXPECT_EQ(host_.referenceReport(), "");
        setOverlayClock(previousClock_);
        const std::string path = toUtf8(log_->path());
        log_.reset();
        std::remove(path.c_str());
    }

    std::unique_ptr<HostedEffect> instance(const OverlayParamValues& values, int64_t frames) {
        std::string error;
        auto e = host_.createEffect(*plugin_, GUID_OrlentaEffect, error);
        EXPECT_TRUE(e) << error;
        if (!e) return e;
        e->initialize();
        e->allocateParameterSet();
        EXPECT_TRUE(setParameters(*e, values, error)) << error;
        e->setTiming(RunTiming{25, 1, 0, frames});
        return e;
    }

    // One frame through an instance; the output as a picture, top line first.
    Picture render(HostedEffect& e, const Shot& shot) {
        e.renderSettings().state.scaleFactor = shot.preview() ? kQuarter : kFull;
        HostImage* source = hostPicture(host_, gradientPicture(shot.width, shot.height), shot.origin);
        FrameResult r = e.renderFrame(source, shot.frame);
        EXPECT_TRUE(r.ok) << r.error;
        if (!r.ok) return Picture();
        EXPECT_EQ(r.output->spec().origin, shot.origin);
        return pictureOf(r.output);
    }

    TestHost host_;
    std::unique_ptr<PluginLibrary> plugin_;
    std::unique_ptr<DiagnosticLog> log_;
    OverlayClockFn previousClock_ = nullptr;
};

// Only the frame number, black on white: its ink is 12 digits of 5 x 7 cells, 7 cells apart, one
// pixel a cell up to 400 pixels of output and two above. It sits at the middle of the frame's width
// and a quarter of its height up (Framenumber X 0, Y -200, as the defaults have them).
TEST_F(OverlaySessions, ItemsFollowEachFramesSize) {
    OverlayParamValues v = overlayDefaults();
    v[kParamShowCurrentTime] = 0;
    v[kParamShowTimeCode] = 0;
    const Shot shots[] = {
        {0, 720, 576, kTopLeft, 37},    {0, 352, 288, kBottomLeft, 38}, {0, 1920, 1080, kTopLeft, 39},
        {0, 401, 301, kBottomLeft, 40}, {0, 400, 300, kTopLeft, 41},    {0, 321, 241, kTopLeft, 42},
        {0, 720, 576, kBottomLeft, 43},
    };
    auto e = instance(v, 100);
    for (const Shot& shot : shots) {
        SCOPED_TRACE(testing::Message() << shot.width << "x" << shot.height);
        Picture white(shot.width, shot.height);
        HostImage* source = hostPicture(host_, white, shot.origin);
        FrameResult r = e->renderFrame(source, shot.frame);
        ASSERT_TRUE(r.ok) << r.error;
        const Picture out = pictureOf(r.output);
        const Box ink = inkBox(out, 0xFFFFFFFFu);
        ASSERT_FALSE(ink.empty());
        const int32_t cell = shot.width > 400 ? 2 : 1;
        EXPECT_EQ(ink.right - ink.left + 1, (11 * 7 + 5) * cell);
        EXPECT_EQ(ink.top - ink.bottom + 1, 7 * cell);
        EXPECT_LE(std::abs((ink.left + ink.right + 1) - shot.width), 4 * cell) << "centred";
        EXPECT_LE(std::abs((ink.bottom + ink.top + 1) - shot.height / 2), 4 * cell) << "a quarter up";
    }
}

// Sessions of one instance with previews between its frames, and of a render and a preview instance
// (each with its own settings) taking turns: each frame equals the frame a new instance with the
// same settings draws of it alone.
TEST_F(OverlaySessions, EveryFrameIsTheFrameDrawnAlone) {
    const OverlayParamValues renderValues = overlayDefaults();
    const OverlayParamValues previewValues = goldenStyled().values;
    struct Session {
        const char* what;
        std::vector<Shot> shots;
    };
    const Session sessions[] = {
        {"one instance, clips of three sizes with previews between frames",
         {{0, 720, 576, kTopLeft, 0},
          {0, 720, 576, kTopLeft, 1},
          {0, 352, 288, kBottomLeft, 1},
          {0, 720, 576, kBottomLeft, 2},
          {0, 1280, 720, kTopLeft, 0},
          {0, 352, 198, kTopLeft, 0},
          {0, 1280, 720, kTopLeft, 1},
          {0, 721, 577, kBottomLeft, 93149}}},
        {"a render and a preview instance taking turns",
         {{0, 720, 576, kTopLeft, 10},
          {1, 360, 288, kBottomLeft, 10},
          {0, 720, 576, kTopLeft, 11},
          {1, 360, 288, kTopLeft, 11},
          {0, 1920, 1080, kBottomLeft, 12},
          {1, 321, 181, kBottomLeft, 12}}},
    };
    for (const Session& s : sessions) {
        std::vector<std::unique_ptr<HostedEffect>> effects;
        effects.push_back(instance(renderValues, 100000));
        effects.push_back(instance(previewValues, 100000));
        for (const Shot& shot : s.shots) {
            SCOPED_TRACE(testing::Message() << s.what << ": " << shot.width << "x" << shot.height << " frame "
                                            << shot.frame << ", instance " << shot.instance);
            const Picture inSession = render(*effects[size_t(shot.instance)], shot);
            auto alone = instance(shot.instance == 0 ? renderValues : previewValues, 100000);
            const Picture drawnAlone = render(*alone, shot);
            ASSERT_EQ(inSession.width, shot.width);
            ASSERT_EQ(inSession.height, shot.height);
            EXPECT_TRUE(inSession == drawnAlone);
            EXPECT_FALSE(inSession == gradientPicture(shot.width, shot.height)) << "items are drawn";
        }
    }
}

}  // namespace
