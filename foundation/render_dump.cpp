/*
 * Turns what the host reports for one frame into text lines and sends them to a DumpSink. Lines
 * wraps the sink and pads each label to a fixed width. dumpRenderSettings calls one helper per
 * section in a fixed order, with separator lines between them, and skips any section whose host
 * object is null. Enumerated values go through the *Text functions, which return null for a value
 * they do not know, and Lines::named then leaves out that line. Parameter values are read by each
 * parameter's id through ParamSetReader.
 */
#include "foundation/render_dump.h"

#include <cstdarg>
#include <cwchar>
#include <string>

#include "foundation/host_time.h"
#include "foundation/param_set.h"

namespace {

// A label shorter than 40 characters is padded with spaces to 40; a longer label is kept whole,
// not cut, so its colon sits further right.
constexpr int kLabelWidth = 40;
constexpr int kMaxListedParameters = 4096;  // bounds the walk of a set that never ends
const wchar_t* const kStars = L"***************************************************";

// Formats into a fixed buffer of 128 wide characters. vswprintf returns a negative count when the
// text does not fit, and in that case the last element is set to NUL so the returned copy ends
// inside the buffer.
std::wstring format(const wchar_t* fmt, ...) {
    wchar_t buf[128];
    va_list args;
    va_start(args, fmt);
    // The size is given in wide characters (128), not bytes, as vswprintf expects.
    int n = std::vswprintf(buf, sizeof buf / sizeof buf[0], fmt, args);
    va_end(args);
    if (n < 0) buf[sizeof buf / sizeof buf[0] - 1] = 0;
    return buf;
}

std::wstring rectText(const FxRect& r) {
    return format(L"Left=%d,Top=%d,Right=%d,Bottom=%d", r.left, r.top, r.right, r.bottom);
}

// Returns table[v] for v from 0 to N-1 and null for anything else, negatives included. With a
// 4-entry table, 3 gives the last entry, while 4 and -1 both give null.
template <size_t N>
const wchar_t* lookup(const wchar_t* const (&table)[N], int32_t v) {
    return v >= 0 && size_t(v) < N ? table[v] : nullptr;
}

class Lines {
public:
    explicit Lines(DumpSink& sink) : sink_(sink) {}
    void plain(const wchar_t* text) { sink_.line(text); }
    void plain(const std::wstring& text) { sink_.line(text.c_str()); }
    // For example, label "A" becomes "A", then 39 spaces, then ": ", then the value.
    void labelled(const wchar_t* label, const std::wstring& value) {
        std::wstring line(label);
        if (line.size() < size_t(kLabelWidth)) line.append(kLabelWidth - line.size(), L' ');
        line += L": ";
        line += value;
        sink_.line(line.c_str());
    }
    // An enumeration: no line for a value outside its table.
    void named(const wchar_t* label, const wchar_t* text) {
        if (text) labelled(label, text);
    }
    // The host time record is converted through HostTime and printed 8 wide with two decimals, so
    // 1.5 seconds reads "    1.50 sec".
    void seconds(const wchar_t* label, const FxTimeRecord* t) {
        labelled(label, format(L"%8.2f sec", HostTime::from(t).seconds()));
    }
    // Writes three lines, each labelled with the prefix plus one suffix: the width (right minus
    // left), the height (bottom minus top), and then the four edges. Left 10 and right 30 give a
    // width of 20.
    void rect(const wchar_t* prefix, const FxRect& r, const wchar_t* width, const wchar_t* height,
              const wchar_t* whole) {
        std::wstring p(prefix);
        labelled((p + width).c_str(), format(L"%d", r.right - r.left));
        labelled((p + height).c_str(), format(L"%d", r.bottom - r.top));
        labelled((p + whole).c_str(), rectText(r));
    }

private:
    DumpSink& sink_;
};

void renderSettingsLines(Lines& out, IFxRenderSettings* rs) {
    out.seconds(L"iRendersetting - GetCurrentTime", rs->GetCurrentTime());
    out.labelled(L"iRendersetting - GetCurrentFrm", format(L"%8d", rs->GetCurrentFrm()));
    out.seconds(L"iRendersetting - GetTimeFldOne", rs->GetTimeFldOne());
    out.seconds(L"iRendersetting - GetTimeFldTwo", rs->GetTimeFldTwo());
    out.named(L"iRendersetting - GetFieldMode", fieldModeText(rs->GetFieldMode()));
    out.named(L"iRendersetting - GetCurrentField", currentFieldText(rs->GetCurrentField()));
    out.named(L"iRendersetting - GetFieldDominance", fieldDominanceText(rs->GetFieldDominance()));
    out.named(L"iRendersetting - GetScaleFactor", scaleFactorText(rs->GetScaleFactor()));
    out.labelled(L"iRendersetting - GetPixelAspRat", format(L"%.4f", rs->GetPixelAspRat()));
    out.named(L"iRendersetting - GetPriority", priorityText(rs->GetPriority()));
    out.named(L"iRendersetting - GetColorSpace", colorSpaceText(rs->GetColorSpace()));
    out.named(L"iRendersetting - GetPixelShape", pixelShapeText(rs->GetPixelShape()));
    // The rectangle is zeroed first, so if the host fills nothing in, the lines show zeros rather
    // than stack contents.
    FxRect bounds{};
    rs->Bounds(&bounds);
    out.rect(L"iRendersetting - Bounds", bounds, L" - width", L" - height", L"");
    FxRect roi{};
    rs->GetRegionofInterest(&roi);
    out.rect(L"iRendersetting - GetRegionofInterest", roi, L" w", L" h", L"");
    // Writes one line for each table bit that is set in the hints, in table order, all under the
    // same label. Bits not in the table are not listed, and no set hint gives no line.
    static const struct {
        uint32_t bit;
        const wchar_t* text;
    } hints[] = {
        {kRenderHint_ClipToOutputRes, L"kRenderHint_ClipToOutputRes"},
        {kRenderHint_ExpandToOutputRes, L"kRenderHint_ExpandToOutputRes"},
        {kRenderHint_Premult, L"kRenderHint_Premult"},
        {kRenderHint_UserModeUI, L"kRenderHint_UserModeUI"},
        {kRenderHint_RenderFrame, L"kRenderHint_RenderFrame"},
    };
    const uint32_t set = rs->GetRenderHints();
    for (const auto& h : hints)
        if (set & h.bit) out.labelled(L"iRendersetting - GetRenderHints", h.text);
}

void imageLines(Lines& out, IFxImage* src, IFxImage* dst) {
    // Calls the same getter through a member pointer on both images and prints "source -
    // destination" on one line.
    auto pair = [&](const wchar_t* label, int32_t (FXCALL IFxImage::*get)()) {
        out.labelled(label, format(L"%d - %d", (src->*get)(), (dst->*get)()));
    };
    pair(L"Image (SRC-DST)- GetWidth", &IFxImage::GetWidth);
    pair(L"Image (SRC-DST)- GetHeight", &IFxImage::GetHeight);
    FxRect r{};
    src->GetBounds(&r);
    out.rect(L"Image (SRC    )- GetBounds", r, L" - width", L" - height", L" -");
    // Reset before the destination call, so a GetBounds that writes nothing cannot repeat the
    // source's values.
    r = FxRect{};
    dst->GetBounds(&r);
    out.rect(L"Image (   -DST)- GetBounds", r, L" - width", L" - height", L" -");
    pair(L"Image (SRC-DST)- GetPitch", &IFxImage::GetPitch);
    pair(L"Image (SRC-DST)- GetBufferAlignment", &IFxImage::GetBufferAlignment);
    pair(L"Image (SRC-DST)- GetLineAlignment", &IFxImage::GetLineAlignment);
    pair(L"Image (SRC-DST)- GetMemorySize", &IFxImage::GetMemorySize);
    pair(L"Image (SRC-DST)- GetBitDepth", &IFxImage::GetBitDepth);
    out.labelled(L"Image (SRC-DST)- GetPixelAspRat",
                 format(L"%.4f - %.4f", src->GetPixelAspRat(), dst->GetPixelAspRat()));
}

void imagePropertyLines(Lines& out, IFxImage* src, IFxImage* dst) {
    // For each property, a source line is written and then a destination line; each is dropped on
    // its own when its value is outside that property's table.
    static const struct {
        const wchar_t* name;
        int32_t (FXCALL IFxImage::*get)();
        const wchar_t* (*text)(int32_t);
    } props[] = {
        {L"GetColorSpace", &IFxImage::GetColorSpace, &colorSpaceText},
        {L"GetOrigin", &IFxImage::GetOrigin, &originText},
        {L"GetPixelShape", &IFxImage::GetPixelShape, &pixelShapeText},
        {L"GetFieldMode", &IFxImage::GetFieldMode, &fieldModeText},
        {L"GetFieldDominance", &IFxImage::GetFieldDominance, &fieldDominanceText},
        {L"GetMemoryType", &IFxImage::GetMemoryType, &memoryTypeText},
    };
    for (const auto& p : props) {
        out.named((std::wstring(L"srcImage - ") + p.name).c_str(), p.text((src->*p.get)()));
        out.named((std::wstring(L"dstImage - ") + p.name).c_str(), p.text((dst->*p.get)()));
    }
    FxRect r{};
    src->GetRegionOfInterest(&r);
    out.rect(L"srcImage - GetRegionOfInterest", r, L" - width", L" - height", L"");
    r = FxRect{};
    dst->GetRegionOfInterest(&r);
    out.rect(L"dstImage - GetRegionOfInterest", r, L" - width", L" - height", L"");
}

// Every listed parameter is printed through GetDouble whatever its kind, and a failed read prints
// 0.00.
void parameterLines(Lines& out, IFxParamSet* set, bool doubleOnly) {
    ParamSetReader reader(set);
    IFxParameter* p = set->First();
    // The counter also advances for parameters skipped by doubleOnly, so the 4096 limit counts
    // every parameter walked, not only those printed.
    for (int listed = 0; p && listed < kMaxListedParameters; ++listed, p = set->Next()) {
        if (doubleOnly && p->GetKind() != kFxParamDouble) continue;
        const FxChar* name = p->GetName();
        std::wstring line = L"Parameter - ";
        // A parameter without a name gives "Parameter - =" followed by its value.
        line += name ? name : L"";
        line += format(L"=%8.2f", reader.GetDouble(p->GetIdentity()));
        out.plain(line);
    }
}

}  // namespace

