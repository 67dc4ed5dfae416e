// The test host driving the inverting test plug-in in-process: registration, effect choice,
// parameters, frames with different image layouts, times, faults and reference accounting.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "foundation/com_object.h"
#include "foundation/guid.h"
#include "host/test_host.h"
#include "tests/host/fixture/invert_effect.h"

namespace {

using Calls = std::vector<std::string>;

// Builds the plug-in from the inverting fixture's functions, with no library file involved, and
// registers its effects in SetUp so every test starts with three registered effects.
class TestHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        plugin = PluginLibrary::fromFunctions(invertRegisterEffects, invertCreateEffect);
        ASSERT_EQ(host.registerEffects(*plugin), kFxOk);
    }
    // Creates the effect, then calls initialize and then allocateParameterSet, the order in which
    // these tests prepare an effect before setting values or rendering.
    std::unique_ptr<HostedEffect> start(const FxGuid& guid) {
        std::string error;
        auto effect = host.createEffect(*plugin, guid, error);
        EXPECT_TRUE(effect) << error;
        // After recording the failure, returns the empty pointer rather than calling methods
        // through it.
        if (!effect) return effect;
        EXPECT_EQ(effect->initialize(), kFxOk);
        EXPECT_EQ(effect->allocateParameterSet(), kFxOk);
        return effect;
    }

    // Declared before host, so host is destroyed first, since members are destroyed in reverse
    // order.
    std::unique_ptr<PluginLibrary> plugin;
    TestHost host;
};

// A recognisable pixel: alpha 0x80, red x·40, green y·50, blue 0x0F. For example, (2,1) gives
// 0x8050320F. The sizes used here keep x·40 and y·50 below 256.
uint32_t sourcePixel(int32_t x, int32_t y) {
    return 0x80000000u | uint32_t(x * 40) << 16 | uint32_t(y * 50) << 8 | 0x0F;
}
// Keeps the alpha byte and complements the three colour bytes: 0x8050320F becomes 0x80AFCDF0.
uint32_t inverted(uint32_t p) { return (p & 0xFF000000u) | (~p & 0x00FFFFFFu); }

TEST_F(TestHostTest, RegistrationIsRecordedCallByCall) {
    ASSERT_EQ(host.effects().size(), 3u);
    const RegisteredEffect& e = host.effects()[0];
    EXPECT_EQ(e.name, L"Invert Test");
    EXPECT_EQ(e.vendor, L"fxhost tests");
    EXPECT_EQ(e.version, L"1.0");
    EXPECT_TRUE(e.hasGuid);
    EXPECT_EQ(e.guid, GUID_InvertTest);
    EXPECT_TRUE(e.hasOptions);
    EXPECT_EQ(e.counts[1], 4);
    const Calls& calls = host.descriptor().calls;
    // The first 11 recorded calls cover all of the first effect plus the opening call of the
    // second. The Clear() between RegisterEffect() and the next SetVendor shows the descriptor is
    // emptied between effects.
    ASSERT_GE(calls.size(), 11u);
    EXPECT_EQ(
        Calls(calls.begin(), calls.begin() + 11),
        (Calls{"SetVendor(fxhost tests)", "SetName(Invert Test)", "SetDescription(Inverts the colours of the picture)",
               "SetGuid(" + formatGuidA(GUID_InvertTest) + ")", "SetVersion(1.0)", "SetOptions(1,0,0)", "SetScalar(1)",
               "SetCounts(1,4)", "RegisterEffect()", "Clear()", "SetVendor(fxhost tests)"}));
    // After the last effect is registered the descriptor is emptied again, so its current name is
    // blank.
    EXPECT_EQ(host.descriptor().current.name, L"");  // cleared after the last one
    EXPECT_EQ(host.referenceReport(), "");
}

