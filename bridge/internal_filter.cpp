// The internal filter's portable part: the pixel loop, the script text and the script function.
#include "bridge/internal_filter.h"

#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

int32_t clampRgbChange(int32_t value) {
    return value < kRgbMinChange ? kRgbMinChange : value > kRgbMaxChange ? kRgbMaxChange : value;
}

namespace {

// c * factor / 100, truncated and cut at 255, in an exact integer form that needs no division: with
// factor = 100 k + r (r < 100), c * factor / 100 = k c + c r / 100, and for every c up to 255
// (c * ceil(r * 65536 / 100)) >> 16 is exactly the truncated c r / 100 (the rounding up adds less
// than 255 / 65536, while c r / 100 lies at least 0.01 below the next whole number).
struct ChannelGain {
    uint16_t whole = 1;     // k, 0..3
    uint16_t fraction = 0;  // ceil(r * 65536 / 100), below 65536
};

ChannelGain gainOf(int32_t change) {
    const uint32_t factor = uint32_t(clampRgbChange(change) + 100);  // 0..300
    const uint32_t r = factor % 100;
    return {uint16_t(factor / 100), uint16_t((r * 65536 + 99) / 100)};
}

inline uint32_t scaled(uint32_t channel, ChannelGain g) {
    const uint32_t v = channel * g.whole + ((channel * g.fraction) >> 16);
    return v > 255 ? 255 : v;
}

inline uint32_t adjustPixel(uint32_t p, const ChannelGain gains[3]) {
    return (p & 0xFF000000u) | scaled((p >> 16) & 0xFF, gains[0]) << 16 | scaled((p >> 8) & 0xFF, gains[1]) << 8 |
           scaled(p & 0xFF, gains[2]);
}

RgbAdjustData* dataOf(const FilterActivation* fa) {
    return fa ? static_cast<RgbAdjustData*>(fa->filter_data) : nullptr;
}

bool is32BitBitmap(const VBitmap* b) {
    if (b == nullptr || b->data == nullptr || b->depth != 32 || b->w <= 0 || b->h <= 0) return false;
    const long long row = 4LL * b->w;
    return b->pitch >= row || -static_cast<long long>(b->pitch) >= row;
}

}  // namespace

void rgbAdjustPixels(const uint8_t* src, ptrdiff_t srcPitch, uint8_t* dst, ptrdiff_t dstPitch, int width, int height,
                     int32_t red, int32_t green, int32_t blue) {
    const ChannelGain gains[3] = {gainOf(red), gainOf(green), gainOf(blue)};
#if defined(__SSE2__)
    // Two pixels per register half as 16-bit lanes blue, green, red, alpha; alpha is multiplied by 1.
    const __m128i whole = _mm_setr_epi16(short(gains[2].whole), short(gains[1].whole), short(gains[0].whole), 1,
                                         short(gains[2].whole), short(gains[1].whole), short(gains[0].whole), 1);
    const __m128i fraction =
        _mm_setr_epi16(short(gains[2].fraction), short(gains[1].fraction), short(gains[0].fraction), 0,
                       short(gains[2].fraction), short(gains[1].fraction), short(gains[0].fraction), 0);
    const __m128i zero = _mm_setzero_si128();
#endif
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = src + y * srcPitch;
        uint8_t* d = dst + y * dstPitch;
        int x = 0;
#if defined(__SSE2__)
        // Four pixels per step; the sums stay below 1020 and the pack cuts them at 255.
        for (; x + 4 <= width; x += 4) {
            const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * x));
            const __m128i low = _mm_unpacklo_epi8(in, zero);
            const __m128i high = _mm_unpackhi_epi8(in, zero);
            const __m128i outLow = _mm_add_epi16(_mm_mullo_epi16(low, whole), _mm_mulhi_epu16(low, fraction));
            const __m128i outHigh = _mm_add_epi16(_mm_mullo_epi16(high, whole), _mm_mulhi_epu16(high, fraction));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * x), _mm_packus_epi16(outLow, outHigh));
        }
#endif
        for (; x < width; ++x) {
            uint32_t p;
            std::memcpy(&p, s + 4 * x, 4);
            p = adjustPixel(p, gains);
            std::memcpy(d + 4 * x, &p, 4);
        }
    }
}

int VDCALL rgbAdjustInit(FilterActivation* fa, const FilterFunctions*) {
    if (RgbAdjustData* d = dataOf(fa)) d->red = d->green = d->blue = 0;
    return 0;
}

// The source size governs; a destination that is smaller gets the common part. Bitmaps that are
// not 32-bit, or whose pitch is shorter than a row, are left alone.
int VDCALL rgbAdjustRun(const FilterActivation* fa, const FilterFunctions*) {
    const RgbAdjustData* d = dataOf(fa);
    if (d == nullptr || !is32BitBitmap(fa->src) || !is32BitBitmap(fa->dst)) return 0;
    const VBitmap& src = *fa->src;
    const VBitmap& dst = *fa->dst;
    const int width = src.w < dst.w ? src.w : dst.w;
    const int height = src.h < dst.h ? src.h : dst.h;
    rgbAdjustPixels(static_cast<const uint8_t*>(src.data), src.pitch, static_cast<uint8_t*>(dst.data), dst.pitch,
                    width, height, d->red, d->green, d->blue);
    return 0;
}

int VDCALL rgbAdjustStart(FilterActivation*, const FilterFunctions*) { return 0; }
int VDCALL rgbAdjustEnd(FilterActivation*, const FilterFunctions*) { return 0; }
void VDCALL rgbAdjustString(const FilterActivation*, const FilterFunctions*, char*) {}

bool VDCALL rgbAdjustScriptText(FilterActivation* fa, const FilterFunctions*, char* buffer, int length) {
    const RgbAdjustData* d = dataOf(fa);
    if (d == nullptr || buffer == nullptr || length <= 0) return false;
    std::snprintf(buffer, size_t(length), "Config(%d, %d, %d)", int(d->red), int(d->green), int(d->blue));
    return true;
}

void VDCALL rgbAdjustScriptConfig(void*, void* activation, ScriptValue* argv, int argc) {
    RgbAdjustData* d = dataOf(static_cast<const FilterActivation*>(activation));
    if (d == nullptr || argv == nullptr) return;
    int32_t* fields[3] = {&d->red, &d->green, &d->blue};
    for (int i = 0; i < 3 && i < argc; ++i) *fields[i] = clampRgbChange(argv[i].i);
}

ScriptObject* rgbAdjustScriptObject() {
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
    d.configProc = dialog;
    d.stringProc = rgbAdjustString;
    d.startProc = rgbAdjustStart;
    d.endProc = rgbAdjustEnd;
    d.script_obj = rgbAdjustScriptObject();
    d.fssProc = rgbAdjustScriptText;
    return d;
}
