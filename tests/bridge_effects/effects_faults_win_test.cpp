// What filters do wrong and the bridge contains: procedures that raise or crash, a filter started
// for one frame format and handed another, and a floating-point state left changed. This program
// switches the bridge's diagnostic log on and reads what it reports.
#include <cmath>
#include <string>
#include <vector>

#include "bridge/bridge_log.h"
#include "tests/bridge_effects/effects_fixture.h"

namespace {

// Before any bridge code runs: the bridge reads the variable when it first logs.
const bool kLogSwitchedOn = SetEnvironmentVariableW(kDiagnosticLogVariableW, bridgeLogPath().c_str()) != 0;

// The lines of a log text that report a filter's fault, each from its "**** ERROR **** " on.
std::vector<std::string> faultLines(const std::string& log) {
    std::vector<std::string> lines;
    for (size_t at = log.find(kFilterFaultMark); at != std::string::npos; at = log.find(kFilterFaultMark, at + 1)) {
        const size_t end = log.find_first_of("\r\n", at);
        lines.push_back(log.substr(at, end == std::string::npos ? std::string::npos : end - at));
    }
    return lines;
}

bool endsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

class Faults : public BridgeTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(kLogSwitchedOn);
        takeBridgeLog();
    }

    // One frame of a width x 4 picture; true when the filter's picture came out (inverted colour),
    // false when the frame was passed through (the source).
    bool filtered(HostedEffect& e, int32_t width, int32_t number) {
        HostImage* source = image(width, 4);
        source->fill(0x80102030u);
        FrameResult r = e.renderFrame(source, number);
        EXPECT_TRUE(r.ok) << r.error;
        if (!r.ok) return false;
        const uint32_t out = r.output->pixel(1, 2);
        EXPECT_TRUE(out == 0x80EFDFCFu || out == 0x80102030u) << std::hex << out;
        return out == 0x80EFDFCFu;
    }

    bool showDialog(HostedEffect& e) {
        FxRef<IFxDialog1> dialog = fxQuery<IFxDialog1>(e.effect(), IID_FxDialog1);
        return dialog && dialog->ShowFilterDialog(&e.paramSet(), nullptr, nullptr, &e.windowSource()) == 1;
    }
};

// One life of an effect touches every procedure: created, a sequence with a frame format change in
// it, the filter's dialog, the end of the sequence, destruction. The probe raises in one procedure.
TEST_F(Faults, EveryProcedureThatRaisesIsContainedAndReportedOncePerSequence) {
    struct Case {
        const char* where;
        uint32_t in;
        const char* trace;   // the calls per step: created | frame 0 | 1 | 2 (narrower) | dialog | 3 | end | destroyed
        const char* passed;  // frames 0..3 passed through ('p') or filtered ('f')
        const char* faultLine;  // the one error line, up to where the thrown text would follow
    };
    const Case cases[] = {
        {"nowhere", 0, "init param | start run | run | end param start run | end config | start run | end | deinit",
         "ffff", nullptr},
        {"runProc", kProbeInRun,
         "init param | start run | run | end param start run | end config | start run | end | deinit", "pppp",
         "**** ERROR **** VDF-RunProc-E:F=0 - W=64"},
        // A filter whose start did not return is started again before each run: it never runs unstarted.
        {"startProc", kProbeInStart, "init param | start | start | start | config | start |  | deinit", "pppp",
         "**** ERROR **** VDF-StartProc-E:F=0 - W=64"},
        {"endProc", kProbeInEnd,
         "init param | start run | run | end param start run | end config | start run | end | deinit", "ffff",
         "**** ERROR **** VDF-EndProc-E:F=2 - W=32"},
        {"paramProc", kProbeInParam, "init param | start run | run | end param | config | start run | end | deinit",
         "ffpf", "**** ERROR **** VDF-paramProc-E"},
        {"configProc", kProbeInConfig,
         "init param | start run | run | end param start run | end config | start run | end | deinit", "ffff",
         "**** ERROR **** VDF-Dialog-E:Filter="},
        {"deinitProc", kProbeInDeinit,
         "init param | start run | run | end param start run | end config | start run | end | deinit", "ffff",
         "**** ERROR **** DeInitProc"},
    };
    // How the line ends: the filter's name, then the thrown text or the refusal's message, if any.
    const struct {
        uint32_t bits;
        const char* ending;
    } ways[] = {{kProbeThrowText, " - Filter=\"Probe\" - M=probe says no"},
                {kProbeThrowInt, " - Filter=\"Probe\""},
                {kProbeFault, " - Filter=\"Probe\""},
                {kProbeExcept, " - Filter=\"Probe\" - M=probe refuses frame "},
                {kProbeExceptMemory, " - Filter=\"Probe\" - M=out of memory"}};
    for (const Case& c : cases)
        for (const auto& way : ways) {
            SCOPED_TRACE(testing::Message() << c.where << ", raising with bits " << way.bits);
            CallTrace trace("probe_custom");
            auto e = make("probe_custom");
            std::string calls, passed;
            auto step = [&] { calls += (calls.empty() ? "" : " | ") + trace.take(); };
            auto frame = [&](int32_t width, int32_t number) { passed += filtered(*e, width, number) ? 'f' : 'p'; };
            step();
            ASSERT_TRUE(e->setOpaque(0, probeData(c.in ? way.bits | c.in : 0, 1), error)) << error;
            e->startSequence();
            frame(64, 0);
            step();
            frame(64, 1);
            step();
            frame(32, 2);
            step();
            showDialog(*e);
            step();
            frame(32, 3);
            step();
            e->endSequence();
            step();
            e.reset();
            step();
            EXPECT_EQ(calls, c.trace);
            EXPECT_EQ(passed, c.passed);
            const std::vector<std::string> lines = faultLines(takeBridgeLog());
            if (!c.faultLine) {
                EXPECT_TRUE(lines.empty()) << lines.front();
                continue;
            }
            ASSERT_EQ(lines.size(), 1u) << "one error line in a sequence, however often the filter raises";
            EXPECT_EQ(lines[0].rfind(c.faultLine, 0), 0u) << lines[0];
            if (way.bits == kProbeExcept)  // the message with the frame's number: "... refuses frame 2"
                EXPECT_NE(lines[0].find(way.ending), std::string::npos) << lines[0];
            else EXPECT_TRUE(endsWith(lines[0], way.ending)) << lines[0];
        }
}

