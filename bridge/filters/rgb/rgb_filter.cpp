// The red/green/blue filter's portable part: the pixel loop, the procedures, the script text and the
// script function.
#include "bridge/filters/rgb/rgb_filter.h"

#include <cstdio>

#include "bridge/filters/rgb/rgb_kernels.h"
#include "vdfilter/bitmaps.h"

// Clamping keeps every factor (change + 100) within 0..300, so no channel is scaled below zero or
// past triple: -300 is stored as -100 (factor 0) and 500 as 200 (factor 300).
int32_t clampRgbChange(int32_t value) {
    return value < kRgbMinChange ? kRgbMinChange : value > kRgbMaxChange ? kRgbMaxChange : value;
}

namespace {

// A null activation gives a null block, and each procedure below then returns without doing
// anything.
RgbAdjustData* dataOf(const FilterActivation* fa) {
    return fa ? static_cast<RgbAdjustData*>(fa->filter_data) : nullptr;
}

}  // namespace

void rgbAdjustPixels(const uint8_t* src, ptrdiff_t srcPitch, uint8_t* dst, ptrdiff_t dstPitch, int width, int height,
                     int32_t red, int32_t green, int32_t blue) {
    // The gains are worked out once per call from the three changes, and every row then reuses
    // them.
    rgbAdjustRows(src, srcPitch, dst, dstPitch, width, height, rgbGainsOf(red, green, blue));
}

int VDCALL rgbAdjustInit(FilterActivation* fa, const FilterFunctions*) {
    // All three changes become 0, which is factor 100, so a fresh instance copies pixels
    // unchanged.
    if (RgbAdjustData* d = dataOf(fa)) d->red = d->green = d->blue = 0;
    return 0;
}

// The source size governs; a destination that is smaller gets the common part. Bitmaps that are
// not 32-bit, or whose pitch is shorter than a row, are left alone.
int VDCALL rgbAdjustRun(const FilterActivation* fa, const FilterFunctions*) {
    const RgbAdjustData* d = dataOf(fa);
    if (d == nullptr) return 0;
    const CommonSize size = commonSize(fa->src, fa->dst);
    // An empty common size means there is nothing to write, and the destination is left as it was.
    if (size.empty()) return 0;
    const VBitmap& src = *fa->src;
    const VBitmap& dst = *fa->dst;
    rgbAdjustPixels(static_cast<const uint8_t*>(src.data), src.pitch, static_cast<uint8_t*>(dst.data), dst.pitch,
                    size.width, size.height, d->red, d->green, d->blue);
    return 0;
}

int VDCALL rgbAdjustStart(FilterActivation*, const FilterFunctions*) { return 0; }
int VDCALL rgbAdjustEnd(FilterActivation*, const FilterFunctions*) { return 0; }
void VDCALL rgbAdjustString(const FilterActivation*, const FilterFunctions*, char*) {}

bool VDCALL rgbAdjustScriptText(FilterActivation* fa, const FilterFunctions*, char* buffer, int length) {
    const RgbAdjustData* d = dataOf(fa);
    if (d == nullptr || buffer == nullptr || length <= 0) return false;
    // snprintf writes at most length - 1 characters plus the terminator, and a cut-short text
    // still counts as success: with length 8 the buffer holds "Config(".
    std::snprintf(buffer, size_t(length), "Config(%d, %d, %d)", int(d->red), int(d->green), int(d->blue));
    return true;
}

void VDCALL rgbAdjustScriptConfig(void*, void* activation, ScriptValue* argv, int argc) {
    RgbAdjustData* d = dataOf(static_cast<const FilterActivation*>(activation));
    if (d == nullptr || argv == nullptr) return;
    int32_t* fields[3] = {&d->red, &d->green, &d->blue};
    // Only the first min(argc, 3) fields change, and each is clamped first; with argc 1 only red
    // is set, and -101 is stored as -100.
    for (int i = 0; i < 3 && i < argc; ++i) *fields[i] = clampRgbChange(argv[i].i);
}

ScriptObject* rgbAdjustScriptObject() {
    // These are function-local statics, so every call returns the same object and the same
    // function table.
    static ScriptFunctionDef functions[] = {
        {rgbAdjustScriptConfig, "Config", "0iii"},
        {nullptr, nullptr, nullptr},
    };
    static ScriptObject object = {nullptr, functions, nullptr};
    return &object;
}

FilterDefinition rgbAdjustDefinition(FilterConfigProc dialog) {
    FilterDefinition d{};
    d.name = "_";
    d.desc = "Adjust red, green, blue.";
    d.maker = "Ebberly";
    d.inst_data_size = int32_t(sizeof(RgbAdjustData));
    d.initProc = rgbAdjustInit;
    d.runProc = rgbAdjustRun;
    // The caller supplies configProc, so this portable part needs no dialog code.
    d.configProc = dialog;
    d.stringProc = rgbAdjustString;
    d.startProc = rgbAdjustStart;
    d.endProc = rgbAdjustEnd;
    d.script_obj = rgbAdjustScriptObject();
    d.fssProc = rgbAdjustScriptText;
    return d;
}