TEST_F(TestHostTest, HostInformationAndDescriptorOptionsCanBeWithheld) {
    wchar_t text[kFxInfoTextLength];
    // 300 characters, more than the caller's buffer holds.
    host.registrar().infoText = std::wstring(300, L'x');
    auto info = fxQuery<IFxHostInfo>(static_cast<IFxRegistrar*>(&host.registrar()), IID_FxHostInfo);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->GetInfoText(text), kFxOk);
    // The text is cut to kFxInfoTextLength − 1 characters, leaving room for the terminator.
    EXPECT_EQ(std::wstring(text).size(), size_t(kFxInfoTextLength - 1));  // cut to the caller's buffer
    // Drops the queried reference before the withholding part, so the final report can be empty.
    info.reset();

    // With both switches off, the host-info query fails, and a new registration records no options
    // for the first effect.
    host.registrar().offerHostInfo = false;
    host.descriptor().offerOptions = false;
    EXPECT_FALSE(fxQuery<IFxHostInfo>(static_cast<IFxRegistrar*>(&host.registrar()), IID_FxHostInfo));
    ASSERT_EQ(host.registerEffects(*plugin), kFxOk);
    EXPECT_FALSE(host.effects()[0].hasOptions);
    EXPECT_EQ(host.referenceReport(), "");
}

// A key is matched as braced GUID text, as an exact name, or as a decimal position in effects().
// "3" is past the last of the three effects, and names are case-sensitive. Every miss must leave
// an error message.
TEST_F(TestHostTest, EffectsAreFoundByGuidNameOrPosition) {
    struct Case {
        std::string key;
        bool found;
        FxGuid guid;
    } cases[] = {
        {formatGuidA(GUID_InvertLeaky), true, GUID_InvertLeaky},
        {"Invert Test", true, GUID_InvertTest},
        {"Invert Test (over-releasing)", true, GUID_InvertOverRelease},
        {"2", true, GUID_InvertOverRelease},
        {"0", true, GUID_InvertTest},
        {"3", false, {}},
        {"invert test", false, {}},  // names match exactly
        {"{6A1C0E10-7D2B-4C55-9A11-000000000000}", false, {}},
        {"{not a guid}", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        FxGuid guid{};
        std::string error;
        EXPECT_EQ(host.findEffect(c.key, guid, error), c.found);
        if (c.found) EXPECT_EQ(guid, c.guid);
        else EXPECT_FALSE(error.empty());
    }
}

TEST_F(TestHostTest, UnknownGuidMakesNoEffect) {
    std::string error;
    // A GUID that none of the plug-in's effects answers to, so creation yields null with an error.
    FxGuid other = GUID_OrlentaEffect;
    EXPECT_EQ(host.createEffect(*plugin, other, error), nullptr);
    EXPECT_NE(error.find("made no effect"), std::string::npos);
}

TEST_F(TestHostTest, ParameterSetHoldsTheEffectsParameters) {
    auto effect = start(GUID_InvertTest);
    HostParamSet& set = effect->paramSet();
    ASSERT_EQ(set.GetCount(), 2);
    IFxParameter* first = set.First();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::wstring(first->GetName()), L"Strength");
    EXPECT_EQ(first->GetKind(), kFxParamLong);
    // Next walks on from First. After the second parameter it gives null, and calling First again
    // starts over at the first parameter.
    IFxParameter* second = set.Next();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetIdentity(), kInvertAlphaId);
    EXPECT_EQ(second->GetKind(), kFxParamBool);
    EXPECT_EQ(set.Next(), nullptr);
    EXPECT_EQ(set.First(), first);  // a new walk
    EXPECT_EQ(set.find(kInvertStrengthId)->longRange.maximum, 100);
}

