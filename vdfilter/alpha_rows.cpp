#include "vdfilter/alpha_rows.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Four pixels at a time where SSE2 is there (every build of ours), the rest one by one: both
// give the same bits.
void mergeAlphaRow(uint8_t* out, const uint8_t* colour, const uint8_t* alpha, int width) {
    constexpr uint32_t kAlpha = 0xFF000000u;
    int x = 0;
#if defined(__SSE2__)
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(kAlpha));
    for (; x + 4 <= width; x += 4) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colour + 4 * x));
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(alpha + 4 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x),
                         _mm_or_si128(_mm_andnot_si128(alphaMask, c), _mm_and_si128(alphaMask, a)));
    }
#endif
    for (; x < width; ++x) {
        uint32_t c, a;
        std::memcpy(&c, colour + 4 * x, 4);
        std::memcpy(&a, alpha + 4 * x, 4);
        c = (c & ~kAlpha) | (a & kAlpha);
        std::memcpy(out + 4 * x, &c, 4);
    }
}
