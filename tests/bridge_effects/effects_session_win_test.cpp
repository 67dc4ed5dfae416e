// Whole sessions through the probe filter, as an editor plays them: clips of three sizes one after
// another (frame numbers starting again at 0 with each clip), small previews between full frames,
// pictures of both origins, and two instances taking turns. Each frame gets the calls the
// descriptor's policies decide, the filter is started again whenever the format it sees changes, a
// frame not to be filtered is passed through, each run sees the parameter values corrected for the
// resolution of the frame that read them, and every output is the frame's own picture.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tests/bridge_effects/effects_fixture.h"

namespace {

// One frame of a session: which instance renders it, its size and origin, and its number.
struct Shot {
    int instance;
    int32_t width, height, origin, number;
    const char* calls;  // the probe's calls in this frame; "" for a frame passed through
    bool preview() const { return width <= 360; }
};

// Frames of the three clips (720 x 6, 1280 x 4 and the odd 321 x 5, the last small enough to be a
// preview itself) and the preview between them (352 x 4).
Shot clipA(int32_t number, const char* calls, int instance = 0) { return {instance, 720, 6, kTopLeft, number, calls}; }
Shot clipB(int32_t number, const char* calls) { return {0, 1280, 4, kTopLeft, number, calls}; }
Shot clipC(int32_t number, const char* calls) { return {0, 321, 5, kBottomLeft, number, calls}; }
Shot preview(int32_t number, const char* calls, int instance = 0) {
    return {instance, 352, 4, kTopLeft, number, calls};
}
Shot withOrigin(Shot s, int32_t origin) {
    s.origin = origin;
    return s;
}

struct Session {
    const char* what;
    const char* module;
    int instances;
    std::vector<Shot> frames;
};

uint32_t sourcePixel(int32_t x, int32_t line, int32_t number) {
    return (uint32_t(0x30 + line) << 24) | (uint32_t(x * 7 + line * 3 + number * 11) & 0x00FFFFFFu);
}
uint32_t filtered(int32_t x, int32_t line, int32_t number) {
    return (sourcePixel(x, line, number) & 0xFF000000u) | (~sourcePixel(x, line, number) & 0x00FFFFFFu);
}

// The bitmaps as one call saw them.
std::string formatOf(const ProbeCall& c) {
    return std::to_string(c.srcW) + "x" + std::to_string(c.srcH) + "/" + std::to_string(c.srcPitch) + " " +
           std::to_string(c.dstW) + "x" + std::to_string(c.dstH) + "/" + std::to_string(c.dstPitch);
}

class Sessions : public BridgeTest {
protected:
    // Plays the session and checks every frame. `runs` gets the run call of each frame, in order (an
    // empty record for a frame passed through), for checks of the data they saw.
    void play(const Session& s, const std::vector<std::unique_ptr<HostedEffect>>& effects,
              std::vector<ProbeCall>& runs) {
        CallTrace trace(s.module);
        ProbeJournal* journal = trace.journal();
        ASSERT_TRUE(journal);
        runs.clear();
        std::map<void*, std::string> startedWith;  // per filter data block: the format of its last start
        for (size_t f = 0; f < s.frames.size(); ++f) {
            const Shot& shot = s.frames[f];
            SCOPED_TRACE(testing::Message() << s.what << ", frame " << f << " (" << shot.width << "x" << shot.height
                                            << " number " << shot.number << ", instance " << shot.instance << ")");
            HostedEffect& e = *effects[size_t(shot.instance)];
            e.renderSettings().state.scaleFactor = shot.preview() ? kQuarter : kFull;
            HostImage* source = image(shot.width, shot.height, 0, shot.origin);
            for (int32_t line = 0; line < shot.height; ++line)
                for (int32_t x = 0; x < shot.width; ++x) source->setPixel(x, line, sourcePixel(x, line, shot.number));
            const int before = journal->count;
            FrameResult r = e.renderFrame(source, shot.number);
            ASSERT_TRUE(r.ok) << r.error;
            EXPECT_EQ(trace.take(), shot.calls);
            ASSERT_EQ(journal->dropped, 0) << "the probe's journal is full";

            // The filter never runs on a format it was not started with.
            const ProbeCall* run = nullptr;
            for (int i = before; i < journal->count; ++i) {
                const ProbeCall& c = journal->calls[i];
                if (std::strcmp(c.proc, "start") == 0) startedWith[c.filterData] = formatOf(c);
                if (std::strcmp(c.proc, "run") == 0) {
                    EXPECT_EQ(formatOf(c), startedWith[c.filterData]) << "a run on another format than its start";
                    run = &c;
                }
            }
            runs.push_back(run ? *run : ProbeCall{});

            // The output has the frame's shape and holds the frame's own picture: filtered when the
            // filter ran, the source as it is when the frame was passed through.
            ASSERT_EQ(r.output->spec().width, shot.width);
            ASSERT_EQ(r.output->spec().height, shot.height);
            EXPECT_EQ(r.output->spec().origin, shot.origin);
            for (int32_t line = 0; line < shot.height; ++line)
                for (int32_t x = 0; x < shot.width; ++x) {
                    const uint32_t want = run ? filtered(x, line, shot.number) : sourcePixel(x, line, shot.number);
                    ASSERT_EQ(r.output->pixel(x, line), want) << "at " << x << "," << line;
                }
        }
    }