// Text is parsed by the parameter's kind. The Long accepts decimal integers, including negatives,
// but rejects fractions, words, empty text and "99999999999", which is too big for 32 bits. The
// Bool accepts "true" and "0" but not "2" or "yes". Id 77 does not exist. The error text is empty
// exactly when the call succeeds.
TEST_F(TestHostTest, ValuesAreSetByIdAndKind) {
    auto effect = start(GUID_InvertTest);
    struct Case {
        int32_t id;
        std::string text;
        bool ok;
    } cases[] = {
        {kInvertStrengthId, "40", true},
        {kInvertStrengthId, "-7", true},
        {kInvertStrengthId, "4.5", false},
        {kInvertStrengthId, "abc", false},
        {kInvertStrengthId, "", false},
        {kInvertStrengthId, "99999999999", false},
        {kInvertAlphaId, "true", true},
        {kInvertAlphaId, "0", true},
        {kInvertAlphaId, "2", false},
        {kInvertAlphaId, "yes", false},
        {77, "1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_EQ(effect->setValue(c.id, c.text, error), c.ok);
        EXPECT_EQ(error.empty(), c.ok);
    }
    std::string error;
    // The typed setters check the kind first: a Double setter on a Long fails with a message, and
    // so does an opaque setter on a Bool.
    EXPECT_FALSE(effect->setDouble(kInvertStrengthId, 1.0, error));
    EXPECT_NE(error.find("is Long, not Double"), std::string::npos) << error;
    EXPECT_FALSE(effect->setOpaque(kInvertAlphaId, {1}, error));
    EXPECT_TRUE(effect->setLong(kInvertStrengthId, 60, error));
    EXPECT_EQ(effect->paramSet().find(kInvertStrengthId)->current->integer, 60);
    // Setting the current value to 60 leaves the default at 100.
    EXPECT_EQ(effect->paramSet().find(kInvertStrengthId)->defaultValue->integer, 100);
}

// Frames through images of several layouts: the output is shaped like the source, and the effect
// sees the picture the same way whatever the origin and pitch.
TEST_F(TestHostTest, FramesOfEveryLayoutAreInverted) {
    // Pitch 0 cases leave the row length to the image. The last two give rows of 32 and 56 bytes
    // for five 4-byte pixels (20 bytes), so they carry 12 and 36 bytes of padding, under both
    // origins.
    struct Case {
        int32_t width, height, pitch, origin;
    } cases[] = {
        {1, 1, 0, kTopLeft},
        {7, 3, 0, kTopLeft},
        {7, 3, 0, kBottomLeft},
        {5, 4, 5 * 4 + 12, kTopLeft},
        {5, 4, 5 * 4 + 36, kBottomLeft},
    };
    auto effect = start(GUID_InvertTest);
    // Advanced once per frame, so after each frame it equals the number of CreateImage calls the
    // allocator should have seen.
    int64_t frame = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " pitch " + std::to_string(c.pitch) +
                     " origin " + std::to_string(c.origin));
        ImageSpec spec;
        spec.width = c.width;
        spec.height = c.height;
        spec.pitch = c.pitch;
        spec.origin = c.origin;
        HostImage* source = host.makeImage(spec);
        ASSERT_NE(source, nullptr);
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x) source->setPixel(x, y, sourcePixel(x, y));
        FrameResult r = effect->renderFrame(source, frame++);
        ASSERT_TRUE(r.ok) << r.error;
        ASSERT_NE(r.output, nullptr);
        EXPECT_EQ(r.output->spec().width, c.width);
        // The output copies the source's pitch and origin, not just its size.
        EXPECT_EQ(r.output->GetPitch(), source->GetPitch());
        EXPECT_EQ(r.output->GetOrigin(), c.origin);
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x) EXPECT_EQ(r.output->pixel(x, y), inverted(sourcePixel(x, y)));
        ASSERT_EQ(effect->allocator().calls.size(), size_t(frame));
        // Every output request carries the fixed pair kFxAllocArg1 and kFxAllocArg2.
        EXPECT_EQ(effect->allocator().calls.back().a, kFxAllocArg1);
        EXPECT_EQ(effect->allocator().calls.back().b, kFxAllocArg2);
    }
    // The effect is released first, so the report covers only references that outlive it.
    effect.reset();
    EXPECT_EQ(host.referenceReport(), "");
}

TEST_F(TestHostTest, ParameterValuesReachTheEffect) {
    auto effect = start(GUID_InvertTest);
    HostImage* source = host.makeImage({.width = 2, .height = 1});
    source->fill(0x40102030);
    std::string error;
    ASSERT_TRUE(effect->setValue(kInvertStrengthId, "0", error));
    ASSERT_TRUE(effect->setValue(kInvertAlphaId, "1", error));
    FrameResult r = effect->renderFrame(source, 0);
    ASSERT_TRUE(r.ok) << r.error;
    // With strength 0 and the alpha option on, 0x40102030 keeps its colour bytes and its alpha
    // becomes 0xFF − 0x40 = 0xBF.
    EXPECT_EQ(r.output->pixel(1, 0), 0xBF102030u);  // colours kept at strength 0, alpha inverted
}

