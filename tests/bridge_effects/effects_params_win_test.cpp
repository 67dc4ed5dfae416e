// Parameters through the test host: the sets each variant builds, the typed copy, the opaque copy
// window and the filter dialog.
#include <cstring>

#include "host/utf8.h"
#include "tests/bridge_effects/effects_fixture.h"

namespace {

using Params = BridgeTest;

// Drives the bridge's parameters through the test host fixture. make builds a hosted effect for a
// probe module, and its paramSet shows the host parameters each UI variant created. The set
// functions change those parameters, and renderFrame passes them to the filter, whose data the
// probe records in a CallTrace. describe flattens a set into name/id/kind words in set order, so
// one string comparison checks a whole set. The dialog tests reach IFxDialog1 and IFxDialog2
// through fxQuery and then check, by the traced calls, whether the filter is ended, configured or
// restarted.
std::string describe(HostParamSet& set) {
    std::string s;
    for (HostParameter* p : set.parameters()) {
        if (!s.empty()) s += ' ';
        s += toUtf8(p->name) + "/" + std::to_string(p->id) + "/" + p->kindName();
    }
    return s;
}

// memcpy reads the recorded data at any offset without alignment concerns.
template <typename T>
T at(const ProbeCall* call, size_t offset) {
    T v;
    std::memcpy(&v, call->data + offset, sizeof v);
    return v;
}

// The custom variant exposes one opaque FILTERDATA parameter. The studio variant gives each id the
// kind of its host type, while Liquid makes every id a Double. All three also add the Logfile
// parameter 999.
TEST_F(Params, EachVariantBuildsItsParameters) {
    auto custom = make("probe_custom");
    EXPECT_EQ(describe(custom->paramSet()), "FILTERDATA/0/Opaque Logfile/999/Double");
    auto studio = make("probe_studio");
    EXPECT_EQ(describe(studio->paramSet()),
              "DATA/1/Long DATA/2/Bool DATA/3/Double DATA/4/Enum DATA/5/Double Logfile/999/Double");
    auto liquid = make("probe_liquid");
    EXPECT_EQ(describe(liquid->paramSet()),
              "DATA/1/Double DATA/2/Double DATA/3/Double DATA/4/Double DATA/5/Double Logfile/999/Double");

    // find looks a parameter up by id. Its current value and ranges come from the variant's
    // definition.
    HostParameter* longParam = studio->paramSet().find(1);
    EXPECT_EQ(longParam->current->integer, 100);
    EXPECT_EQ(longParam->longRange.minimum, -999);
    EXPECT_EQ(longParam->longRange.secondMaximum, 999);
    EXPECT_EQ(studio->paramSet().find(4)->entryCount, 20);
    HostParameter* liquidParam = liquid->paramSet().find(2);
    EXPECT_EQ(liquidParam->current->real, 100.0);
    EXPECT_EQ(liquidParam->doubleRange.step, 0.1);
    EXPECT_EQ(liquidParam->doubleRange.minimum, -99999.0);
    HostParameter* level = custom->paramSet().find(999);
    EXPECT_EQ(level->doubleRange.maximum, 3.0);
    // For the log level, maximum and secondMaximum are both 3.0.
    EXPECT_EQ(level->doubleRange.secondMaximum, 3.0);
    // The opaque value is the filter's data as it is when the set is built.
    std::vector<uint8_t> expected(kProbeDataSize, 0);
    expected[8] = 1;  // paramFlags 1 from the descriptor's Init block
    EXPECT_EQ(custom->paramSet().find(0)->current->bytes, expected);
}

// The probe_studio filter keeps an int32 at 16, a boolean at 20, a float at 24, an enum at 28 and
// a double at 30 in a 32-byte block. The results match the unit mapping test: 100 gives 25 or 200,
// and 1.5 gives 0.75 or 4.5.
TEST_F(Params, StudioValuesReachTheFilterCorrectedAt352And720Pixels) {
    CallTrace trace("probe_studio");
    auto e = make("probe_studio");
    ASSERT_TRUE(e->setLong(1, 100, error) && e->setBool(2, true, error) && e->setDouble(3, 1.5, error) &&
                e->setEnum(4, 3, error) && e->setDouble(5, 7.0, error))
        << error;
    // isHighRes counts widths above 360 as high resolution, so 352 takes the dividing factor and
    // 720 the multiplying one.
    for (int32_t width : {352, 720}) {
        e->renderFrame(image(width, 2), 0);  // a frame numbered 0 reads the parameters
        const ProbeCall* run = trace.last("run");
        ASSERT_TRUE(run);
        const bool high = width == 720;
        EXPECT_EQ(at<int32_t>(run, 16), high ? 200 : 25) << width;
        EXPECT_EQ(run->data[20], 1);
        EXPECT_EQ(run->data[21], 0) << "a boolean writes one byte only";
        EXPECT_EQ(at<float>(run, 24), high ? 4.5f : 0.75f) << width;
        EXPECT_EQ(run->data[28], 3) << "enums are not corrected";
        EXPECT_EQ(run->data[30], 0) << "a double at offset 30 would pass the 32-byte block: skipped";
        EXPECT_EQ(run->data[31], 0);
    }
}

TEST_F(Params, LiquidReadsEveryParameterAsADouble) {
    CallTrace trace("probe_liquid");
    auto e = make("probe_liquid");
    ASSERT_TRUE(e->setDouble(1, 10.0, error) && e->setDouble(2, 0.7, error) && e->setDouble(4, 300.0, error)) << error;
    e->renderFrame(image(352, 2), 0);
    const ProbeCall* run = trace.last("run");
    ASSERT_TRUE(run);
    EXPECT_EQ(at<int32_t>(run, 16), 2);  // 10 / 4 truncated
    EXPECT_EQ(at<int32_t>(run, 20), 0);  // 0.7 into an integer
    EXPECT_EQ(run->data[28], 44);        // 300 into a byte
}

TEST_F(Params, LogLevelParameter) {
    // bridgeLogLevel lives in effectsState, which outlives a test, so it is reset before and
    // after.
    effectsState().bridgeLogLevel = 0;
    auto studio = make("probe_studio");
    ASSERT_TRUE(studio->setDouble(999, 2.0, error)) << error;
    studio->renderFrame(image(64, 2), 0);
    EXPECT_EQ(effectsState().bridgeLogLevel, 2);
    ASSERT_TRUE(studio->setDouble(999, 0.0, error)) << error;
    studio->renderFrame(image(64, 2), 0);
    // The studio variant takes a nonzero value as the new level, up or down, when the frame is
    // rendered.
    EXPECT_EQ(effectsState().bridgeLogLevel, 2) << "0 leaves the level";
    auto liquid = make("probe_liquid");
    ASSERT_TRUE(liquid->setDouble(999, 1.0, error)) << error;
    liquid->renderFrame(image(64, 2), 0);
    // Liquid with 1.0 would lower the level from 2, and the level stays at 2.
    EXPECT_EQ(effectsState().bridgeLogLevel, 2) << "LiquidUI only raises it";
    ASSERT_TRUE(studio->setDouble(999, 3.0, error)) << error;
    studio->renderFrame(image(64, 2), 0);  // above 2: the render-settings dump runs before runProc
    EXPECT_EQ(effectsState().bridgeLogLevel, 3);
    effectsState().bridgeLogLevel = 0;
}

// The value is the probe's data with every byte from 16 on set to 0x77, then resized. The bytes
// listed in changed must carry 0x77 in the data run sees. probe_window copies only bytes 16 to 19,
// and a 20-byte value reaches no further than byte 19.
TEST_F(Params, OpaqueCopyWindow) {
    struct Case {
        const char* module;
        size_t valueSize;
        std::vector<int> changed;  // bytes that take the value's 0x77
    };
    const Case cases[] = {
        {"probe_custom", 32, {16, 17, 18, 19, 20, 31}},
        {"probe_custom", 20, {16, 19}},  // a shorter value changes only what it holds
        {"probe_window", 32, {16, 17, 18, 19}},
    };
    for (const Case& c : cases) {
        CallTrace trace(c.module);
        auto e = make(c.module);
        std::vector<uint8_t> value = probeData(0, 1);
        std::fill(value.begin() + 16, value.end(), uint8_t(0x77));
        value.resize(c.valueSize);
        ASSERT_TRUE(e->setOpaque(0, value, error)) << error;
        e->renderFrame(image(64, 2), 0);
        const ProbeCall* run = trace.last("run");
        ASSERT_TRUE(run);
        for (int i : c.changed) EXPECT_EQ(run->data[i], 0x77) << c.module << " byte " << i;
        // c.module is a const char*, so it is wrapped in std::string to compare text rather than
        // pointers.
        if (c.module == std::string("probe_window")) {
            EXPECT_EQ(run->data[20], 0) << "outside the window";
        }
        if (c.valueSize < 32) {
            EXPECT_EQ(run->data[20], 0) << "beyond the value";
        }
    }
}

// A first render starts the filter, and take discards those calls. ownerWindow is given a
// recognisable pointer so the config call's parent can be checked against it. Accepting returns 1
// and ends the started filter before config runs.
TEST_F(Params, DialogAcceptedStoresTheDataAndRestartsTheFilter) {
    CallTrace trace("probe_custom");
    auto e = make("probe_custom");
    e->renderFrame(image(64, 2), 0);
    trace.take();
    e->windowSource().ownerWindow = reinterpret_cast<void*>(0x1234);
    FxRef<IFxDialog1> dialog = fxQuery<IFxDialog1>(e->effect(), IID_FxDialog1);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->ShowFilterDialog(&e->paramSet(), nullptr, nullptr, &e->windowSource()), 1);
    EXPECT_EQ(trace.take(), "end config") << "the started filter is ended exactly once";
    EXPECT_EQ(trace.last("config")->parent, reinterpret_cast<void*>(0x1234));
    EXPECT_EQ(e->paramSet().find(0)->current->bytes[16], 1) << "the filter's edit is stored";
    // The stored change counts as a parameter change, so frame 1 starts the filter again before it
    // runs.
    e->renderFrame(image(64, 2), 1);
    EXPECT_EQ(trace.take(), "start run") << "a changed configuration restarts the filter";
    // Confirmed again without a started filter: no end call.
    FxRef<IFxDialog2> second = fxQuery<IFxDialog2>(e->effect(), IID_FxDialog2);
    ASSERT_TRUE(second);
    // endSequence ends the filter, and take drops that end, so the second dialog sees no started
    // filter.
    e->endSequence();
    trace.take();
    EXPECT_EQ(second->ShowFilterDialog(&e->paramSet(), nullptr, &e->windowSource()), 1);
    EXPECT_EQ(trace.take(), "config");
    // The second acceptance finds 2 where the first stored 1.
    EXPECT_EQ(e->paramSet().find(0)->current->bytes[16], 2) << "the dialog opened on the stored data";
}