const wchar_t* fieldModeText(int32_t v) {
    static const wchar_t* const t[] = {L"kProgressive", L"kInterlaced", L"kTwoPlanes", L"kTwoFramesProgressive"};
    return lookup(t, v);
}
const wchar_t* currentFieldText(int32_t v) {
    static const wchar_t* const t[] = {L"kRenderUpperField", L"kRenderLowerField", L"kRenderBothFields"};
    return lookup(t, v);
}
const wchar_t* fieldDominanceText(int32_t v) {
    static const wchar_t* const t[] = {L"kUpperFieldFirstChrono", L"kLowerFieldFirstChrono"};
    return lookup(t, v);
}
const wchar_t* scaleFactorText(int32_t v) {
    // Index 0 has no text, so a scale factor of 0 gives no line, just like values above 2.
    static const wchar_t* const t[] = {nullptr, L"kFull", L"kQuarter"};
    return lookup(t, v);
}
const wchar_t* priorityText(int32_t v) {
    static const wchar_t* const t[] = {L"kLow (Backgroundrendering)", L"kHigh (realtime playback)"};
    return lookup(t, v);
}
const wchar_t* colorSpaceText(int32_t v) {
    // This uses a switch because the color spaces are the host's named constants rather than
    // indexes from 0.
    switch (v) {
        case kYUV4220: return L"kYUV4220";
        case kYUV4224: return L"kYUV4224";
        case kYUV422: return L"kYUV422";
        case kARGB32: return L"kARGB32";
        case kRGB24: return L"kRGB24";
        case kGrey8: return L"kGrey8";
        case kYUV444: return L"kYUV444";
        case kYUV4x4: return L"kYUV4x4";
        default: return nullptr;
    }
}
const wchar_t* pixelShapeText(int32_t v) {
    static const wchar_t* const t[] = {L"kStraight", L"kPremult "};
    return lookup(t, v);
}
const wchar_t* originText(int32_t v) {
    static const wchar_t* const t[] = {L"kTopLeft", L"kBottomLeft"};
    return lookup(t, v);
}
const wchar_t* memoryTypeText(int32_t v) {
    static const wchar_t* const t[] = {L"kSystem", L"kGraphicsLocal", L"kGraphicsNonLocal", L"kPCI"};
    return lookup(t, v);
}