TEST_F(TestHostTest, TimesFollowTheRate) {
    struct Case {
        int32_t num, den;
        int64_t tps, tpf;
    } cases[] = {{25, 1, 25000, 1000}, {30000, 1001, 30000, 1001}, {50, 1, 50000, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.num);
        auto effect = start(GUID_InvertTest);
        // Frame 7 should land at 7 × ticks per frame (7000 at 25/1). The duration of 10 frames is
        // 10 × ticks per frame, and the start is expected at tick 0.
        effect->setTiming({c.num, c.den, 3, 10});
        HostImage* source = host.makeImage({.width = 1, .height = 1});
        ASSERT_TRUE(effect->renderFrame(source, 7).ok);
        const FxTimeRecord* now = effect->paramSet().GetCurrentTime();
        EXPECT_EQ(now->ticks, 7 * c.tpf);
        EXPECT_EQ(now->ticksPerSecond, c.tps);
        EXPECT_EQ(now->ticksPerFrame, c.tpf);
        EXPECT_EQ(effect->paramSet().GetStartTime()->ticks, 0);
        EXPECT_EQ(effect->paramSet().GetDuration()->ticks, 10 * c.tpf);
        EXPECT_EQ(effect->renderSettings().GetCurrentTime()->ticks, 7 * c.tpf);
        EXPECT_EQ(effect->renderSettings().GetCurrentFrm(), 7);
        FxRect bounds{};
        EXPECT_EQ(effect->renderSettings().Bounds(&bounds), kFxOk);
        // Bounds spans the 1-pixel-wide source, so its right edge is 1.
        EXPECT_EQ(bounds.right, 1);
    }
    // 25/1: a frame time comes out in milliseconds (ticks × ticks per frame ÷ ticks per second).
    RunTiming t{25, 1, 0, 1};
    // Frame 3 at 25/1 is 3000 ticks, with 1000 per frame and 25000 per second: 3000 × 1000 ÷ 25000
    // = 120 ms.
    FxTimeRecord r = t.at(3);
    EXPECT_EQ(r.ticks * r.ticksPerFrame / r.ticksPerSecond, 120);
}

TEST_F(TestHostTest, SequenceCallsReachTheEffect) {
    auto effect = start(GUID_InvertTest);
    // The fixture's counts are compared against a snapshot, since other tests that start sequences
    // also add to them.
    InvertSequenceCounts before = invertSequenceCounts();
    EXPECT_EQ(effect->startSequence(), kFxOk);
    EXPECT_EQ(effect->endSequence(), kFxOk);
    EXPECT_EQ(invertSequenceCounts().starts, before.starts + 1);
    EXPECT_EQ(invertSequenceCounts().ends, before.ends + 1);
}

// A refusal from the plug-in or the allocator is reported, never followed further.
TEST_F(TestHostTest, FailedFramesAreReported) {
    auto effect = start(GUID_InvertTest);
    HostImage* source = host.makeImage({.width = 2, .height = 2});

    // A null source and an empty list of inputs both stop at the begin step with kFxNoSourceImage,
    // and no output is made.
    FrameResult noImage = effect->renderFrame(std::vector<HostImage*>{nullptr}, 0);
    EXPECT_FALSE(noImage.ok);
    EXPECT_EQ(noImage.beginStatus, kFxNoSourceImage);
    EXPECT_EQ(noImage.output, nullptr);

    FrameResult noInputs = effect->renderFrame(std::vector<HostImage*>{}, 1);
    EXPECT_EQ(noInputs.beginStatus, kFxNoSourceImage);

    // The allocator then refuses with 77, which shows up both as beginStatus and in the error
    // text.
    effect->allocator().failStatus = 77;
    FrameResult refused = effect->renderFrame(source, 2);
    EXPECT_EQ(refused.beginStatus, 77);
    EXPECT_NE(refused.error.find("status 77"), std::string::npos);

    // Restored to kFxOk so the 8-bit frame gets past allocation and reaches the effect's own
    // processing, where it fails.
    effect->allocator().failStatus = kFxOk;
    ImageSpec eight{.width = 2, .height = 2, .bitDepth = 8};
    FrameResult narrow = effect->renderFrame(host.makeImage(eight), 3);  // the effect refuses 8-bit images
    EXPECT_EQ(narrow.processStatus, kFxFailed);
    EXPECT_FALSE(narrow.ok);
    effect.reset();
    EXPECT_EQ(host.referenceReport(), "");
}

