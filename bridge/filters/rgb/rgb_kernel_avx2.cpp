// The red/green/blue row kernel with AVX2: eight pixels per step, as in rgb_kernel_sse2.cpp (the
// unpacking and the pack work within each 128-bit half, so the pixels keep their order). Compiled for
// AVX2 alone (fx_avx2_sources).
#include "bridge/filters/rgb/rgb_kernels.h"

#if !defined(__AVX2__)
#error "rgb_kernel_avx2.cpp is compiled for AVX2 (fx_avx2_sources)"
#endif
#include <immintrin.h>

int rgbAdjustRowAvx2(const uint8_t* src, uint8_t* dst, int width, const RgbGains& g) {
    const __m256i whole =
        _mm256_broadcastsi128_si256(_mm_setr_epi16(short(g.whole[0]), short(g.whole[1]), short(g.whole[2]), 1,
                                                   short(g.whole[0]), short(g.whole[1]), short(g.whole[2]), 1));
    const __m256i fraction = _mm256_broadcastsi128_si256(_mm_setr_epi16(short(g.fraction[0]), short(g.fraction[1]),
                                                                        short(g.fraction[2]), 0, short(g.fraction[0]),
                                                                        short(g.fraction[1]), short(g.fraction[2]), 0));
    const __m256i zero = _mm256_setzero_si256();
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 4 * x));
        const __m256i low = _mm256_unpacklo_epi8(in, zero);
        const __m256i high = _mm256_unpackhi_epi8(in, zero);
        const __m256i outLow = _mm256_add_epi16(_mm256_mullo_epi16(low, whole), _mm256_mulhi_epu16(low, fraction));
        const __m256i outHigh = _mm256_add_epi16(_mm256_mullo_epi16(high, whole), _mm256_mulhi_epu16(high, fraction));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 4 * x), _mm256_packus_epi16(outLow, outHigh));
    }
    return x;
}