// A cancelled dialog (probe_custom) or a module with no dialog ("bare") returns 0 and leaves the
// opaque bytes as they were. Only probe_custom runs config.
TEST_F(Params, DialogCancelledOrMissingLeavesTheHostParameter) {
    for (const char* module : {"probe_custom", "bare"}) {
        CallTrace trace(module);
        auto e = make(module);
        if (std::string(module) == "probe_custom") {
            ASSERT_TRUE(e->setOpaque(0, probeData(0, 1, 1), error)) << error;
        }
        // The bytes are copied before the dialog, so the comparison after it is not against the
        // same storage.
        const std::vector<uint8_t> before = e->paramSet().find(0)->current->bytes;
        trace.take();
        FxRef<IFxDialog1> dialog = fxQuery<IFxDialog1>(e->effect(), IID_FxDialog1);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->ShowFilterDialog(&e->paramSet(), nullptr, nullptr, &e->windowSource()), 0) << module;
        EXPECT_EQ(e->paramSet().find(0)->current->bytes, before) << module;
        EXPECT_EQ(trace.take(), std::string(module) == "bare" ? "" : "config") << module;
        e->renderFrame(image(64, 2), 1);
        EXPECT_EQ(trace.take(), std::string(module) == "bare" ? "run" : "start run")
            << module << ": no change, no restart (a filter with a startProc is started before it first runs)";
    }
}

}  // namespace