    std::vector<std::unique_ptr<HostedEffect>> effectsFor(const Session& s) {
        std::vector<std::unique_ptr<HostedEffect>> effects;
        for (int i = 0; i < s.instances; ++i) effects.push_back(make(s.module));
        return effects;
    }
};

TEST_F(Sessions, EachFrameGetsTheCallsItsPoliciesDecide) {
    const char* kRestart = "end param start run";  // ended, paramProc, started again
    const Session sessions[] = {
        {"three clips with previews between frames, default policies",
         "probe_custom",
         1,
         {clipA(0, "start run"), clipA(1, "run"), preview(1, kRestart), clipA(2, kRestart), clipB(0, kRestart),
          clipB(1, "run"), preview(1, kRestart), clipB(2, kRestart), clipC(0, kRestart), clipC(1, "run")}},
        {"three clips with previews between frames, HighResOnly",
         "probe_highres",
         1,
         {clipA(0, "start run"), clipA(1, "run"), preview(1, ""), clipA(2, "run"), clipB(0, kRestart), clipB(1, "run"),
          preview(1, ""), clipB(2, "run"), clipC(0, ""), clipC(1, "")}},
        // Previews run until a high-resolution frame 0 starts a high-resolution sequence.
        {"previews first, then clips with previews between frames, NoPreviewOnHighRes",
         "probe_nopreview",
         1,
         {preview(0, "start run"), preview(1, "run"), clipA(0, kRestart), preview(1, ""), clipA(1, "run"),
          clipB(0, kRestart), preview(2, ""), clipB(1, "run"), clipC(0, ""), clipC(1, "")}},
        // The filter sees the host's buffers in memory order, whatever the origin: the format stays.
        {"origins switching",
         "probe_custom",
         1,
         {clipA(0, "start run"), withOrigin(clipA(1, "run"), kBottomLeft), clipA(2, "run"),
          withOrigin(preview(3, kRestart), kBottomLeft), preview(4, "run"),
          withOrigin(preview(5, "run"), kBottomLeft)}},
        // Each instance has its own filter state, but the module's state (a buffer many modules keep
        // for the whole module, sized in startProc) follows the latest start of any of them: each
        // instance is started again when the other one was started at another format since.
        {"a render instance and a preview instance taking turns",
         "probe_custom",
         2,
         {clipA(0, "start run"), preview(0, "start run", 1), clipA(1, kRestart), preview(1, kRestart, 1),
          clipA(2, kRestart), preview(2, kRestart, 1)}},
        // Instances of one format take turns at no cost.
        {"two render instances of one size taking turns",
         "probe_custom",
         2,
         {clipA(0, "start run"), clipA(0, "start run", 1), clipA(1, "run"), clipA(1, "run", 1), clipA(2, "run"),
          clipA(2, "run", 1)}},
        // One filter state for both: while a high-resolution sequence runs, the previews pass through.
        {"a render instance and a preview instance taking turns, OneInstance",
         "probe_single",
         2,
         {clipA(0, "start run"), preview(0, "", 1), clipA(1, "run"), preview(1, "", 1), clipA(2, "run"),
          preview(2, "", 1)}},
        // Before any high-resolution frame 0, the shared filter serves both: restarted at each turn.
        {"previews of both instances of one state before the render, OneInstance",
         "probe_single",
         2,
         {preview(0, "start run", 1), withOrigin(clipC(1, kRestart), kTopLeft), preview(2, kRestart, 1),
          clipA(0, kRestart), preview(3, "", 1)}},
    };
    for (const Session& s : sessions) {
        auto effects = effectsFor(s);
        std::vector<ProbeCall> runs;
        play(s, effects, runs);
        if (s.instances == 2 && runs.size() >= 2 && runs[0].filterData && runs[1].filterData) {
            const bool shared = std::string(s.module) == "probe_single";
            EXPECT_EQ(runs[0].filterData == runs[1].filterData, shared) << s.what << ": one data block when shared";
        }
    }
}

template <typename T>
T at(const ProbeCall& call, size_t offset) {
    T v;
    std::memcpy(&v, call.data + offset, sizeof v);
    return v;
}

// The typed parameters are read when the policies say (the frames numbered 0 here) and corrected
// for the resolution of the frame that reads them: multiplied by hrcorr at high resolution, divided
// by lrcorr at low. A frame of the other resolution than the values last read (a preview between
// full frames, a full frame after a preview) reads them again, so every run sees the values corrected
// for its own resolution.
TEST_F(Sessions, TypedParametersAreCorrectedForTheFrameThatReadsThem) {
    const char* kRestart = "end param start run";
    // The value each frame's run sees: parameter 1 = 100 (lrcorr 4, hrcorr 2) into an integer,
    // parameter 3 = 1.5 (lrcorr 2, hrcorr 3) into a float.
    const std::pair<int32_t, float> high{200, 4.5f}, low{25, 0.75f};
    struct Played {
        std::vector<Shot> frames;
        std::vector<std::pair<int32_t, float>> seen;
    };
    const Played played[] = {
        {{clipA(0, "start run"), preview(1, kRestart), preview(0, "end start run"), clipA(1, kRestart),
          clipB(0, kRestart), clipB(1, "run"), clipC(0, kRestart)},
         {high, low, low, high, high, high, low}},
        // A host that begins anywhere (frame 12, no sequence, no frame numbered 0): the filter has its
        // settings from its first run on.
        {{clipA(12, "start run"), clipA(13, "run"), preview(14, kRestart), clipA(15, kRestart)},
         {high, high, low, high}},
    };
    struct Case {
        const char* module;
        bool integerOnHost;  // parameter 1 is a Long (StudioUI) or a Double (LiquidUI)
    };
    for (const Case& c : {Case{"probe_studio", true}, Case{"probe_liquid", false}}) {
        for (const Played& p : played) {
            const Session s{c.module, c.module, 1, p.frames};
            auto effects = effectsFor(s);
            if (c.integerOnHost) {
                ASSERT_TRUE(effects[0]->setLong(1, 100, error)) << error;
            } else {
                ASSERT_TRUE(effects[0]->setDouble(1, 100.0, error)) << error;
            }
            ASSERT_TRUE(effects[0]->setDouble(3, 1.5, error)) << error;
            std::vector<ProbeCall> runs;
            play(s, effects, runs);
            ASSERT_EQ(runs.size(), p.seen.size());
            for (size_t f = 0; f < runs.size(); ++f) {
                EXPECT_EQ(at<int32_t>(runs[f], 16), p.seen[f].first) << c.module << ", frame " << f;
                EXPECT_EQ(at<float>(runs[f], 24), p.seen[f].second) << c.module << ", frame " << f;
            }
        }
    }
}

}  // namespace
