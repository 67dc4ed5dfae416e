// The main pass's row kernel with AVX2, eight pixels per 256-bit step, sixteen per round:
//  - the grain draws come from generator states kept in eight lanes, two registers of them advanced
//    sixteen steps at a time with one multiply-add each: the same draws as one chain;
//  - the luma is computed in whole numbers, and in double precision, for all eight, only where some
//    of them may differ;
//  - each output pixel is the tint of its luma computed as three products in 16-bit halves of its
//    lane (blue and red in one multiplication, green in another), where the frame's tint allows, else
//    gathered from the frame's table indexed by grain and luma; it takes the alpha of the source pixel
//    at its place.
// Compiled for AVX2 alone (fx_avx2_sources); everything here stays in this file (see
// main_pass_kernels.h). The steps of a row are inlined into its loop, where the compiler would leave
// some of them out of line.
#include "oldfilm/film_random.h"
#include "oldfilm/main_pass_kernels.h"

#if !defined(__AVX2__)
#error "main_pass_avx2.cpp is compiled for AVX2 (fx_avx2_sources)"
#endif
#include <immintrin.h>

namespace {

// The generator's jumps of 1 .. 8 steps, lane by lane, and of 8 and 16 steps.
struct LaneJumps {
    uint32_t mul[8], add[8];
};
constexpr LaneJumps laneJumps() {
    LaneJumps j{};
    for (int i = 0; i < 8; ++i) {
        const FilmRandomJump step = filmRandomJump(static_cast<uint64_t>(i) + 1);
        j.mul[i] = step.mul;
        j.add[i] = step.add;
    }
    return j;
}
constexpr LaneJumps kLaneJumps = laneJumps();
constexpr FilmRandomJump kEightSteps = filmRandomJump(8);
constexpr FilmRandomJump kSixteenSteps = filmRandomJump(16);

__m256i splat(uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }

__m256i jump(__m256i states, FilmRandomJump j) {
    return _mm256_add_epi32(_mm256_mullo_epi32(states, splat(j.mul)), splat(j.add));
}

// The definition for four pixels of one channel each (32-bit lanes): 0.3 R + 0.59 G + 0.11 B in
// double precision, in that order, truncated.
__m128i truncatedLumaFour(__m128i r, __m128i g, __m128i b) {
    const __m256d sum = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(0.3), _mm256_cvtepi32_pd(r)),
                                                    _mm256_mul_pd(_mm256_set1_pd(0.59), _mm256_cvtepi32_pd(g))),
                                      _mm256_mul_pd(_mm256_set1_pd(0.11), _mm256_cvtepi32_pd(b)));
    return _mm256_cvttpd_epi32(sum);
}

__m256i definedLumaEight(__m256i pixels) {
    const __m256i byte = splat(0xFF);
    const __m256i r = _mm256_and_si256(_mm256_srli_epi32(pixels, 16), byte);
    const __m256i g = _mm256_and_si256(_mm256_srli_epi32(pixels, 8), byte);
    const __m256i b = _mm256_and_si256(pixels, byte);
    const __m128i low =
        truncatedLumaFour(_mm256_castsi256_si128(r), _mm256_castsi256_si128(g), _mm256_castsi256_si128(b));
    const __m128i high = truncatedLumaFour(_mm256_extracti128_si256(r, 1), _mm256_extracti128_si256(g, 1),
                                           _mm256_extracti128_si256(b, 1));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

// Both 16-bit halves of each 32-bit lane hold v.
__m256i twice(__m256i v) { return _mm256_or_si256(v, _mm256_slli_epi32(v, 16)); }

// The luma of eight pixels, in both 16-bit halves of their 32-bit lanes. S = 30 R + 59 G + 11 B (blue,
// green, red and alpha bytes times 11, 59, 30, 0, summed in pairs, and each pair's halves added to the
// halves swapped), and the luma S / 100, truncated: the truncated double sum, except where S is a
// multiple of 100 other than 0 (see main_pass_sse2.cpp), where the definition is computed.
[[gnu::always_inline]] inline __m256i lumaEight(__m256i pixels) {
    const __m256i pairs = _mm256_maddubs_epi16(pixels, splat(0x001E3B0Bu));
    const __m256i swapHalves = _mm256_setr_epi8(2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13, 2, 3, 0, 1, 6, 7,
                                                4, 5, 10, 11, 8, 9, 14, 15, 12, 13);
    const __m256i sums = _mm256_add_epi16(pairs, _mm256_shuffle_epi8(pairs, swapHalves));
    // S <= 25500: S / 100 = (S * 41944) >> 22.
    const __m256i reciprocal = _mm256_set1_epi16(static_cast<short>(41944));
    const __m256i luma = _mm256_srli_epi16(_mm256_mulhi_epu16(sums, reciprocal), 6);
    // S is a multiple of 100 (and not 0) where (S - 1) / 100 is not S / 100.
    const __m256i below = _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_subs_epu16(sums, _mm256_set1_epi16(1)), reciprocal), 6);
    const __m256i same = _mm256_cmpeq_epi16(below, luma);
    if (_mm256_testc_si256(same, _mm256_set1_epi32(-1))) return luma;
    return _mm256_blendv_epi8(twice(definedLumaEight(pixels)), luma, same);
}