TEST_F(Faults, EachSequenceReportsItsFirstFault) {
    auto e = make("probe_custom");
    ASSERT_TRUE(e->setOpaque(0, probeData(kProbeFault, 1), error)) << error;
    for (int sequence = 0; sequence < 2; ++sequence) {
        e->startSequence();
        for (int32_t k = 0; k < 3; ++k) EXPECT_FALSE(filtered(*e, 16, k));
        e->endSequence();
        EXPECT_EQ(faultLines(takeBridgeLog()).size(), 1u) << "sequence " << sequence;
    }
}

TEST_F(Faults, InitProcThatRaisesLeavesTheFilterUninitialised) {
    // Raising in Initialize: the effect is made all the same, runs, and is never deinitialised.
    CallTrace trace("probe_initfault");
    auto e = make("probe_initfault");
    EXPECT_EQ(trace.take(), "init param");
    EXPECT_EQ(faultLines(takeBridgeLog()),
              std::vector<std::string>{"**** ERROR **** InitProc - Filter=\"Probe\" - M=probe says no"});
    EXPECT_TRUE(filtered(*e, 16, 0));
    e.reset();
    EXPECT_EQ(trace.take(), "start run end");

    // Raising when a scene begins re-initialises the filter: that frame is passed through.
    CallTrace scene("probe_initscn");
    auto s = make("probe_initscn");
    ASSERT_TRUE(s->setOpaque(0, probeData(kProbeFault | kProbeInInit, 1), error)) << error;
    scene.take();
    EXPECT_TRUE(filtered(*s, 16, 0));  // re-initialised with the descriptor's data, then reads the host's
    EXPECT_FALSE(filtered(*s, 16, 0));
    EXPECT_TRUE(filtered(*s, 16, 1));
    EXPECT_EQ(scene.take(), "deinit init start run deinit init run");
}

TEST_F(Faults, ParamProcThatRaisesLeavesASeparateOutput) {
    CallTrace trace("probe_paramfault");
    auto e = make("probe_paramfault");
    EXPECT_EQ(trace.take(), "init param");
    ASSERT_NE(e->paramSet().find(0), nullptr) << "the parameters are made all the same";
    HostImage* source = image(16, 4);
    source->fill(0x80102030u);
    FrameResult r = e->renderFrame(source, 0);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.output->pixel(3, 3), 0x80EFDFCFu);
    EXPECT_EQ(source->pixel(3, 3), 0x80102030u) << "the filter wrote into the output, not into the source";
}