void dumpRenderSettings(IFxImage* src, IFxImage* dst, IFxParamSet* set, IFxRenderSettings* rs, const wchar_t* title,
                        DumpSink& sink, DumpOptions options) {
    // The order is: blank line, stars, title (empty for null), parameter-set times, render
    // settings, blank line, image sizes, blank line, image properties, stars, blank line,
    // parameters, and the optional closing lines.
    Lines out(sink);
    out.plain(L" ");
    out.plain(kStars);
    out.plain(title ? title : L"");
    if (set) {
        out.seconds(L"inParameterSet - GetCurrentTime", set->GetCurrentTime());
        out.seconds(L"inParameterSet - GetStartTime", set->GetStartTime());
        out.seconds(L"inParameterSet - GetDuration", set->GetDuration());
    }
    if (rs) renderSettingsLines(out, rs);
    out.plain(L" ");
    // Both image sections need the source and the destination; if either is null, only the blank
    // lines around them remain.
    if (src && dst) imageLines(out, src, dst);
    out.plain(L" ");
    if (src && dst) imagePropertyLines(out, src, dst);
    out.plain(kStars);
    out.plain(L" ");
    if (set) parameterLines(out, set, options.doubleParametersOnly);
    if (options.closingLines) {
        out.plain(kStars);
        out.plain(L" ");
    }
}
