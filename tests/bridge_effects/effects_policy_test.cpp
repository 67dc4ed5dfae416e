// Events, policies and the run decision of the frame pipeline.
#include <gtest/gtest.h>

#include "bridge/effects_policy.h"

namespace {

// Tests decideFrame, which takes the pending PipelineEvents, the EffectSettings policies, a
// frame's width and its number, and returns a FrameDecision. decideFrame also updates the events
// it is passed, clearing the ones it consumes and tracking whether a high-resolution sequence is
// running. code folds a decision into letters, and runFrames feeds a list of frames through one
// events value. Each case therefore reads as one string, in which later frames see what earlier
// frames consumed or set.
struct Frame {
    int32_t width;
    int32_t number;
};

// Compact view of a decision: "I" init, "R" read, "S" start, "-" passed through.
std::string code(const FrameDecision& d) {
    if (!d.run) return "-";
    std::string s;
    if (d.doInit) s += 'I';
    if (d.doRead) s += 'R';
    if (d.doStart) s += 'S';
    // "." means the filter runs with no init, read or start.
    return s.empty() ? "." : s;
}

// ev is a copy owned by this call. The frames share it, and the caller's value is left untouched.
std::string runFrames(EffectSettings s, const std::vector<Frame>& frames, PipelineEvents ev = {}) {
    std::string out;
    for (const Frame& f : frames) {
        if (!out.empty()) out += ' ';
        out += code(decideFrame(ev, s, f.width, f.number));
    }
    return out;
}

TEST(EffectsPolicy, HighResolutionStartsAbove360PixelsComparedUnsigned) {
    EXPECT_FALSE(isHighRes(352));
    EXPECT_FALSE(isHighRes(360));
    EXPECT_TRUE(isHighRes(361));
    // The width is compared unsigned, so -1 counts as a high-resolution width.
    EXPECT_TRUE(isHighRes(-1));  // a negative width reads as a huge unsigned one
}

TEST(EffectsPolicy, SequenceAndSceneOnOneFrameStartAndReadOnce) {
    PipelineEvents ev;
    ev.sequenceStartPending = true;  // StartSequence
    // A pending sequence start and a frame 0 together produce a single read and start, not two.
    FrameDecision d = decideFrame(ev, EffectSettings{}, 720, 0);
    EXPECT_TRUE(d.run && d.doStart && d.doRead && d.sequenceBegins);
    EXPECT_FALSE(d.doInit);
    EXPECT_FALSE(ev.sequenceStartPending || ev.sceneStart || ev.paramsChanged);
    EXPECT_TRUE(ev.highResSequence);
    // The next frames raise nothing.
    EXPECT_EQ(code(decideFrame(ev, EffectSettings{}, 720, 1)), ".");
    // Inside the sequence already begun, frame 0 is only a scene and does not begin a new
    // sequence.
    EXPECT_FALSE(decideFrame(ev, EffectSettings{}, 720, 0).sequenceBegins) << "a scene within the sequence";
}

// start is the events value the first frame sees, and expected is the letters from runFrames.
struct PolicyCase {
    const char* name;
    EffectSettings settings;
    std::vector<Frame> frames;
    PipelineEvents start;
    const char* expected;
};

// The setting starts from the defaults and applies one edit, so a case names only the fields it
// changes. Lambdas without captures convert to the function pointer.
EffectSettings with(void (*edit)(EffectSettings&)) {
    EffectSettings s;
    edit(s);
    return s;
}

TEST(EffectsPolicy, FrameSequences) {
    const PolicyCase cases[] = {
        {"defaults: only frame 0 restarts",
         EffectSettings{},
         {{720, 0}, {720, 1}, {720, 2}, {720, 0}},
         {},
         "RS . . RS"},
        {"StartFrm restarts every frame",
         with([](EffectSettings& s) { s.StartFrm = 1; }),
         {{720, 5}, {720, 6}},
         {},
         "S S"},
        {"ParamFrm reads every frame",
         with([](EffectSettings& s) { s.ParamFrm = 1; }),
         {{720, 5}, {720, 6}},
         {},
         "R R"},
        {"InitScn re-initialises at frame 0",
         with([](EffectSettings& s) { s.InitScn = 1; }),
         {{720, 0}, {720, 1}, {720, 0}},
         {},
         "IRS . IRS"},
        {"InitSeq only at a sequence begin",
         with([](EffectSettings& s) {
             // With the scene policies off, only the sequence start in the first frame's events
             // leads to init, read and start.
             s.InitSeq = 1;
             s.StartScn = 0;
             s.ParamScn = 0;
         }),
         {{720, 3}, {352, 0}},
         {false, true, false, false},
         "IRS ."},
        {"parameter change",
         with([](EffectSettings& s) { s.InitChng = 1; }),
         {{720, 4}, {720, 5}},
         {false, false, false, true},
         "IRS ."},
        {"all policies off",
         with([](EffectSettings& s) {
             // With every start and read policy off, pending events produce no actions, and each
             // frame just runs.
             s.StartSeq = s.ParamSeq = s.StartScn = s.ParamScn = s.StartChng = s.ParamChng = 0;
         }),
         {{720, 0}, {720, 1}},
         {true, true, false, true},
         ". ."},
        {"HighResOnly passes previews through, events still consumed",
         with([](EffectSettings& s) { s.HighResOnly = 1; }),
         {{352, 0}, {720, 1}, {720, 0}},
         {},
         "- . RS"},
        {"NoPreviewOnHighRes filters previews until a high-res frame 0",
         with([](EffectSettings& s) { s.NoPreviewOnHighRes = 1; }),
         {{352, 0}, {352, 1}, {720, 0}, {352, 2}, {720, 3}},
         {},
         "RS . RS - ."},
        {"OneInstance runs only high-res frames within a high-res sequence",
         with([](EffectSettings& s) { s.OneInstance = 1; }),
         {{352, 1}, {720, 0}, {352, 5}, {720, 6}},
         {},
         ". RS - ."},
    };
    // Each case runs with its own events, so no state carries over from one case to the next.
    for (const PolicyCase& c : cases) {
        EXPECT_EQ(runFrames(c.settings, c.frames, c.start), c.expected) << c.name;
    }
}

TEST(EffectsPolicy, HighResSequenceStartsOnceUntilCleared) {
    EffectSettings s;
    s.InitSeq = 1;
    s.StartScn = s.ParamScn = 0;
    PipelineEvents ev;
    // InitSeq with scene policies off: the first high-resolution frame 0 starts a sequence, and
    // that alone causes init, read and start.
    EXPECT_EQ(code(decideFrame(ev, s, 720, 0)), "IRS");  // first high-res frame 0: a sequence begins
    EXPECT_EQ(code(decideFrame(ev, s, 720, 0)), ".");    // already in a high-res sequence
    // Clearing highResSequence, as EndSequence would, lets the next high-resolution frame 0 begin
    // a new sequence.
    ev.highResSequence = false;                          // EndSequence
    EXPECT_EQ(code(decideFrame(ev, s, 720, 0)), "IRS");
    EXPECT_EQ(code(decideFrame(ev, s, 352, 0)), ".");  // a low-res frame 0 starts no sequence
}

}  // namespace