// A filter sizes its buffers in startProc: each frame it runs on has the format it was started with.
TEST_F(Faults, FrameOfAnotherFormatRestartsTheFilter) {
    CallTrace trace("probe_custom");
    auto e = make("probe_custom");
    ASSERT_TRUE(e->setOpaque(0, probeData(kProbeSized, 1), error)) << error;
    trace.take();
    e->startSequence();
    struct Frame {
        int32_t width, height, pitch, depth;
        const char* calls;
    } const frames[] = {
        {64, 4, 0, 32, "start run"},
        {64, 4, 0, 32, "run"},
        {64, 4, 320, 32, "end param start run"},  // a wider row spacing
        {48, 6, 0, 32, "end param start run"},
        {48, 6, 0, 32, "run"},
        {48, 6, 0, 24, ""},  // not 32 bits per pixel: passed through, the filter is not called
        {48, 6, 0, 32, "run"},
        {720, 2, 0, 32, "end param start run"},
    };
    int32_t number = 0;
    for (const Frame& f : frames) {
        HostImage* source = image(f.width, f.height, f.pitch, kTopLeft, f.depth);
        HostImage* destination = image(f.width, f.height, f.pitch, kTopLeft, f.depth);
        EXPECT_EQ(process(*e, source, destination, number), kFxOk);
        EXPECT_EQ(trace.take(), f.calls) << "frame " << number;
        ++number;
    }
    e->endSequence();
    EXPECT_EQ(trace.take(), "end");
    EXPECT_EQ(faultLines(takeBridgeLog()), std::vector<std::string>{});
}

// A host that begins anywhere (frame 12, no sequence), or goes on after the end of a sequence
// without beginning another: the filter is started before it runs, with the lines of any start.
TEST_F(Faults, FilterIsStartedBeforeItRunsWhereverTheHostBegins) {
    CallTrace trace("probe_custom");
    auto e = make("probe_custom");
    ASSERT_TRUE(e->setOpaque(0, probeData(kProbeSized, 1), error)) << error;
    trace.take();
    takeBridgeLog();
    EXPECT_TRUE(filtered(*e, 64, 12));
    EXPECT_EQ(trace.take(), "start run");
    const std::string log = takeBridgeLog();
    EXPECT_NE(log.find("VDF-StartProc_B:FC=12 - FS:12 - W=64"), std::string::npos);
    EXPECT_NE(log.find("VDF-StartProc_E:Result= 0 - F=12 - W=64"), std::string::npos);
    EXPECT_TRUE(filtered(*e, 64, 13));
    EXPECT_EQ(trace.take(), "run");
    e->endSequence();
    EXPECT_EQ(trace.take(), "end");
    EXPECT_TRUE(filtered(*e, 64, 14));
    EXPECT_EQ(trace.take(), "start run");
    e.reset();
    EXPECT_EQ(trace.take(), "end deinit");
    EXPECT_EQ(faultLines(takeBridgeLog()), std::vector<std::string>{});
}

TEST_F(Faults, UnstartedFilterRunsOnFramesOfAnySize) {
    CallTrace trace("bare");  // no startProc: nothing was sized, nothing to restart
    auto e = make("bare");
    trace.take();
    EXPECT_TRUE(filtered(*e, 64, 0));
    EXPECT_TRUE(filtered(*e, 32, 1));
    EXPECT_EQ(trace.take(), "run run");
}

// After the filter returns, arithmetic of the host gives what it gave before the filter ran.
TEST_F(Faults, HostFloatingPointStateIsRestoredAndReportedOncePerModule) {
    struct Sums {
        long double x87Third;   // 1/3 in the x87 unit's full precision
        double sseThird;        // 1/3 rounded to nearest by SSE arithmetic
        double sseOverZero;     // 1/0: infinity while the division-by-zero exception is masked
        long double x87Double;  // 1.5 * 2 on the x87 stack, which MMX state left in use fills
    };
    auto sums = [] {
        volatile long double x87One = 1.0L, x87Three = 3.0L, x87Half = 1.5L;
        volatile double one = 1.0, three = 3.0, zero = 0.0;
        return Sums{x87One / x87Three, one / three, one / zero, x87Half * 2.0L};
    };
    const Sums before = sums();
    ASSERT_TRUE(std::isinf(before.sseOverZero));
    for (uint32_t leave : {kProbeLeaveX87Precision, kProbeLeaveMxcsr, kProbeLeaveMmx,
                           kProbeLeaveX87Precision | kProbeLeaveMxcsr | kProbeLeaveMmx}) {
        SCOPED_TRACE(testing::Message() << "leaves " << std::hex << leave);
        auto e = make("probe_fpu");
        ASSERT_TRUE(e->setOpaque(0, probeData(leave, 1), error)) << error;
        EXPECT_TRUE(filtered(*e, 16, 0));
        const Sums after = sums();
        EXPECT_EQ(after.x87Third, before.x87Third);
        EXPECT_EQ(after.sseThird, before.sseThird);
        EXPECT_EQ(after.sseOverZero, before.sseOverZero);
        EXPECT_EQ(after.x87Double, 3.0L);
    }
    EXPECT_EQ(faultLines(takeBridgeLog()),
              std::vector<std::string>{"**** ERROR **** VDF-FPU: the filter \"Probe\" left the floating-point state "
                                       "changed (x87 control word); restored"});
}

}  // namespace
