// The frame pipeline through the test host: which filter procedures run in which frame, per policy.
#include <cstring>

#include "tests/bridge_effects/effects_fixture.h"

namespace {

// Runs probe filters through whole frame sequences in the test host and reads back the order of
// filter procedures from a CallTrace. init and deinit surround the filter state, param marks a
// parameter read, start and end surround a started filter, and run marks a frame. Pipeline::frames
// renders each (width, number) pair and joins each frame's taken calls with " | ", so an empty
// segment marks a frame that called nothing. The tests cover the default policies, the
// module-specific policies, the timing record, pass-through frames, and shared versus separate
// filter state.
class Pipeline : public BridgeTest {
protected:
    // Renders frames (width, number) and returns the calls of each frame, separated by " | ".
    std::string frames(HostedEffect& e, CallTrace& trace, std::initializer_list<std::pair<int32_t, int32_t>> list) {
        std::string s;
        bool first = true;
        for (auto [width, number] : list) {
            // The source is four rows high at the frame's width, so the width alone decides
            // whether the frame counts as high resolution.
            HostImage* source = image(width, 4);
            source->fill(0x80102030u);
            FrameResult r = e.renderFrame(source, number);
            // A failed render is reported, but the calls are still collected for the comparison.
            EXPECT_TRUE(r.ok) << r.error;
            if (!first) s += " | ";
            first = false;
            // take returns the calls made since the last take and clears them, so each segment
            // holds only this frame's calls.
            s += trace.take();
        }
        return s;
    }
};

TEST_F(Pipeline, DefaultPoliciesFromCreationToDestruction) {
    CallTrace trace("probe_custom");
    auto e = make("probe_custom");
    // Creating the effect initialises the filter and reads its parameters once.
    EXPECT_EQ(trace.take(), "init param");
    e->startSequence();
    // Sequence begin and scene begin on one frame: started once, nothing to end yet.
    EXPECT_EQ(frames(*e, trace, {{720, 0}, {720, 1}, {720, 2}}), "start run | run | run");
    // A frame numbered 0 is a scene begin: the started filter is ended and started again.
    EXPECT_EQ(frames(*e, trace, {{720, 0}}), "end start run");
    // The started filter is ended with the sequence.
    e->endSequence();
    EXPECT_EQ(trace.take(), "end");
    e->endSequence();  // nothing started: nothing to end
    EXPECT_EQ(trace.take(), "");
    // Destroying the effect deinitialises the filter state.
    e.reset();
    EXPECT_EQ(trace.take(), "deinit");
}

// Frame 50 at 25 frames per second lies 2000 ms in. One frame lasts 1,000,000 / 25 = 40000
// microseconds. x2 and y2 give the image's width and height.
TEST_F(Pipeline, TimingRecordFollowsTheHostTimes) {
    CallTrace trace("probe_custom");
    auto e = make("probe_custom");
    e->setTiming({25, 1, 0, 100});
    HostImage* source = image(64, 4);
    e->renderFrame(source, 50);
    const ProbeCall* run = trace.last("run");
    ASSERT_TRUE(run);
    EXPECT_EQ(run->frame, 50);
    EXPECT_EQ(run->frameMS, 2000);  // 2 s at 1000 ticks per frame
    EXPECT_EQ(run->micros, 40000);
    EXPECT_EQ(run->x2, 64u);
    EXPECT_EQ(run->y2, 4u);
    EXPECT_NE(run->preview, nullptr);
}

TEST_F(Pipeline, PoliciesPerFrame) {
    struct Case {
        const char* module;
        std::initializer_list<std::pair<int32_t, int32_t>> frames;
        const char* expected;
    };
    // probe_startfrm ends and starts the filter on every frame after the first. probe_initscn
    // deinitialises and initialises at each frame 0, and the second time it also ends the started
    // filter before starting it again.
    const Case cases[] = {
        // HighResOnly: a 352-pixel preview is passed through, yet its scene event is consumed (the
        // filter, never started, is started before it first runs).
        {"probe_highres", {{352, 0}, {720, 1}, {720, 0}}, " | start run | end start run"},
        // NoPreviewOnHighRes: previews run until a high-resolution frame 0 starts a high-res sequence
        // (a frame of another size: the filter is restarted with paramProc in between).
        {"probe_nopreview",
         {{352, 0}, {352, 1}, {720, 0}, {352, 2}, {720, 3}},
         "start run | run | end param start run |  | run"},
        {"probe_startfrm", {{720, 5}, {720, 6}, {720, 7}}, "start run | end start run | end start run"},
        {"probe_initscn", {{720, 0}, {720, 1}, {720, 0}}, "deinit init start run | run | deinit init end start run"},
    };
    for (const Case& c : cases) {
        CallTrace trace(c.module);
        auto e = make(c.module);
        // take discards the creation calls, so the expectation covers the frames only.
        trace.take();
        EXPECT_EQ(frames(*e, trace, c.frames), c.expected) << c.module;
    }
}

TEST_F(Pipeline, NoPreviewOnHighResRunsPreviewsAgainAfterTheSequence) {
    CallTrace trace("probe_nopreview");
    auto e = make("probe_nopreview");
    trace.take();
    // The 352-pixel frame inside a high-resolution sequence calls nothing.
    EXPECT_EQ(frames(*e, trace, {{720, 0}, {352, 1}}), "start run | ");
    e->endSequence();
    EXPECT_EQ(trace.take(), "end");
    // Once the sequence has ended, a preview runs again and needs a fresh start first.
    EXPECT_EQ(frames(*e, trace, {{352, 2}}), "start run") << "ended with the sequence: started again to run";
}

// A 352-pixel frame under HighResOnly does not reach the filter.
TEST_F(Pipeline, PassedThroughFrameIsTheSourceUnchanged) {
    auto e = make("probe_highres");
    HostImage* source = image(352, 3);
    source->fill(0x11223344u);
    FrameResult r = e->renderFrame(source, 0);
    ASSERT_TRUE(r.ok) << r.error;
    // The output holds the source pixels, with no commits. The source records one copy, made with
    // kFxCopyPixels.
    EXPECT_EQ(r.output->pixel(1, 1), 0x11223344u);
    EXPECT_EQ(r.output->commits, 0);
    EXPECT_EQ(source->copyModes, std::vector<int32_t>{kFxCopyPixels});
}

TEST_F(Pipeline, RaisingRunProcIsCaughtAndTheFrameIsPassedThrough) {
    // Each kind of raise is tried in turn: a thrown text, a thrown integer and a fault.
    for (uint32_t raise : {kProbeThrowText, kProbeThrowInt, kProbeFault}) {
        CallTrace trace("probe_custom");
        auto e = make("probe_custom");
        // By the two renders below, the flags make frame 0 raise and frame 1 run normally.
        ASSERT_TRUE(e->setOpaque(0, probeData(raise | kProbeFrameZeroOnly, 1), error)) << error;
        HostImage* source = image(8, 2);
        source->fill(0x80FFFFFFu);
        FrameResult first = e->renderFrame(source, 0);
        ASSERT_TRUE(first.ok) << first.error;
        EXPECT_EQ(first.output->pixel(0, 0), 0x80FFFFFFu) << "the source, passed through";
        FrameResult second = e->renderFrame(source, 1);
        ASSERT_TRUE(second.ok) << second.error;
        EXPECT_EQ(second.output->pixel(3, 1), 0x80000000u) << "the next frame runs normally";
        // The raise on frame 0 causes no end or restart. The filter simply runs again on frame 1.
        EXPECT_EQ(trace.take(), "init param start run run") << raise;
    }
}

// Two effects of a OneInstance module share one filter state. The state is initialised by the
// first effect, started once, and ended and deinitialised only when the last effect goes.
TEST_F(Pipeline, OneInstanceSharesOneFilterStateUntilTheLastEffectGoes) {
    CallTrace trace("probe_single");
    auto a = make("probe_single", false);
    auto b = make("probe_single", false);
    EXPECT_EQ(trace.take(), "init");  // the second Initialize creates no state
    HostImage* source = image(720, 2);
    a->renderFrame(source, 5);
    // filterData is the state pointer the run call saw. Equal pointers across both effects show
    // that the state is shared.
    void* first = trace.last("run")->filterData;
    b->renderFrame(source, 5);
    EXPECT_EQ(trace.last("run")->filterData, first);
    EXPECT_EQ(trace.take(), "start run run") << "one start for the shared state";
    a.reset();
    EXPECT_EQ(trace.take(), "") << "the shared filter is not ended while another effect uses it";
    b->renderFrame(source, 6);
    EXPECT_EQ(trace.take(), "run");
    b.reset();
    EXPECT_EQ(trace.take(), "end deinit");
    auto c = make("probe_single", false);
    // After the last effect is gone, a new effect initialises a new state.
    EXPECT_EQ(trace.take(), "init") << "a new effect gets a new state";
}

TEST_F(Pipeline, TwoEffectsWithoutOneInstanceEachHaveTheirOwnState) {
    CallTrace trace("probe_custom");
    auto a = make("probe_custom", false);
    auto b = make("probe_custom", false);
    EXPECT_EQ(trace.take(), "init init");
    HostImage* source = image(720, 2);
    a->renderFrame(source, 1);
    void* first = trace.last("run")->filterData;
    b->renderFrame(source, 1);
    // Different pointers show that each effect has its own state.
    EXPECT_NE(trace.last("run")->filterData, first);
    trace.take();
    a.reset();
    b.reset();
    EXPECT_EQ(trace.take(), "end deinit end deinit") << "each filter state is ended and deinitialised";
    // liveInstanceCount returns to 0 once both effects are gone.
    EXPECT_EQ(effectsState().liveInstanceCount, 0);
}

TEST_F(Pipeline, EffectWithoutInitializePassesFramesThrough) {
    // The effect is created straight from the plugin instead of through make.
    auto e = host.createEffect(bridgePlugin(), probeGuid(1), error);
    ASSERT_TRUE(e) << error;
    HostImage* source = image(16, 2);
    source->fill(0x01020304u);
    FrameResult r = e->renderFrame(source, 0);
    ASSERT_TRUE(r.ok) << r.error;
    // The source pixel comes back unchanged.
    EXPECT_EQ(r.output->pixel(0, 0), 0x01020304u);
}

}  // namespace