// The check that every plug-in test relies on: a leak or an over-release fails the test.
TEST_F(TestHostTest, LeakedReferenceFailsTheTest) {
    auto effect = start(GUID_InvertLeaky);
    HostImage* source = host.makeImage({.width = 2, .height = 2});
    ASSERT_TRUE(effect->renderFrame(source, 0).ok);
    effect.reset();
    std::string report = host.referenceReport();
    EXPECT_NE(report.find("leaked 1 reference(s) to format companion of image 2x2"), std::string::npos) << report;
    // Shows that the usual empty-report check fails on this report, with a message that mentions
    // the leak.
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(host.referenceReport(), ""), "leaked");
}

TEST_F(TestHostTest, OverReleasedReferenceFailsTheTest) {
    auto effect = start(GUID_InvertOverRelease);
    HostImage* source = host.makeImage({.width = 2, .height = 2});
    ASSERT_TRUE(effect->renderFrame(source, 0).ok);
    effect.reset();
    std::string report = host.referenceReport();
    EXPECT_NE(report.find("released once too often: render settings"), std::string::npos) << report;
    // The same check, failing on an extra release instead of a leak.
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(host.referenceReport(), ""), "released once too often");
}

// The allocator keeps output memory for the next frame of the same size, but only memory that the
// effect has given back: an output reference the effect keeps keeps its memory out of the pool.
TEST(HostAllocatorTest, OutputMemoryIsReusedOnlyOnceTheEffectHasReleasedIt) {
    TestHost host;
    HostImage* source = host.makeImage({.width = 64, .height = 8});
    HostImage* small = host.makeImage({.width = 16, .height = 8});
    HostScope effectScope(host.ledger(), "effect");
    HostAllocator* allocator = effectScope.make<HostAllocator>();
    allocator->hostAddRef();
    std::vector<IFxImageRef*> kept;
    // One frame's output for `shape`; the effect keeps its reference when `keep`.
    auto frame = [&](HostImage* shape, bool keep) {
        HostScope frameScope(host.ledger(), "frame");
        allocator->outputScope = &frameScope;
        IFxUnknown* format = nullptr;
        EXPECT_EQ(shape->GetFormat(&IID_FxImageFormat, &format), kFxOk);
        IFxImageRef* output = nullptr;
        EXPECT_EQ(allocator->CreateImage(&IID_FxOutputAlloc, &output, format, kFxAllocArg1, kFxAllocArg2), kFxOk);
        format->Release();
        // Maps the interface pointer the effect got back to the host's own object.
        HostImageRef* ours = host.ledger().lookup<HostImageRef>(output);
        ours->hostAdopt();
        uint8_t* buffer = output->GetImage()->GetBuffer();
        if (keep) {
            // The effect's extra reference keeps this buffer out of the pool for later frames.
            output->AddRef();
            kept.push_back(output);
        }
        ours->hostRelease();
        // Closed at the end of each frame, the point where the allocator can take back outputs
        // that no one still holds.
        frameScope.close();
        allocator->outputScope = nullptr;
        return buffer;
    };
    uint8_t* first = frame(source, false);
    // Sequence: the same size reuses first; another size gets its own memory; first is taken again
    // and kept; the following frame gets new memory, and the frame after that reuses it.
    EXPECT_EQ(frame(source, false), first);  // given back, taken again
    EXPECT_NE(frame(small, false), first);   // another size has memory of its own
    EXPECT_EQ(frame(source, true), first);   // taken, and kept by the effect ...
    uint8_t* next = frame(source, false);
    EXPECT_NE(next, first);  // ... so the next frame gets other memory
    EXPECT_EQ(frame(source, false), next);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0]->GetImage()->GetBuffer(), first);  // the kept output is still there
    // The kept reference is never released, so the report counts it as leaked.
    EXPECT_NE(host.referenceReport().find("leaked 1 reference(s) to output reference"), std::string::npos);
    allocator->hostRelease();
}

