// The overlay effect through the test host, linked into this program: registration, parameters,
// interfaces, output preparation, frames, the log switch and the render-settings listing.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "host/utf8.h"
#include "overlay/clock.h"
#include "overlay/overlay_effect.h"
#include "tests/overlay/golden_frames.h"
#include "tests/overlay/hosted_overlay.h"

namespace {

#ifdef _WIN32
const std::string kEol = "\r\n";  // the log is a text file: lines end in CR LF on Windows
#else
const std::string kEol = "\n";
#endif

const wchar_t* const kLogName = L"_overlay_effect_test_log.txt";
DiagnosticLog* g_log = nullptr;  // the log of the effects this program creates

// Ignores the GUID it is asked for: each call builds a new OverlayEffect writing to `*g_log`,
// which InterfacesShareOneCount relies on when it passes a foreign GUID and a null one.
IFxEffect* FXCALL createForTest(const FxGuid*) { return new OverlayEffect(*g_log); }

// Each test gets a fresh log file, the golden clock and a plug-in built from in-process functions.
// It also gets at most one hosted effect, created on first use and shared by every later
// `effect()` call in that test.
class OverlayEffectTest : public ::testing::Test {
protected:
    // The path comes from a temporary log built with the same arguments, so the file removed is
    // the one `log_` then opens. `g_log` must point at the new log before any effect is created.
    // The returned clock is kept so TearDown can put it back.
    void SetUp() override {
        // Opened as the plug-in opens its log (appending), after a leftover file is gone.
        logPath_ = toUtf8(DiagnosticLog(kLogName, true, 0x1000).path());
        std::remove(logPath_.c_str());
        log_ = std::make_unique<DiagnosticLog>(kLogName, true, 0x1000);
        g_log = log_.get();
        previousClock_ = setOverlayClock(&goldenClock);
        plugin_ = PluginLibrary::fromFunctions(&registerOverlayEffect, &createForTest);
    }
    // The effect goes first so the host's reference report is read with nothing of the plug-in
    // still alive. The log is closed before its file is removed.
    void TearDown() override {
        effect_.reset();
        EXPECT_EQ(host_.referenceReport(), "");
        setOverlayClock(previousClock_);
        log_.reset();
        std::remove(logPath_.c_str());
    }

