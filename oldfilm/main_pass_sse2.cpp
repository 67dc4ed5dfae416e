// The main pass's row kernel with SSE2, eight pixels per step:
//  - the grain draws are made in eight independent lanes (the generator advanced by eight steps in
//    one multiply-add), which gives the same draws as one chain;
//  - the luma is computed in whole numbers, and in double precision only where the two can differ;
//  - each output pixel is the tint of its luma computed as three products in 16-bit lanes, where the
//    frame's tint allows, else one entry of the frame's table indexed by grain and luma; it takes the
//    alpha of the source pixel at its place.
#include <cstring>

#include "oldfilm/film_random.h"
#include "oldfilm/main_pass_kernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace {

// Four lumas (32-bit lanes) of columns x .. x + 3 after the lamp: where e = (row term + column term,
// rounded to single precision) is at least 1, luma / e in single precision, truncated.
__m128i dimFour(const MainPassRow& row, int x, __m128i luma) {
    const __m128d rowTerm = _mm_set1_pd(row.lampRowTerm);
    const __m128 ex = _mm_movelh_ps(_mm_cvtpd_ps(_mm_add_pd(rowTerm, _mm_loadu_pd(row.lampColumns + x))),
                                    _mm_cvtpd_ps(_mm_add_pd(rowTerm, _mm_loadu_pd(row.lampColumns + x + 2))));
    const __m128i outside = _mm_castps_si128(_mm_cmpge_ps(ex, _mm_set1_ps(1.0f)));
    const __m128i dimmed = _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(luma), ex));
    return _mm_or_si128(_mm_and_si128(outside, dimmed), _mm_andnot_si128(outside, luma));
}

// Eight lumas (16-bit lanes) of columns x .. x + 7.
__m128i dimEight(const MainPassRow& row, int x, __m128i luma) {
    const __m128i zero = _mm_setzero_si128();
    return _mm_packs_epi32(dimFour(row, x, _mm_unpacklo_epi16(luma, zero)),
                           dimFour(row, x + 4, _mm_unpackhi_epi16(luma, zero)));
}

// S = 30 R + 59 G + 11 B of four pixels, in 32-bit lanes: per pixel 11 B + 59 G and 30 R as a pair of
// 16-bit numbers (both below 32768), then the pair's sum.
__m128i weightedSums(__m128i pixels) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i weights = _mm_setr_epi16(11, 59, 30, 0, 11, 59, 30, 0);
    const __m128i pairs = _mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(pixels, zero), weights),
                                          _mm_madd_epi16(_mm_unpackhi_epi8(pixels, zero), weights));
    return _mm_madd_epi16(pairs, _mm_set1_epi16(1));
}

// The luma of eight pixels in 16-bit lanes. The exact value is S / 100, so the truncated double sum
// is S / 100 truncated (its rounding error is far below the 0.01 that separates S / 100 from the
// next whole number), except where S is a multiple of 100 other than 0: there the double sum may fall
// just below S / 100, and those pixels take the definition.
__m128i lumaEight(const uint8_t* in) {
    const __m128i reciprocal = _mm_set1_epi16(static_cast<short>(41944));  // S / 100 = (S * 41944) >> 22, S <= 25500
    const __m128i sums = _mm_packs_epi32(weightedSums(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in))),
                                         weightedSums(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16))));
    const __m128i luma = _mm_srli_epi16(_mm_mulhi_epu16(sums, reciprocal), 6);
    // S is a multiple of 100 (and not 0) where (S - 1) / 100 is not S / 100.
    const __m128i below = _mm_srli_epi16(_mm_mulhi_epu16(_mm_subs_epu16(sums, _mm_set1_epi16(1)), reciprocal), 6);
    int lanes = ~_mm_movemask_epi8(_mm_cmpeq_epi16(below, luma)) & 0xFFFF;
    if (lanes == 0) return luma;
    alignas(16) uint16_t fixed[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(fixed), luma);
    for (int i = 0; lanes != 0; ++i, lanes >>= 2) {
        if ((lanes & 1) == 0) continue;
        uint32_t pixel;
        std::memcpy(&pixel, in + 4 * i, 4);
        fixed[i] = static_cast<uint16_t>(mainPassLuma(pixel));
    }
    return _mm_load_si128(reinterpret_cast<const __m128i*>(fixed));
}