// Eight lumas of columns x .. x + 7 after the lamp: where e = (row term + column term, rounded to
// single precision) is at least 1, luma / e in single precision, truncated. `luma` and the result hold
// each luma in both halves of its lane.
__m256i dimEight(const MainPassRow& row, int x, __m256i luma) {
    const __m256d rowTerm = _mm256_set1_pd(row.lampRowTerm);
    const __m128 low = _mm256_cvtpd_ps(_mm256_add_pd(rowTerm, _mm256_loadu_pd(row.lampColumns + x)));
    const __m128 high = _mm256_cvtpd_ps(_mm256_add_pd(rowTerm, _mm256_loadu_pd(row.lampColumns + x + 4)));
    const __m256 e = _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1);
    const __m256 outside = _mm256_cmp_ps(e, _mm256_set1_ps(1.0f), _CMP_GE_OQ);
    const __m256i single = _mm256_srli_epi32(luma, 16);
    const __m256i dimmed = twice(_mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(single), e)));
    return _mm256_blendv_epi8(luma, dimmed, _mm256_castps_si256(outside));
}

// The frame's tint as products, in the 16-bit halves of the pixels' lanes: blue in the low and red in
// the high half of one factor, green in the low half of the other.
struct TintLanes {
    __m256i blueRedFactor, blueRedOffset, greenFactor, greenOffset, channelMask;

    explicit TintLanes(const MainPassTables& t)
        : blueRedFactor(splat(t.tint[0].factor | static_cast<uint32_t>(t.tint[2].factor) << 16)),
          blueRedOffset(splat(t.tint[0].offset | static_cast<uint32_t>(t.tint[2].offset) << 16)),
          greenFactor(splat(t.tint[1].factor)),
          greenOffset(splat(t.tint[1].offset)),
          channelMask(splat(t.channelMask)) {}

    // The tinted, masked colour of eight lumas (each in both halves of its lane).
    [[gnu::always_inline]] __m256i colour(__m256i luma) const {
        const __m256i blueRed = _mm256_mulhi_epu16(_mm256_add_epi16(luma, blueRedOffset), blueRedFactor);
        const __m256i green = _mm256_mulhi_epu16(_mm256_add_epi16(luma, greenOffset), greenFactor);  // high half 0
        return _mm256_and_si256(_mm256_or_si256(blueRed, _mm256_slli_epi32(green, 8)), channelMask);
    }
};

// Pixels x .. x + 7; `states` holds the generator states of their draws. kProducts: the colour from
// the tint's products (else from the table).
template <bool kProducts>
[[gnu::always_inline]] inline void renderEight(const MainPassRow& row, const MainPassTables& t, const TintLanes& tint, int x, __m256i states) {
    const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row.in + 4 * x));
    __m256i luma = lumaEight(pixels);
    if (row.lampColumns != nullptr && (x < row.insideFrom || x + 8 > row.insideTo)) luma = dimEight(row, x, luma);
    // The draws are bits 16-30 of the states; the grain is draw mod modulus.
    __m256i colour;
    if (kProducts) {
        // Byte 2 of each state (bits 16-23) into the three colour bytes: the draw's low bits in each channel.
        const __m256i spread = _mm256_setr_epi8(2, 2, 2, -1, 6, 6, 6, -1, 10, 10, 10, -1, 14, 14, 14, -1, 2, 2, 2, -1,
                                                6, 6, 6, -1, 10, 10, 10, -1, 14, 14, 14, -1);
        const __m256i grain = _mm256_and_si256(_mm256_shuffle_epi8(states, spread), splat(t.grainMask * 0x010101u));
        colour = _mm256_or_si256(tint.colour(luma), grain);
    } else {
        // The grain goes above the luma: the index into the table.
        const __m256i grain = _mm256_and_si256(_mm256_srli_epi32(states, 8), splat(t.grainMask << 8));
        colour = _mm256_i32gather_epi32(reinterpret_cast<const int*>(t.pixelOf),
                                        _mm256_or_si256(_mm256_srli_epi32(luma, 16), grain), 4);
    }
    const __m256i alphaPixels =
        row.alphaIn == row.in ? pixels : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row.alphaIn + 4 * x));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row.out + 4 * x),
                        _mm256_or_si256(colour, _mm256_and_si256(alphaPixels, splat(0xFF000000u))));
}

// The row's first `width` pixels (a multiple of 8), sixteen per round.
template <bool kProducts>
void renderRow(const MainPassRow& row, const MainPassTables& t, int width) {
    // The states after 1 .. 8 and 9 .. 16 draws.
    __m256i first = _mm256_add_epi32(
        _mm256_mullo_epi32(splat(row.random), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kLaneJumps.mul))),
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kLaneJumps.add)));
    __m256i second = jump(first, kEightSteps);
    const TintLanes tint(t);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        renderEight<kProducts>(row, t, tint, x, first);
        renderEight<kProducts>(row, t, tint, x + 8, second);
        first = jump(first, kSixteenSteps);
        second = jump(second, kSixteenSteps);
    }
    if (x < width) renderEight<kProducts>(row, t, tint, x, first);
}

}  // namespace

int mainPassRowAvx2(const MainPassRow& rowGiven, const MainPassTables& tablesGiven, uint16_t*) {
    // Copies that the output's stores cannot be taken to change: loaded once, not once per step.
    const MainPassRow row = rowGiven;
    const MainPassTables t = tablesGiven;
    const int width = row.width & ~7;
    if (width == 0) return 0;
    if (t.byProduct) renderRow<true>(row, t, width);
    else renderRow<false>(row, t, width);
    return width;
}
