// A hosted filter's life, in-process with a filter of procedures that note their calls: the
// transition table (stage x event -> calls -> stage, with each call that may fail failing), and the
// rules of what is due before a frame runs: a start, a restart for another format, a restart when
// another instance of the module started at another format since, and the parameters per
// resolution.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/filter_instance.h"

namespace {

// take() clears it, so each comparison sees only the calls made since the previous take().
std::string gCalls;       // the procedures called, space-separated
// Tests set it just around the one call under test and clear it straight after, so setup never
// fails by accident.
std::string gFailIn;      // the procedure that throws, if any
// Only runProc appends; the module test clears it before its frames and compares the whole
// sequence at the end.
std::vector<int> gRunOn;  // the source width of each run

// The call is noted before it throws, so a failing procedure still shows in the expected calls:
// Initialised x Start failing in start expects "start" and stays Initialised.
void note(const char* proc) {
    if (!gCalls.empty()) gCalls += ' ';
    gCalls += proc;
    if (gFailIn == proc) throw std::runtime_error("fails");
}
int VDCALL initProc(FilterActivation*, const FilterFunctions*) { return note("init"), 0; }
void VDCALL deinitProc(FilterActivation*, const FilterFunctions*) { note("deinit"); }
long VDCALL paramProc(FilterActivation*, const FilterFunctions*) { return note("param"), 1; }
int VDCALL startProc(FilterActivation*, const FilterFunctions*) { return note("start"), 0; }
int VDCALL endProc(FilterActivation*, const FilterFunctions*) { return note("end"), 0; }
// Reads fa->src, so it can only run after describeFrame has handed the instance its images; the
// width it saw goes to gRunOn.
int VDCALL runProc(const FilterActivation* fa, const FilterFunctions*) {
    note("run");
    gRunOn.push_back(fa->src->w);
    return 0;
}

// withStartAndEnd false assigns no startProc or endProc, for the filter that the start rules must
// skip.
VDubModuleInstance recordOf(bool withStartAndEnd = true) {
    VDubModuleInstance r;
    FilterDefinition& d = r.definition.def;
    d.inst_data_size = 8;
    d.initProc = initProc;
    d.deinitProc = deinitProc;
    d.paramProc = paramProc;
    d.runProc = runProc;
    if (withStartAndEnd) {
        d.startProc = startProc;
        d.endProc = endProc;
    }
    r.definition.name = "Noting";
    return r;
}

std::string take() {
    std::string c = gCalls;
    gCalls.clear();
    return c;
}

using S = FilterStage;
using E = FilterEvent;

// Brings a new instance into `stage` through the events an effect gives it.
void bringTo(FilterInstance& fi, S stage) {
    // Created and StartedUninitialised are reached by an Initialise whose init throws, which
    // leaves Created; a Start from there gives StartedUninitialised.
    const bool uninitialised = stage == S::Created || stage == S::StartedUninitialised;
    gFailIn = uninitialised ? "init" : "";
    // join registers a user, which leave needs: OnlyTheLastUserReleases shows that a leave with a
    // user still joined calls nothing.
    fi.join();
    fi.handle(E::Initialise, 1);
    gFailIn.clear();
    if (stage == S::Started || stage == S::StartedUninitialised) fi.handle(E::Start, 1);
    if (stage == S::Released) fi.leave(1);
    // The setup calls are discarded, so each row's expected calls count only the event under test.
    take();
    // A failing ASSERT here returns only from bringTo; the case goes on, but its trace names the
    // stage that could not be reached.
    ASSERT_EQ(fi.stage(), stage);
}

// Both name tables are indexed by the enum's value, so their order must follow the order of the
// enumerators.
const char* nameOf(S s) {
    const char* names[] = {"Created", "Initialised", "Started", "StartedUninitialised", "Released"};
    return names[int(s)];
}
const char* nameOf(E e) {
    const char* names[] = {"Initialise", "Reinitialise", "Start",     "Restart",
                           "RestartForModule", "EndSequence", "OpenDialog", "Release"};
    return names[int(e)];
}

TEST(FilterInstanceLife, EachEventCallsWhatItsStageMakesDueAndMovesAsItsCallsEnd) {
    struct Case {
        S from;
        E event;
        const char* failIn;  // "" when every call returns
        const char* calls;
        S to;
        bool returned;
    };
    // Each row starts a fresh instance at from, fails the named procedure if any, and expects
    // exactly these calls, stage and result; a failing end still lets start run, while a failing
    // param skips start and drops to Initialised.
    const Case cases[] = {
        {S::Created, E::Initialise, "", "init", S::Initialised, true},
        {S::Created, E::Initialise, "init", "init", S::Created, false},
        {S::Created, E::Reinitialise, "", "init", S::Initialised, true},  // no deinit: init never returned
        {S::Created, E::Start, "", "start", S::StartedUninitialised, true},
        {S::Created, E::Restart, "", "", S::Created, true},
        {S::Created, E::EndSequence, "", "", S::Created, true},
        {S::Created, E::Release, "", "", S::Released, true},
        {S::Initialised, E::Initialise, "", "", S::Initialised, true},
        {S::Initialised, E::Reinitialise, "", "deinit init", S::Initialised, true},
        {S::Initialised, E::Reinitialise, "init", "deinit init", S::Created, false},
        {S::Initialised, E::Reinitialise, "deinit", "deinit init", S::Initialised, true},
        {S::Initialised, E::Start, "", "start", S::Started, true},
        {S::Initialised, E::Start, "start", "start", S::Initialised, false},
        {S::Initialised, E::Restart, "", "", S::Initialised, true},
        {S::Initialised, E::RestartForModule, "", "", S::Initialised, true},
        {S::Initialised, E::OpenDialog, "", "", S::Initialised, true},
        {S::Initialised, E::Release, "", "deinit", S::Released, true},
        {S::Started, E::Reinitialise, "", "deinit init", S::Started, true},
        {S::Started, E::Reinitialise, "init", "deinit init", S::StartedUninitialised, false},
        {S::Started, E::Start, "", "end start", S::Started, true},
        {S::Started, E::Start, "end", "end start", S::Started, true},  // an end counts as done
        {S::Started, E::Start, "start", "end start", S::Initialised, false},
        {S::Started, E::Restart, "", "end param start", S::Started, true},
        {S::Started, E::Restart, "param", "end param", S::Initialised, false},
        {S::Started, E::RestartForModule, "", "end param start", S::Started, true},
        {S::Started, E::EndSequence, "", "end", S::Initialised, true},
        {S::Started, E::OpenDialog, "end", "end", S::Initialised, true},
        {S::Started, E::Release, "", "end deinit", S::Released, true},
        {S::Started, E::Release, "end", "end deinit", S::Released, true},
        {S::StartedUninitialised, E::Initialise, "", "init", S::Started, true},
        {S::StartedUninitialised, E::Reinitialise, "", "init", S::Started, true},
        {S::StartedUninitialised, E::Start, "", "end start", S::StartedUninitialised, true},
        {S::StartedUninitialised, E::Restart, "", "end param start", S::StartedUninitialised, true},
        {S::StartedUninitialised, E::EndSequence, "", "end", S::Created, true},
        {S::StartedUninitialised, E::Release, "", "end", S::Released, true},
        {S::Released, E::Initialise, "", "", S::Released, true},
        {S::Released, E::Start, "", "", S::Released, true},
        {S::Released, E::Release, "", "", S::Released, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << nameOf(c.from) << " x " << nameOf(c.event) << ", failing in \""
                                        << c.failIn << "\"");
        // A fresh record and instance per row, so no stage or call carries over between cases.
        const VDubModuleInstance record = recordOf();
        FilterInstance fi(record);
        bringTo(fi, c.from);
        gFailIn = c.failIn;
        const bool returned = fi.handle(c.event, 1);
        gFailIn.clear();
        EXPECT_EQ(take(), c.calls);
        EXPECT_EQ(fi.stage(), c.to) << nameOf(fi.stage());
        // returned is false only where init, start or param threw; a throwing end or deinit still
        // returns true.
        EXPECT_EQ(returned, c.returned);
    }
}

// Without startProc a Start returns true yet leaves the instance Initialised, and leaving calls
// only deinit, never end.
TEST(FilterInstanceLife, AFilterWithoutStartProcIsNeverStartedAndReleasedWithItsDeinit) {
    const VDubModuleInstance record = recordOf(false);
    FilterInstance fi(record);
    fi.join();
    fi.handle(E::Initialise, 1);
    EXPECT_TRUE(fi.handle(E::Start, 1));
    EXPECT_EQ(fi.stage(), S::Initialised);
    EXPECT_TRUE(fi.leave(1));
    EXPECT_EQ(take(), "init deinit");
    EXPECT_EQ(fi.stage(), S::Released);
}

// Two joins: the first leave returns false and calls nothing; only the second, with no user left,
// ends the started filter and deinits it.
TEST(FilterInstanceLife, OnlyTheLastUserReleases) {
    const VDubModuleInstance record = recordOf();
    FilterInstance fi(record);
    fi.join();
    fi.join();
    fi.handle(E::Initialise, 1);
    fi.handle(E::Start, 1);
    take();
    EXPECT_FALSE(fi.leave(1));
    EXPECT_EQ(take(), "");
    EXPECT_TRUE(fi.leave(2));
    EXPECT_EQ(take(), "end deinit");
}

// ---------------------------------------------------------------------------------------------
// Frames

struct Picture {
    int32_t width, height;
    std::vector<uint32_t> pixels;
    // The product is taken in size_t so a large width times height cannot overflow int.
    Picture(int32_t w, int32_t h) : width(w), height(h), pixels(size_t(w) * size_t(h)) {}
    FrameImages images() {
        // Rows are packed, width*4 bytes apart, for 32-bit pixels; the same shape fills both image
        // slots, so both describe one buffer.
        ImageShape s{pixels.data(), width, height, width * 4, 32};
        return FrameImages{nullptr, nullptr, s, s, kBottomLeft, kBottomLeft};
    }
};

// One frame through an instance as the pipeline hands it over; the calls it made.
std::string frame(FilterInstance& fi, Picture& p, int32_t number, bool typed, int* reads = nullptr,
                  const EffectSettings& policies = EffectSettings{}) {
    // decideFrame turns the instance's pending events and the policies into a decision for this
    // width and frame number; describeFrame and prepareRun then act on it in that order, and run
    // happens only when prepareRun returns true.
    const FrameDecision d = decideFrame(fi.events(), policies, p.width, number);
    fi.describeFrame(d, p.images(), nullptr, number, 1);
    // reads counts each call prepareRun makes to this callback, which the parameters test checks.
    if (fi.prepareRun(d, typed, 1, [&] {
            if (reads) ++*reads;
        }))
        fi.run(1);
    return take();
}

// Instances live in unique_ptrs, so the returned reference stays valid as the vector grows; each
// comes back Initialised with its setup calls discarded.
FilterInstance& created(std::vector<std::unique_ptr<FilterInstance>>& all, const VDubModuleInstance& record) {
    all.push_back(std::make_unique<FilterInstance>(record));
    all.back()->join();
    all.back()->handle(E::Initialise, 1);
    take();
    return *all.back();
}

// Trace: 64 wide starts, then only runs; 32 wide ends, reads parameters and starts again; after
// EndSequence the next frame starts without a param call.
TEST(FilterInstanceFrames, AFilterIsStartedBeforeItRunsAndRestartedForAnotherFormat) {
    const VDubModuleInstance record = recordOf();
    std::vector<std::unique_ptr<FilterInstance>> all;
    FilterInstance& fi = created(all, record);
    Picture big(64, 4), small(32, 4);
    EXPECT_EQ(frame(fi, big, 12, false), "start run");  // wherever the host begins
    EXPECT_EQ(frame(fi, big, 13, false), "run");
    EXPECT_EQ(frame(fi, small, 14, false), "end param start run");
    EXPECT_EQ(frame(fi, small, 15, false), "run");
    fi.handle(E::EndSequence, 1);
    EXPECT_EQ(take(), "end");
    EXPECT_EQ(frame(fi, small, 16, false), "start run");
}

// Modules often size one working buffer for the whole module in startProc: two instances of one
// module at different formats each find it sized for their own frames when they run.
TEST(FilterInstanceFrames, AnInstanceIsRestartedWhenAnotherOfItsModuleStartedAtAnotherFormatSince) {
    VDubModuleInstance first = recordOf();
    VDubModuleInstance other = recordOf();  // another filter of the same module
    // first and other get the same next pointer while elsewhere keeps its own; sameSize below
    // reuses the first record itself.
    first.filterModule.next = reinterpret_cast<FilterModule*>(&first);
    other.filterModule.next = reinterpret_cast<FilterModule*>(&first);
    VDubModuleInstance elsewhere = recordOf();  // a filter of another module
    std::vector<std::unique_ptr<FilterInstance>> all;
    FilterInstance& render = created(all, first);
    FilterInstance& preview = created(all, other);
    FilterInstance& sameSize = created(all, first);
    FilterInstance& unrelated = created(all, elsewhere);
    Picture big(64, 4), small(32, 4), big2(64, 4), tiny(16, 2);
    gRunOn.clear();

    // render starts at 64 wide, then preview at 32; each later finds the module's latest start at
    // the other format and is restarted.
    EXPECT_EQ(frame(render, big, 0, false), "start run");
    EXPECT_EQ(frame(preview, small, 0, false), "start run");
    EXPECT_EQ(frame(render, big, 1, false), "end param start run");
    EXPECT_EQ(frame(preview, small, 1, false), "end param start run");
    EXPECT_EQ(frame(unrelated, tiny, 1, false), "start run");  // another module's start changes nothing here
    // preview now only runs: the module's latest start, its own at frame 1, was at 32, and
    // unrelated does not count.
    EXPECT_EQ(frame(preview, small, 2, false), "run");
    // Instances of one format take turns at no cost.
    EXPECT_EQ(frame(sameSize, big2, 0, false), "start run");
    EXPECT_EQ(frame(render, big, 2, false), "run");  // the module's latest start has its format
    EXPECT_EQ(frame(sameSize, big2, 1, false), "run");
    // sameSize's start at 64 is now the module's latest, so preview is restarted.
    EXPECT_EQ(frame(preview, small, 3, false), "end param start run");
    // One width per run, in frame order: each run saw the width of its own picture.
    EXPECT_EQ(gRunOn, (std::vector<int>{64, 32, 64, 32, 16, 32, 64, 64, 64, 32}));
}

// Trace for typed: 720 reads once, 720 again reads nothing, 352 reads a second time, and 720 a
// third, since the resolution changed again; untyped reads only before the first run.
TEST(FilterInstanceFrames, ParametersAreReadBeforeTheFirstRunAndTypedOnesAgainForTheOtherResolution) {
    const VDubModuleInstance record = recordOf();
    struct Case {
        bool typed;
        int readsAfter[4];  // after frames of 720, 720, 352 and 720 pixels
    };
    for (const Case& c : {Case{false, {1, 1, 1, 1}}, Case{true, {1, 1, 2, 3}}}) {
        std::vector<std::unique_ptr<FilterInstance>> all;
        FilterInstance& fi = created(all, record);
        Picture full(720, 1), preview(352, 1);
        int reads = 0;
        Picture* pictures[] = {&full, &full, &preview, &full};
        for (int k = 0; k < 4; ++k) {
            frame(fi, *pictures[k], k + 5, c.typed, &reads);
            EXPECT_EQ(reads, c.readsAfter[k]) << "typed " << c.typed << ", frame " << k;
        }
    }
}

}  // namespace