    // The first call creates, initializes and allocates the parameter set; later calls return the
    // same effect, so parameter values carry over between calls within a test.
    HostedEffect& effect() {
        if (!effect_) {
            std::string error;
            effect_ = host_.createEffect(*plugin_, GUID_OrlentaEffect, error);
            EXPECT_TRUE(effect_) << error;
            effect_->initialize();
            effect_->allocateParameterSet();
        }
        return *effect_;
    }
    // Closes the log and returns what it wrote.
    std::string closeLog() {
        // The effect writes through `*g_log`, so it is destroyed before the log it points at.
        // Reading in binary keeps CR LF line ends intact for the checks that follow.
        effect_.reset();
        log_.reset();
        std::ifstream f(logPath_, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    TestHost host_;
    std::unique_ptr<PluginLibrary> plugin_;
    std::unique_ptr<DiagnosticLog> log_;
    std::string logPath_;
    // Declared after `host_` and `log_`, so by member order it is destroyed before them even if
    // TearDown were skipped.
    std::unique_ptr<HostedEffect> effect_;
    OverlayClockFn previousClock_ = nullptr;
};

// Runs once with options offered and once without. The descriptor must see exactly the listed
// calls in that order. Without options, entry 5, "SetOptions(1,0,0)", is dropped, leaving seven
// calls that end in RegisterEffect.
TEST_F(OverlayEffectTest, RegistersItsOneEffect) {
    for (bool options : {true, false}) {
        TestHost host;
        host.descriptor().offerOptions = options;
        EXPECT_EQ(host.registerEffects(*plugin_), kFxOk);
        ASSERT_EQ(host.effects().size(), 1u);
        const RegisteredEffect& e = host.effects()[0];
        EXPECT_EQ(e.vendor, L"Mossvale's VD-Filter");
        EXPECT_EQ(e.name, L"Orlenta");
        EXPECT_EQ(e.version, L"1.0");  // the major and minor number of the version, as editors know it
        EXPECT_EQ(e.description, L"");
        EXPECT_TRUE(e.hasGuid && std::memcmp(&e.guid, &GUID_OrlentaEffect, sizeof e.guid) == 0);
        EXPECT_EQ(e.scalar, 1.0);
        EXPECT_EQ(e.counts[0], 1);
        EXPECT_EQ(e.counts[1], 4);
        EXPECT_EQ(e.hasOptions, options);
        std::vector<std::string> expected = {"SetVendor(Mossvale's VD-Filter)",
                                             "SetName(Orlenta)",
                                             "SetGuid({ED802150-C426-494F-A450-8CE80BA0A1C3})",
                                             "SetVersion(1.0)",
                                             "SetScalar(1)",
                                             "SetOptions(1,0,0)",
                                             "SetCounts(1,4)",
                                             "RegisterEffect()"};
        if (!options) expected.erase(expected.begin() + 5);
        // The last expected entry is RegisterEffect, so any call the plug-in makes on the
        // descriptor after registering fails this comparison.
        EXPECT_EQ(host.descriptor().calls, expected);  // and no Clear afterwards
        EXPECT_EQ(host.referenceReport(), "");
    }
    // A registrar that refuses with status 7 shows that the plug-in returns the host's status
    // unchanged rather than its own.
    TestHost refusing;
    refusing.registrar().registerStatus = 7;
    EXPECT_EQ(refusing.registerEffects(*plugin_), 7);
}

// Table order is the order of the parameters, not of their ids: id 10 comes first, and ids 12–14
// come before 11. Every parameter is a double with step 1, equal current and default values, and
// the same limits in both range pairs.
TEST_F(OverlayEffectTest, CreatesTwentyOneDoubleParametersInOrder) {
    const std::vector<HostParameter*>& params = effect().paramSet().parameters();
    ASSERT_EQ(params.size(), size_t(kOverlayParamCount));
    const struct {
        const wchar_t* name;
        int32_t id;
        double value, minimum, maximum;
    } table[] = {
        {L"Size of Digit", 10, 100, 100, 1000},
        {L"Framenumber", 0, 1, 0, 1},
        {L"Framenumber X", 1, 0, -400, 400},
        {L"Framenumber Y", 2, -200, -400, 400},
        {L"Current Time", 3, 1, 0, 1},
        {L"Current Time X", 4, 0, -400, 400},
        {L"Current Time Y", 5, 200, -400, 400},
        {L"Timestamp", 6, 1, 0, 1},
        {L"Timestamp X", 7, 0, -400, 400},
        {L"Timestamp Y", 8, 0, -400, 400},
        {L"With Background", 9, 0, 0, 1},
        {L"Color Numbers", 12, 0, 0, 255},
        {L"Color Numbers", 13, 0, 0, 255},
        {L"Color Numbers", 14, 0, 0, 255},
        {L"Date Style", 11, 2, 0, 5},
        {L"Color Background", 15, 255, 0, 255},
        {L"Color Background", 16, 255, 0, 255},
        {L"Color Background", 17, 255, 0, 255},
        {L"Show ms", 18, 0, 0, 1},
        {L"Time Offset sec", 19, 0, 0, 3600},
        {L"Logfile", 20, 0, 0, 2},
    };
    for (size_t i = 0; i < params.size(); ++i) {
        const HostParameter& p = *params[i];
        EXPECT_EQ(p.name, table[i].name) << i;
        EXPECT_EQ(p.id, table[i].id) << i;
        EXPECT_EQ(p.kind, kFxParamDouble) << i;
        EXPECT_EQ(p.current->real, table[i].value) << i;
        EXPECT_EQ(p.defaultValue->real, table[i].value) << i;
        EXPECT_EQ(p.doubleRange.step, 1.0) << i;
        EXPECT_EQ(p.doubleRange.minimum, table[i].minimum) << i;
        EXPECT_EQ(p.doubleRange.maximum, table[i].maximum) << i;
        EXPECT_EQ(p.doubleRange.secondMinimum, table[i].minimum) << i;
        EXPECT_EQ(p.doubleRange.secondMaximum, table[i].maximum) << i;
    }
    // Asking again once the set exists, even with null arguments, still reports success.
    EXPECT_EQ(effect().effect()->AllocateParameterSet(nullptr, nullptr), kFxOk);
}

// Whatever GUID is asked for, the new effect starts at count 0, and both interfaces share one
// count. AddRef gives 1, the capability query makes it 2, the query back to the base makes it 3
// and returns the same pointer as `e`. Releases then go 2, 1, 0.
TEST_F(OverlayEffectTest, InterfacesShareOneCount) {
    const FxGuid other{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    for (const FxGuid* asked : {&GUID_OrlentaEffect, &other, static_cast<const FxGuid*>(nullptr)}) {
        IFxEffect* e = createForTest(asked);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->GetRefCount(), 0u);
        EXPECT_EQ(e->AddRef(), 1u);
        IFxCapability* cap = nullptr;
        ASSERT_EQ(e->QueryInterface(&IID_FxCapability, reinterpret_cast<void**>(&cap)), kFxOk);
        EXPECT_EQ(cap->GetRefCount(), 2u);
        void* base = nullptr;
        EXPECT_EQ(cap->QueryInterface(&IID_FxBase, &base), kFxOk);
        EXPECT_EQ(base, static_cast<void*>(e));
        EXPECT_EQ(e->GetRefCount(), 3u);
        // Preset to a non-null address so the check after a refused query shows the out pointer
        // was cleared.
        void* none = &base;
        EXPECT_EQ(e->QueryInterface(&IID_FxSequence, &none), kFxNoInterface);
        EXPECT_EQ(none, nullptr);
        // Only CAP_FxSupported is reported as supported; the capability value, real and flags for
        // id 1 are all zero.
        EXPECT_EQ(cap->Supports(&CAP_FxSupported), 1);
        EXPECT_EQ(cap->Supports(&IID_FxCapability), 0);
        EXPECT_EQ(cap->Supports(nullptr), 0);
        EXPECT_EQ(cap->GetCapabilityValue(1), 0);
        EXPECT_EQ(cap->GetCapabilityReal(1), 0.0);
        EXPECT_EQ(cap->GetCapabilityFlags(1), 0);
        // On an effect no host has prepared, Initialize and ProcessEnd with null arguments still
        // succeed.
        EXPECT_EQ(e->Initialize(), kFxOk);
        EXPECT_EQ(e->ProcessEnd(nullptr, nullptr, nullptr, nullptr, nullptr), kFxOk);
        EXPECT_EQ(cap->Release(), 2u);
        EXPECT_EQ(e->Release(), 1u);
        EXPECT_EQ(e->Release(), 0u);  // destroyed here
    }
}

TEST_F(OverlayEffectTest, ProcessBeginMakesTheOutputOrRefuses) {
    Picture source(32, 16);
    HostImage* image = hostPicture(host_, source);
    // A list holding one null image and an empty list are both refused with kFxNoSourceImage.
    FrameResult noImage = effect().renderFrame(std::vector<HostImage*>{nullptr}, 0);
    EXPECT_EQ(noImage.beginStatus, kFxNoSourceImage);
    FrameResult noInput = effect().renderFrame(std::vector<HostImage*>{}, 0);
    EXPECT_EQ(noInput.beginStatus, kFxNoSourceImage);

    FrameResult ok = effect().renderFrame(image, 0);
    ASSERT_TRUE(ok.ok) << ok.error;
    // One successful frame makes exactly one allocator request, for the output interface, and asks
    // the source for one pixel copy.
    ASSERT_EQ(effect().allocator().calls.size(), 1u);
    const HostAllocator::Call& call = effect().allocator().calls[0];
    EXPECT_EQ(std::memcmp(&call.iid, &IID_FxOutputAlloc, sizeof call.iid), 0);
    EXPECT_EQ(call.a, 512);
    EXPECT_EQ(call.b, 64);
    EXPECT_EQ(image->copyModes, std::vector<int32_t>{kFxCopyPixels});

    // A failing allocator's status, 0x4005 here, comes back from ProcessBegin unchanged.
    effect().allocator().failStatus = 0x4005;
    EXPECT_EQ(effect().renderFrame(image, 1).beginStatus, 0x4005);

    // Called directly: an input list of three null pointers and a null list are refused the same
    // way as through the host.
    IFxImageRef* out = nullptr;
    FxInputList empty{nullptr, nullptr, nullptr};
    EXPECT_EQ(effect().effect()->ProcessBegin(&out, &empty, nullptr, nullptr, nullptr), kFxNoSourceImage);
    EXPECT_EQ(effect().effect()->ProcessBegin(&out, nullptr, nullptr, nullptr, nullptr), kFxNoSourceImage);
    // Process without a source or an output has nothing to do and still reports success.
    EXPECT_EQ(effect().effect()->Process(nullptr, nullptr, nullptr, nullptr, nullptr), kFxOk);
}

// These are the same golden pictures golden_test compares against. Here each is drawn through the
// host in four layouts: top-left and bottom-left origin, each with 0 or 12 bytes of padding per
// line. All four must match the one picture, and the output keeps the source's origin.
TEST_F(OverlayEffectTest, GoldenFramesOnEveryLayout) {
    for (const GoldenFrame& g : {goldenDefaults(), goldenStyled()}) {
        const std::string golden = std::string(FX_SOURCE_DIR) + "/tests/overlay/golden/" + g.file;
        std::string error;
        // Both goldens reuse the one lazily created effect, so every parameter is set each time
        // and nothing is left over from the previous golden.
        ASSERT_TRUE(setParameters(effect(), g.values, error)) << error;
        effect().setTiming(RunTiming{25, 1, 0, g.frame + 1});
        for (int32_t origin : {kTopLeft, kBottomLeft})
            for (int32_t pad : {0, 12}) {
                HostImage* source = hostPicture(host_, g.source(g.width, g.height), origin, pad);
                FrameResult r = effect().renderFrame(source, g.frame);
                ASSERT_TRUE(r.ok) << r.error;
                EXPECT_EQ(r.output->spec().origin, origin);
                const std::string layout = "origin" + std::to_string(origin) + "-pad" + std::to_string(pad);
                // The label, for example "effect-origin…-pad12", tells the four layout comparisons
                // apart.
                EXPECT_TRUE(matchesGoldenPng(golden, pixelView(pictureOf(r.output)), "effect-" + layout));
            }
    }
}

// Each case starts from the defaults and applies one change, then renders a gradient through the
// host. The result must equal what the drawing code makes of the same source at the host's current
// time under the golden clock. The source must also differ from that result, so something was
// drawn.
TEST_F(OverlayEffectTest, FramesFollowTheParametersAndTimes) {
    struct Case {
        const char* what;
        RunTiming timing;
        int64_t frame;
        void (*change)(OverlayParamValues&);
    } cases[] = {
        {"defaults", {25, 1}, 1234, [](OverlayParamValues&) {}},
        {"one hour of offset", {25, 1}, 1234, [](OverlayParamValues& v) { v[kParamTimeOffset] = 3600; }},
        {"show ms", {25, 1}, 93149, [](OverlayParamValues& v) { v[kParamShowMs] = 1; }},
        {"29.97 fps", {30000, 1001}, 1799, [](OverlayParamValues&) {}},
        {"no frame rate", {0, 1}, 77, [](OverlayParamValues&) {}},
        {"date style 4", {25, 1}, 5, [](OverlayParamValues& v) { v[kParamDateStyle] = 4; }},
        {"date style 2.9", {25, 1}, 5, [](OverlayParamValues& v) { v[kParamDateStyle] = 2.9; }},
        {"background, colours",
         {25, 1},
         5,
         [](OverlayParamValues& v) {
             v[kParamWithBackground] = 1;
             v[kParamTextRed] = 255;
             v[kParamTextGreen] = 128;
             v[kParamBackgroundBlue] = 10;
         }},
        {"only frame number and time code", {25, 1}, 5, [](OverlayParamValues& v) { v[kParamShowCurrentTime] = 0; }},
        {"digit size 150 on 400 pixels", {25, 1}, 5, [](OverlayParamValues& v) { v[kParamDigitSize] = 150; }},
    };
    for (const Case& c : cases) {
        OverlayParamValues v = overlayDefaults();
        c.change(v);
        std::string error;
        ASSERT_TRUE(setParameters(effect(), v, error)) << error;
        effect().setTiming(RunTiming{c.timing.rateNum, c.timing.rateDen, 0, c.frame + 1});
        // Only the case whose description contains "400" draws on a 400-pixel-wide source; every
        // other case uses 720.
        const int32_t width = std::string(c.what).find("400") != std::string::npos ? 400 : 720;
        Picture source = gradientPicture(width, 300);
        FrameResult r = effect().renderFrame(hostPicture(host_, source), c.frame);
        ASSERT_TRUE(r.ok) << r.error;
        // The current time is read back from the parameter set the host filled for this frame, so
        // the expected picture uses exactly the time the effect saw.
        Picture expected =
            expectedFrame(source, v, int32_t(c.frame), HostTime::from(&effect().paramSet().currentTime), goldenClock());
        EXPECT_TRUE(pictureOf(r.output) == expected) << c.what;
        EXPECT_FALSE(expected == source) << c.what;
    }
}

// A 24-bit RGB source, filled with the byte pattern i·7 truncated to a byte, gives a 24-bit output
// that is byte-for-byte the source: nothing is drawn on it.
TEST_F(OverlayEffectTest, OutputWithoutThirtyTwoBitsGetsTheCopyOnly) {
    ImageSpec spec;
    spec.width = 720;
    spec.height = 576;
    spec.bitDepth = 24;
    spec.colorSpace = kRGB24;
    HostImage* source = host_.makeImage(spec);
    for (int32_t i = 0; i < source->memorySize(); ++i) source->buffer()[i] = uint8_t(i * 7);
    FrameResult r = effect().renderFrame(source, 1234);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.output->spec().bitDepth, 24);
    EXPECT_EQ(std::memcmp(r.output->buffer(), source->buffer(), size_t(source->memorySize())), 0);
}

// Render settings that count the calls only the listing makes.
class CountingSettings : public HostRenderSettings {
public:
    using HostRenderSettings::HostRenderSettings;
    // Counts calls to both overrides; a listing asks each once, so one listed frame adds 2.
    int calls = 0;
    int32_t FXCALL GetFieldMode() override {
        ++calls;
        return HostRenderSettings::GetFieldMode();
    }
    uint32_t FXCALL GetRenderHints() override {
        ++calls;
        return HostRenderSettings::GetRenderHints();
    }
};

// Calls Process directly with a ready-made output, skipping ProcessBegin. Logfile 1 turns the
// listing on, 0 leaves it as it is, 2 turns it off. Of the five frames, the second and third are
// listed, so there are 4 settings calls, 2 titles and 2 × kOverlayParamCount parameter lines.
TEST_F(OverlayEffectTest, LogfileSwitchesTheListingOfEveryFrame) {
    Picture picture(64, 32);
    HostImage* source = hostPicture(host_, picture);
    HostImage* output = hostPicture(host_, picture);
    HostImageRef* in = host_.scope().make<HostImageRef>(source);
    HostImageRef* out = host_.scope().make<HostImageRef>(output);
    IFxImageRef* list[] = {in};
    FxInputList inputs{list, list + 1, list + 1};
    CountingSettings* settings = host_.scope().make<CountingSettings>();
    IFxEffect* e = effect().effect();
    HostParamSet* set = &effect().paramSet();
    std::string error;
    auto frame = [&](double logfile) {
        ASSERT_TRUE(effect().setDouble(kParamLogfile, logfile, error)) << error;
        EXPECT_EQ(e->Process(out, &inputs, set, settings, nullptr), kFxOk);
    };
    frame(0);  // the log starts off: no listing, no call for it
    EXPECT_EQ(settings->calls, 0);
    frame(1);
    EXPECT_EQ(settings->calls, 2);
    frame(0);  // stays on
    frame(2);  // off again
    frame(0);
    EXPECT_EQ(settings->calls, 4);

    // Each line starts with a 12-character time stamp, followed by " (00) " and a tab, so the
    // message begins at character 19.
    const std::string text = closeLog();
    std::istringstream lines(text);
    std::string line;
    int titles = 0, parameters = 0, total = 0;
    while (std::getline(lines, line)) {
        ++total;
        ASSERT_GE(line.size(), 19u) << line;
        EXPECT_EQ(line.substr(12, 7), " (00) \t") << line;
        // Under Windows, getline leaves the CR of CR LF on the line; it is removed so the message
        // compares without it.
        if (kEol.size() == 2) {
            ASSERT_EQ(line.back(), '\r');
            line.pop_back();
        }
        if (line.substr(19) == "RTFX-Process Orlenta") ++titles;
        if (line.find("\tParameter - ") != std::string::npos) ++parameters;
    }
    EXPECT_EQ(titles, 2);
    EXPECT_EQ(parameters, 2 * kOverlayParamCount);
    // Values are printed seven characters wide with two decimals: 100 becomes "  100.00". The
    // first listing shows Logfile at 1.00, the second at 0.00.
    EXPECT_NE(text.find("\tParameter - Size of Digit=  100.00" + kEol), std::string::npos);
    EXPECT_NE(text.find("\tParameter - Logfile=    1.00" + kEol), std::string::npos);
    EXPECT_NE(text.find("\tParameter - Logfile=    0.00" + kEol), std::string::npos);
    // The listing ends with the parameters: the last line is the last parameter.
    EXPECT_NE(text.rfind("\tParameter - Logfile="), std::string::npos);
    // The text after the last tab starts with the Logfile parameter, so no line follows the last
    // parameter of the last listing.
    EXPECT_EQ(text.substr(text.rfind('\t')).rfind("\tParameter - Logfile=", 0), 0u);
    // Two titles and 42 parameter lines would not reach 100, so the listings must also hold other
    // lines.
    EXPECT_GT(total, 100);
}

}  // namespace