TEST(HostImageTest, SpecsAreCheckedAndCopiesClamped) {
    struct Case {
        ImageSpec spec;
        bool valid;
    } cases[] = {
        {{.width = 4, .height = 2}, true},
        {{.width = 0, .height = 2}, false},
        {{.width = 4, .height = -1}, false},
        {{.width = 4, .height = 2, .pitch = 15}, false},  // a row needs 16 bytes
        {{.width = 4, .height = 2, .pitch = 16, .bitDepth = 24}, true},
        {{.width = 3, .height = 1, .bitDepth = 24}, true},
        {{.width = 4, .height = 2, .bufferAlignment = 3}, false},
        {{.width = 100000, .height = 100000}, false},
    };
    // Rejected: width 0, height −1, a pitch of 15 when 4 pixels need 16 bytes, a buffer alignment
    // of 3, and 100000 × 100000.
    for (const Case& c : cases) EXPECT_EQ(c.spec.valid(), c.valid) << c.spec.width << "x" << c.spec.height;
    // Three 24-bit pixels take 9 bytes, rounded up to a 12-byte line.
    EXPECT_EQ((ImageSpec{.width = 3, .height = 1, .bitDepth = 24}).effectivePitch(), 12);  // 9 bytes, 4-byte lines

    TestHost host;
    HostImage* a = host.makeImage({.width = 3, .height = 3, .origin = kTopLeft});
    HostImage* b = host.makeImage({.width = 2, .height = 4, .origin = kBottomLeft});
    HostImage* grey = host.makeImage({.width = 3, .height = 3, .bitDepth = 8});
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a->GetBuffer()) % 16, 0u);
    // Pixel (x, y) holds y·10 + x, so (1,2) holds 21.
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 3; ++x) a->setPixel(x, y, uint32_t(y * 10 + x));
    b->fill(0xDEADBEEF);
    // Copying the 3×3 top-left image into the 2×4 bottom-left one is clamped to 2 columns and 3
    // lines, matched by picture position, so b's fourth line keeps its fill.
    EXPECT_EQ(a->CopyTo(b, kFxCopyPixels), kFxOk);
    EXPECT_EQ(b->pixel(1, 2), 21u);          // picture lines land as pictures, across origins
    EXPECT_EQ(b->pixel(1, 3), 0xDEADBEEFu);  // beyond the source: untouched
    EXPECT_NE(a->CopyTo(b, 1), kFxOk);
    EXPECT_NE(a->CopyTo(grey, kFxCopyPixels), kFxOk);
    EXPECT_NE(a->CopyTo(nullptr, kFxCopyPixels), kFxOk);
    // Every CopyTo is logged with its mode, including the three refused ones: kFxCopyPixels is
    // logged as 2, and the second call passed 1.
    EXPECT_EQ(a->copyModes, (std::vector<int32_t>{2, 1, 2, 2}));

    // Pre-set to a non-null value, so the check below shows a failing GetFormat writes null.
    IFxUnknown* format = reinterpret_cast<IFxUnknown*>(1);
    EXPECT_EQ(a->GetFormat(&IID_FxEffect, &format), kFxNoInterface);
    EXPECT_EQ(format, nullptr);
    EXPECT_EQ(a->GetFormat(&IID_FxImageFormat, &format), kFxOk);
    ASSERT_NE(format, nullptr);
    // The format companion holds a reference until released, so the report is non-empty in
    // between.
    EXPECT_NE(host.referenceReport(), "");  // held now ...
    format->Release();
    EXPECT_EQ(host.referenceReport(), "");  // ... and given back
}

