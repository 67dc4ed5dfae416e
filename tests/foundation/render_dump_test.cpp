// The render-settings listing over the test host's objects: every line in order, the enumeration
// tables, the render hints, the parameter walk and its options.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/param_set.h"
#include "foundation/render_dump.h"
#include "host/test_host.h"

namespace {

// Drives dumpRenderSettings over objects built by a TestHost and compares the lines it hands to
// the sink. LineCollector keeps every line in order and counts lines by prefix. DumpRig builds a
// 64x48 source, a bottom-left destination with pitch 272, aspect 1.5 and graphics-local memory,
// render settings, and a parameter set placed at 2 seconds of a 10-second span. Each test adds
// parameters or changes one setting before dumping. The tests pin down the full listing, which
// enumeration values print, render-hint order, parameter filtering and the frame left when every
// object is null.
struct LineCollector final : DumpSink {
    std::vector<std::wstring> lines;
    void line(const wchar_t* text) override { lines.emplace_back(text); }
    // rfind(prefix, 0) can match only at position 0, so this counts the lines that start with
    // prefix.
    size_t count(const std::wstring& prefix) const {
        return size_t(
            std::count_if(lines.begin(), lines.end(), [&](const std::wstring& l) { return l.rfind(prefix, 0) == 0; }));
    }
};

struct DumpRig {
    TestHost host;
    HostImage* source;
    HostImage* destination;
    HostRenderSettings* settings;
    HostParamSet* set;
    HostParamFactory* factory;