// The grain of the first `width` draws (a multiple of 8), shifted into the high byte of a 16-bit
// number per pixel, so that the luma only has to be added: grainHigh[x] = (draw x mod modulus) << 8.
// Eight lanes of the generator, each pair of them as the low halves of the two 64-bit slots of one
// register, so that one multiply advances two lanes by eight draws (the high halves carry nothing
// that is read).
void drawGrainRow(uint32_t state, uint16_t* grainHigh, int width, uint32_t mask) {
    uint32_t first[8];
    uint32_t s = state;
    for (uint32_t& lane : first) lane = s = s * kFilmRandomMultiplier + kFilmRandomIncrement;
    __m128i lanes[4];
    for (int r = 0; r < 4; ++r)
        lanes[r] = _mm_set_epi32(0, static_cast<int>(first[2 * r + 1]), 0, static_cast<int>(first[2 * r]));
    constexpr FilmRandomJump kStep = filmRandomJump(8);
    const __m128i mul = _mm_set1_epi32(static_cast<int>(kStep.mul));
    const __m128i add = _mm_set1_epi32(static_cast<int>(kStep.add));
    const __m128i grainMask = _mm_set1_epi32(static_cast<int>(mask));
    for (int x = 0; x < width; x += 8) {
        // The draws are bits 16-30 of the states.
        const __m128i low =
            _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(_mm_srli_epi32(lanes[0], 16)),
                                            _mm_castsi128_ps(_mm_srli_epi32(lanes[1], 16)), _MM_SHUFFLE(2, 0, 2, 0)));
        const __m128i high =
            _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(_mm_srli_epi32(lanes[2], 16)),
                                            _mm_castsi128_ps(_mm_srli_epi32(lanes[3], 16)), _MM_SHUFFLE(2, 0, 2, 0)));
        const __m128i grain = _mm_packs_epi32(_mm_and_si128(low, grainMask), _mm_and_si128(high, grainMask));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(grainHigh + x), _mm_slli_epi16(grain, 8));
        for (__m128i& lane : lanes) lane = _mm_add_epi32(_mm_mul_epu32(lane, mul), add);
    }
}

// Four output pixels: the table's entries with the alpha of four source pixels.
__m128i tableFour(const uint32_t* pixelOf, const uint16_t* index, const uint8_t* alphaIn) {
    const __m128i alpha = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(alphaIn)),
                                        _mm_set1_epi32(static_cast<int>(0xFF000000u)));
    const __m128i colour = _mm_setr_epi32(static_cast<int>(pixelOf[index[0]]), static_cast<int>(pixelOf[index[1]]),
                                          static_cast<int>(pixelOf[index[2]]), static_cast<int>(pixelOf[index[3]]));
    return _mm_or_si128(colour, alpha);
}

// The frame's tint as products, one channel per register (16-bit lanes).
struct TintLanes {
    __m128i factor[3], offset[3];  // blue, green, red
    __m128i blueGreenMask, redMask;

    explicit TintLanes(const MainPassTables& t) {
        for (int k = 0; k < 3; ++k) {
            factor[k] = _mm_set1_epi16(static_cast<short>(t.tint[k].factor));
            offset[k] = _mm_set1_epi16(static_cast<short>(t.tint[k].offset));
        }
        blueGreenMask = _mm_set1_epi16(static_cast<short>(t.channelMask & 0xFFFFu));
        redMask = _mm_set1_epi16(static_cast<short>(t.channelMask >> 16));
    }

    __m128i channel(int k, __m128i luma) const {
        return _mm_mulhi_epu16(_mm_add_epi16(luma, offset[k]), factor[k]);
    }
    // Eight output pixels: the tinted, masked colour of eight lumas with their grain (the grain shifted
    // into the high byte, 16-bit lanes) and the alpha of eight source pixels.
    void render(__m128i luma, __m128i grainHigh, uint8_t* out, const uint8_t* alphaIn) const {
        const __m128i grain = _mm_srli_epi16(grainHigh, 8);
        const __m128i blueGreen = _mm_or_si128(
            _mm_and_si128(_mm_or_si128(channel(0, luma), _mm_slli_epi16(channel(1, luma), 8)), blueGreenMask),
            _mm_or_si128(grain, grainHigh));
        const __m128i red = _mm_or_si128(_mm_and_si128(channel(2, luma), redMask), grain);
        const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        const __m128i alphaLow = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(alphaIn)), alpha);
        const __m128i alphaHigh =
            _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(alphaIn + 16)), alpha);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(_mm_unpacklo_epi16(blueGreen, red), alphaLow));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16),
                         _mm_or_si128(_mm_unpackhi_epi16(blueGreen, red), alphaHigh));
    }
};

}  // namespace

int mainPassRowSse2(const MainPassRow& row, const MainPassTables& t, uint16_t* grainHigh) {
    const int width = row.width & ~7;
    drawGrainRow(row.random, grainHigh, width, t.grainMask);
    const TintLanes products(t);
    alignas(16) uint16_t index[8];
    for (int x = 0; x < width; x += 8) {
        __m128i luma = lumaEight(row.in + 4 * x);
        if (row.lampColumns != nullptr && (x < row.insideFrom || x + 8 > row.insideTo)) luma = dimEight(row, x, luma);
        const __m128i grain = _mm_loadu_si128(reinterpret_cast<const __m128i*>(grainHigh + x));
        if (t.byProduct) {
            products.render(luma, grain, row.out + 4 * x, row.alphaIn + 4 * x);
            continue;
        }
        luma = _mm_or_si128(luma, grain);
        _mm_store_si128(reinterpret_cast<__m128i*>(index), luma);
        uint8_t* out = row.out + 4 * x;
        const uint8_t* alphaIn = row.alphaIn + 4 * x;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), tableFour(t.pixelOf, index, alphaIn));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), tableFour(t.pixelOf, index + 4, alphaIn + 16));
    }
    return width;
}

#else

int mainPassRowSse2(const MainPassRow&, const MainPassTables&, uint16_t*) { return 0; }  // all in the portable loop

#endif