// The binary contract: each operation at its position in its interface's table, counted from 1 as
// the placeholders' names count (reserved21 is the 21st slot). Calls the zero-argument operation at
// `position` of the table behind `interfacePointer` as a plug-in compiled elsewhere would.
#if defined(__clang__)
__attribute__((no_sanitize("function")))
#endif
int32_t
callSlot(void* interfacePointer, int position) {
    using Operation = int32_t(FXCALL*)(void*);
    // Reads the table pointer from the object's first word, takes entry position − 1, and calls it
    // with the object as its only argument.
    void** table = *static_cast<void***>(interfacePointer);
    return reinterpret_cast<Operation>(table[position - 1])(interfacePointer);
}

TEST(HostSlotsTest, PlaceholdersRefuseAndOperationsKeepTheirPositions) {
    RefLedger ledger;
    HostScope scope(ledger, "slots");
    // One HostParameter also serves as the long range, double range and enum list. Its current
    // value object answers the three value interfaces.
    HostImage* image = scope.make<HostImage>(ImageSpec{.width = 37, .height = 29});
    HostRenderSettings* settings = scope.make<HostRenderSettings>();
    settings->state.currentFrame = 77;
    HostParameter* parameter = scope.make<HostParameter>(kFxParamLong);
    parameter->id = 42;
    HostParamSet* set = scope.make<HostParamSet>();
    HostDescriptor* descriptor = scope.make<HostDescriptor>();

    struct Case {
        const char* what;
        void* object;               // the interface pointer a plug-in holds
        std::vector<int> reserved;  // placeholder positions: each answers kFxFailed
        int position;               // a zero-argument operation after them ...
        int32_t answer;             // ... and what it answers
    } cases[] = {
        {"image", static_cast<IFxImage*>(image), {21, 24, 25, 26, 27, 28, 29, 31, 32, 33, 34, 35, 36, 37}, 6, 29},
        {"render settings", static_cast<IFxRenderSettings*>(settings), {8, 9, 16}, 10, 77},
        {"allocator", static_cast<IFxImageAllocator*>(scope.make<HostAllocator>()), {5, 6}, 0, 0},
        {"parameter",
         static_cast<IFxParameter*>(parameter),
         {5, 10, 11, 14, 15, 16, 17, 18, 19, 20, 21},
         22,
         kFxParamLong},
        {"long range", static_cast<IFxLongRange*>(parameter), {5, 7, 9, 11, 13}, 0, 0},
        {"double range", static_cast<IFxDoubleRange*>(parameter), {5, 7, 9, 11, 13}, 0, 0},
        {"enum list", static_cast<IFxEnumList*>(parameter), {5}, 0, 0},
        {"long value", static_cast<IFxValue<int32_t>*>(parameter->current), {5}, 0, 0},
        {"double value", static_cast<IFxValue<double>*>(parameter->current), {5}, 0, 0},
        {"opaque value", static_cast<IFxOpaqueValue*>(parameter->current), {5}, 0, 0},
        {"parameter set", static_cast<IFxParamSet*>(set), {5, 10, 12, 13, 14, 15}, 6, 0},
        {"factory", static_cast<IFxParamFactory*>(scope.make<HostParamFactory>()), {5, 6}, 0, 0},
        {"descriptor", static_cast<IFxEffectDescriptor*>(descriptor), {11, 12, 14}, 15, kFxOk},
        {"descriptor options", static_cast<IFxDescriptorOptions*>(descriptor), {5}, 0, 0},
    };
    for (const Case& c : cases) {
        for (int position : c.reserved) EXPECT_EQ(callSlot(c.object, position), kFxFailed) << c.what << " " << position;
        if (c.position) {
            EXPECT_EQ(callSlot(c.object, c.position), c.answer) << c.what << " " << c.position;
        }
    }
    // Slot 38 must reach Commit on the image, which the commit count confirms.
    EXPECT_EQ(callSlot(static_cast<IFxImage*>(image), 38), kFxOk);  // Commit, the image's last operation
    EXPECT_EQ(image->commits, 1);
    // Slot 8 answers the identity 42 set above.
    EXPECT_EQ(callSlot(static_cast<IFxParameter*>(parameter), 8), 42);  // GetIdentity
    // The only recorded call is Clear(), the one the descriptor's slot 15 made; slots 11, 12 and
    // 14 recorded nothing.
    EXPECT_EQ(descriptor->calls, (Calls{"Clear()"}));                   // slot 15 of the descriptor
}

}  // namespace