    DumpRig() {
        // spec is reused, so the destination keeps 64x48 and changes only origin, pitch, aspect
        // and memory type.
        ImageSpec spec;
        spec.width = 64;
        spec.height = 48;
        spec.pixelAspect = 1.0;
        source = host.makeImage(spec);
        spec.origin = kBottomLeft;
        // 272 is 16 bytes past the 256 a row of 64 pixels at 32 bits needs. The listing shows this
        // as pitch 256 - 272 and memory size 48 * 256 = 12288 versus 48 * 272 = 13056.
        spec.pitch = 272;
        spec.pixelAspect = 1.5;
        spec.memoryType = kGraphicsLocal;
        destination = host.makeImage(spec);
        settings = host.scope().make<HostRenderSettings>();
        set = host.scope().make<HostParamSet>();
        factory = host.scope().make<HostParamFactory>();
        RenderState& s = settings->state;
        // 50000 ticks at 25000 per second print as 2.00 sec; field two at 50500 ticks prints as
        // 2.02 sec.
        s.currentTime = {50000, 25000, 1000};
        s.timeFieldOne = {50000, 25000, 1000};
        s.timeFieldTwo = {50500, 25000, 1000};
        s.currentFrame = 50;
        s.bounds = {0, 0, 64, 48};
        // Left 2, top 4, right 34 and bottom 20 give the region width 32 and height 16 that the
        // listing prints.
        s.regionOfInterest = {2, 4, 34, 20};
        // 0x5 sets bits 0 and 2, listed as ClipToOutputRes and then Premult.
        s.renderHints = 0x5;
        set->currentTime = {50000, 25000, 1000};
        set->startTime = {0, 25000, 1000};
        // 250000 / 25000 prints as a duration of 10.00 sec.
        set->duration = {250000, 25000, 1000};
    }
    // Each call fills a fresh collector, so one rig can be dumped several times with different
    // options or parameters.
    LineCollector dump(DumpOptions options = {}) {
        LineCollector c;
        dumpRenderSettings(source, destination, set, settings, L"RTFX-Process Orlenta", c, options);
        return c;
    }
    // The destructor body runs before host, a member, is destroyed, so set is still valid when the
    // added parameters are released.
    ~DumpRig() { set->releaseAll(); }
};

// This 51-star line opens and closes the settings block.
const std::wstring kStars(51, L'*');

TEST(RenderDump, ListsEveryFactInOrder) {
    DumpRig rig;
    ParamSetBuilder builder(rig.set, rig.factory);
    // The value 150.5 is printed in an 8-wide field with two decimals, as "  150.50".
    builder.AddDouble(L"Size of Digit", 10, 150.5, 1, 100, 1000, -1, -1);
    builder.AddBool(L"Flag", 3, true);
    const std::vector<std::wstring> expected = {
        L" ",
        kStars,
        L"RTFX-Process Orlenta",
        L"inParameterSet - GetCurrentTime         :     2.00 sec",
        L"inParameterSet - GetStartTime           :     0.00 sec",
        L"inParameterSet - GetDuration            :    10.00 sec",
        L"iRendersetting - GetCurrentTime         :     2.00 sec",
        L"iRendersetting - GetCurrentFrm          :       50",
        L"iRendersetting - GetTimeFldOne          :     2.00 sec",
        L"iRendersetting - GetTimeFldTwo          :     2.02 sec",
        L"iRendersetting - GetFieldMode           : kProgressive",
        L"iRendersetting - GetCurrentField        : kRenderBothFields",
        L"iRendersetting - GetFieldDominance      : kUpperFieldFirstChrono",
        L"iRendersetting - GetScaleFactor         : kFull",
        L"iRendersetting - GetPixelAspRat         : 1.0000",
        L"iRendersetting - GetPriority            : kHigh (realtime playback)",
        L"iRendersetting - GetColorSpace          : kARGB32",
        L"iRendersetting - GetPixelShape          : kStraight",
        L"iRendersetting - Bounds - width         : 64",
        L"iRendersetting - Bounds - height        : 48",
        L"iRendersetting - Bounds                 : Left=0,Top=0,Right=64,Bottom=48",
        L"iRendersetting - GetRegionofInterest w  : 32",
        L"iRendersetting - GetRegionofInterest h  : 16",
        L"iRendersetting - GetRegionofInterest    : Left=2,Top=4,Right=34,Bottom=20",
        L"iRendersetting - GetRenderHints         : kRenderHint_ClipToOutputRes",
        L"iRendersetting - GetRenderHints         : kRenderHint_Premult",
        L" ",
        L"Image (SRC-DST)- GetWidth               : 64 - 64",
        L"Image (SRC-DST)- GetHeight              : 48 - 48",
        L"Image (SRC    )- GetBounds - width      : 64",
        L"Image (SRC    )- GetBounds - height     : 48",
        L"Image (SRC    )- GetBounds -            : Left=0,Top=0,Right=64,Bottom=48",
        L"Image (   -DST)- GetBounds - width      : 64",
        L"Image (   -DST)- GetBounds - height     : 48",
        L"Image (   -DST)- GetBounds -            : Left=0,Top=0,Right=64,Bottom=48",
        L"Image (SRC-DST)- GetPitch               : 256 - 272",
        L"Image (SRC-DST)- GetBufferAlignment     : 16 - 16",
        L"Image (SRC-DST)- GetLineAlignment       : 4 - 4",
        L"Image (SRC-DST)- GetMemorySize          : 12288 - 13056",
        L"Image (SRC-DST)- GetBitDepth            : 32 - 32",
        L"Image (SRC-DST)- GetPixelAspRat         : 1.0000 - 1.5000",
        L" ",
        L"srcImage - GetColorSpace                : kARGB32",
        L"dstImage - GetColorSpace                : kARGB32",
        L"srcImage - GetOrigin                    : kTopLeft",
        L"dstImage - GetOrigin                    : kBottomLeft",
        L"srcImage - GetPixelShape                : kStraight",
        L"dstImage - GetPixelShape                : kStraight",
        L"srcImage - GetFieldMode                 : kProgressive",
        L"dstImage - GetFieldMode                 : kProgressive",
        L"srcImage - GetFieldDominance            : kUpperFieldFirstChrono",
        L"dstImage - GetFieldDominance            : kUpperFieldFirstChrono",
        L"srcImage - GetMemoryType                : kSystem",
        L"dstImage - GetMemoryType                : kGraphicsLocal",
        L"srcImage - GetRegionOfInterest - width  : 64",
        L"srcImage - GetRegionOfInterest - height : 48",
        L"srcImage - GetRegionOfInterest          : Left=0,Top=0,Right=64,Bottom=48",
        L"dstImage - GetRegionOfInterest - width  : 64",
        L"dstImage - GetRegionOfInterest - height : 48",
        L"dstImage - GetRegionOfInterest          : Left=0,Top=0,Right=64,Bottom=48",
        kStars,
        L" ",
        L"Parameter - Size of Digit=  150.50",
        L"Parameter - Flag=    0.00",  // not a Double: its value cannot be read as one
    };
    // The whole vector is compared, so both the order and the number of lines matter.
    EXPECT_EQ(rig.dump().lines, expected);
}

// Each case changes one field of a fresh rig. A value found in that label's table prints one line,
// and any other value prints none. For example, scaleFactor 2 prints kQuarter while 0 prints
// nothing. The kPremult table text carries a trailing blank.
TEST(RenderDump, EnumerationsOutsideTheirTablesWriteNoLine) {
    struct Case {
        void (*set)(RenderState&, HostImage*);
        const wchar_t* label;
        size_t lines;
        const wchar_t* text;  // of the one line, when there is one
    } cases[] = {
        {[](RenderState& s, HostImage*) { s.scaleFactor = 0; }, L"iRendersetting - GetScaleFactor", 0, nullptr},
        {[](RenderState& s, HostImage*) { s.scaleFactor = 2; }, L"iRendersetting - GetScaleFactor", 1, L"kQuarter"},
        {[](RenderState& s, HostImage*) { s.colorSpace = 5; }, L"iRendersetting - GetColorSpace", 0, nullptr},
        {[](RenderState& s, HostImage*) { s.colorSpace = 64; }, L"iRendersetting - GetColorSpace", 1, L"kYUV4x4"},
        {[](RenderState& s, HostImage*) { s.pixelShape = 1; }, L"iRendersetting - GetPixelShape", 1, L"kPremult "},
        {[](RenderState& s, HostImage*) { s.priority = 0; }, L"iRendersetting - GetPriority", 1,
         L"kLow (Backgroundrendering)"},
        {[](RenderState& s, HostImage*) { s.fieldMode = 4; }, L"iRendersetting - GetFieldMode", 0, nullptr},
        {[](RenderState& s, HostImage*) { s.currentField = -1; }, L"iRendersetting - GetCurrentField", 0, nullptr},
        {[](RenderState& s, HostImage*) { s.fieldDominance = 1; }, L"iRendersetting - GetFieldDominance", 1,
         L"kLowerFieldFirstChrono"},
    };
    for (const Case& c : cases) {
        DumpRig rig;
        c.set(rig.settings->state, rig.source);
        LineCollector out = rig.dump();
        // Labels are padded with blanks to 40 characters and followed by ": ", so no label in the
        // cases may exceed 40 characters.
        std::wstring label = std::wstring(c.label) + std::wstring(40 - wcslen(c.label), L' ') + L": ";
        // ASSERT stops at a wrong count, so the text check below runs only when the count matched.
        ASSERT_EQ(out.count(label), c.lines) << c.label;
        if (c.text) {
            EXPECT_NE(std::find(out.lines.begin(), out.lines.end(), label + c.text), out.lines.end()) << c.label;
        }
    }
}

// Hint bits are listed from bit 0 upward, one line each. 0x1A sets bits 1, 3 and 4. 0xFFFFFFE0
// sets only bits 5 and up, which have no table entry and print nothing.
TEST(RenderDump, RenderHintsInTableOrder) {
    struct Case {
        uint32_t hints;
        std::vector<std::wstring> texts;
    } cases[] = {
        {0x0, {}},
        {0x5, {L"kRenderHint_ClipToOutputRes", L"kRenderHint_Premult"}},
        {0x1A, {L"kRenderHint_ExpandToOutputRes", L"kRenderHint_UserModeUI", L"kRenderHint_RenderFrame"}},
        {0xFFFFFFE0, {}},
    };
    for (const Case& c : cases) {
        DumpRig rig;
        rig.settings->state.renderHints = c.hints;
        std::vector<std::wstring> got;
        const std::wstring label = L"iRendersetting - GetRenderHints         : ";
        for (const std::wstring& l : rig.dump().lines)
            if (l.rfind(label, 0) == 0) got.push_back(l.substr(label.size()));
        EXPECT_EQ(got, c.texts) << c.hints;
    }
}

TEST(RenderDump, ParameterOptionsAndClosingLines) {
    DumpRig rig;
    // With no parameters, the listing still ends with the star line and a blank line.
    LineCollector none = rig.dump();
    EXPECT_EQ(none.count(L"Parameter - "), 0u);
    EXPECT_EQ(none.lines.back(), L" ");
    EXPECT_EQ(none.lines[none.lines.size() - 2], kStars);

    ParamSetBuilder builder(rig.set, rig.factory);
    builder.AddLong(L"Count", 1, 7, 1, 0, 10, -1, -1);
    builder.AddDouble(L"Gain", 2, -1.25, 1, -5, 5, -1, -1);
    builder.AddOpaque(L"FILTERDATA", 3, "abc", 3);
    LineCollector all = rig.dump();
    EXPECT_EQ(all.count(L"Parameter - "), 3u);
    // With both options set, only Gain is listed, while the Long Count and the opaque FILTERDATA
    // are left out.
    LineCollector bridge = rig.dump(DumpOptions{true, true});
    ASSERT_EQ(bridge.count(L"Parameter - "), 1u);
    const size_t n = bridge.lines.size();
    // -1.25 uses the same 8-wide, two-decimal field as every parameter value.
    EXPECT_EQ(bridge.lines[n - 3], L"Parameter - Gain=   -1.25");
    EXPECT_EQ(bridge.lines[n - 2], kStars);
    EXPECT_EQ(bridge.lines[n - 1], L" ");
}

TEST(RenderDump, MissingHostObjectsLeaveTheirLinesOut) {
    LineCollector c;
    dumpRenderSettings(nullptr, nullptr, nullptr, nullptr, nullptr, c);
    // Only the framing remains: the opening blank and stars, an empty line in the caption's place,
    // the blank separators, and the closing stars and blank.
    const std::vector<std::wstring> expected = {L" ", kStars, L"", L" ", L" ", kStars, L" "};
    EXPECT_EQ(c.lines, expected);
}

}  // namespace
