// The red/green/blue row kernel with SSE2: four pixels per step, each as 16-bit lanes blue, green,
// red, alpha; alpha is multiplied by 1. The sums stay below 1020 and the pack cuts them at 255.
#include "bridge/filters/rgb/rgb_kernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>

int rgbAdjustRowSse2(const uint8_t* src, uint8_t* dst, int width, const RgbGains& g) {
    const __m128i whole = _mm_setr_epi16(short(g.whole[0]), short(g.whole[1]), short(g.whole[2]), 1, short(g.whole[0]),
                                         short(g.whole[1]), short(g.whole[2]), 1);
    const __m128i fraction = _mm_setr_epi16(short(g.fraction[0]), short(g.fraction[1]), short(g.fraction[2]), 0,
                                            short(g.fraction[0]), short(g.fraction[1]), short(g.fraction[2]), 0);
    const __m128i zero = _mm_setzero_si128();
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * x));
        const __m128i low = _mm_unpacklo_epi8(in, zero);
        const __m128i high = _mm_unpackhi_epi8(in, zero);
        const __m128i outLow = _mm_add_epi16(_mm_mullo_epi16(low, whole), _mm_mulhi_epu16(low, fraction));
        const __m128i outHigh = _mm_add_epi16(_mm_mullo_epi16(high, whole), _mm_mulhi_epu16(high, fraction));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * x), _mm_packus_epi16(outLow, outHigh));
    }
    return x;
}

#else

int rgbAdjustRowSse2(const uint8_t*, uint8_t*, int, const RgbGains&) { return 0; }  // all in the portable loop

#endif
