// The old film's main pass: one pass over every row of the source into the destination (luma, lamp
// fall-off, grain, tint, shivering). It gives bit for bit the picture of the plain per-pixel loop
// (the tests keep one and compare the two); for speed the work is arranged differently, eight pixels
// at a time where the processor has SSE2:
//  - the grain draws are made in eight independent lanes (the generator advanced by eight steps in
//    one multiply-add), which gives the same draws as one chain;
//  - the luma is computed in whole numbers, and in double precision only where the two can differ;
//  - the tint depends only on the luma and the grain only on the draw, so each output pixel is one
//    entry of a per-frame table indexed by grain and luma;
//  - the lamp's column and row quotients are computed once per column and once per row, and per row
//    the run of pixels inside the ellipse is found once and left alone;
//  - with a worker, the rows are shared out in runs of rows between the calling thread and the
//    worker; each run's draws start from the generator jumped ahead to its first row, so the picture
//    and the draws are those of one pass, whoever renders which run.
#include <atomic>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "oldfilm/film_random.h"
#include "oldfilm/passes.h"

namespace {

constexpr int kRowsPerRun = 8;  // rows handed out at a time when two threads share the pass
constexpr int kMaxGrain = 16;   // grain values 0..15

// Y = 0.3 R + 0.59 G + 0.11 B in double precision, truncated: the definition.
inline int lumaOf(uint32_t pixel) {
    const double r = static_cast<double>(static_cast<int32_t>((pixel >> 16) & 0xFF));
    const double g = static_cast<double>(static_cast<int32_t>((pixel >> 8) & 0xFF));
    const double b = static_cast<double>(static_cast<int32_t>(pixel & 0xFF));
    return static_cast<int>(0.3 * r + 0.59 * g + 0.11 * b);
}

// What every run of rows of a frame shares: read only while the runs are rendered.
struct MainPassFrame {
    FilmImage src, dst;
    int shift = 0;                        // destination row = source row + shift
    bool lamp = false;
    const double* lampColumns = nullptr;  // the lamp's column terms
    double squareH = 0;                   // (H/2)^2
    int halfW = 0, halfH = 0;
    bool drawsGrain = false;
    uint32_t grainMask = 0;               // draw mod the grain modulus, as a mask
    uint32_t pixelOf[kMaxGrain * 256] = {};  // [grain * 256 + luma]: the tinted, masked pixel with its grain
};

// The lamp on one row: where e = (row term + column term, rounded to single precision) is at least 1,
// the luma becomes luma / e in single precision, truncated. Along a row e falls and rises again (both
// terms are squares of a distance from the centre, and rounding keeps their order), so the pixels
// with e < 1 form one run [insideFrom, insideTo), found by bisection.
struct LampRow {
    const double* columnTerms = nullptr;
    double rowTerm = 0;
    int insideFrom = 0, insideTo = 0;

    LampRow() = default;  // no lamp
    LampRow(const MainPassFrame& f, int y) : columnTerms(f.lampColumns) {
        const int w = f.src.width, h = f.src.height;
        const int64_t dy = static_cast<int64_t>(h - y) - f.halfH;
        rowTerm = static_cast<double>(dy * dy) / f.squareH;
        const int centre = w - f.halfW;  // the column where the column term is 0
        if (!inside(centre)) {
            insideFrom = insideTo = w;  // the whole row is outside
            return;
        }
        int lo = 0, hi = centre;  // the first inside column lies in [lo, hi]
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (inside(mid)) hi = mid; else lo = mid + 1;
        }
        insideFrom = lo;
        lo = centre;
        hi = w - 1;  // the last inside column lies in [lo, hi]
        while (lo < hi) {
            const int mid = hi - (hi - lo) / 2;
            if (inside(mid)) lo = mid; else hi = mid - 1;
        }
        insideTo = lo + 1;
    }
    float e(int x) const { return static_cast<float>(rowTerm + columnTerms[x]); }
    bool inside(int x) const { return !(e(x) >= 1.0f); }
    bool touches(int from, int to) const { return from < insideFrom || to > insideTo; }  // any pixel outside
    int dim(int x, int luma) const {
        const float ex = e(x);
        return ex >= 1.0f ? static_cast<int>(static_cast<float>(luma) / ex) : luma;
    }
#if defined(__SSE2__)
    // Four lumas (32-bit lanes) of columns x .. x + 3.
    __m128i dimFour(int x, __m128i luma) const {
        const __m128d row = _mm_set1_pd(rowTerm);
        const __m128 ex = _mm_movelh_ps(_mm_cvtpd_ps(_mm_add_pd(row, _mm_loadu_pd(columnTerms + x))),
                                        _mm_cvtpd_ps(_mm_add_pd(row, _mm_loadu_pd(columnTerms + x + 2))));
        const __m128i outside = _mm_castps_si128(_mm_cmpge_ps(ex, _mm_set1_ps(1.0f)));
        const __m128i dimmed = _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(luma), ex));
        return _mm_or_si128(_mm_and_si128(outside, dimmed), _mm_andnot_si128(outside, luma));
    }
    // Eight lumas (16-bit lanes) of columns x .. x + 7.
    __m128i dimEight(int x, __m128i luma) const {
        const __m128i zero = _mm_setzero_si128();
        return _mm_packs_epi32(dimFour(x, _mm_unpacklo_epi16(luma, zero)),
                               dimFour(x + 4, _mm_unpackhi_epi16(luma, zero)));
    }
#endif
};

#if defined(__SSE2__)
// S = 30 R + 59 G + 11 B of four pixels, in 32-bit lanes: per pixel 11 B + 59 G and 30 R as a pair of
// 16-bit numbers (both below 32768), then the pair's sum.
inline __m128i weightedSums(__m128i pixels) {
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
inline __m128i lumaEight(const uint8_t* in) {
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
        fixed[i] = static_cast<uint16_t>(lumaOf(pixel));
    }
    return _mm_load_si128(reinterpret_cast<const __m128i*>(fixed));
}

#endif

// The grain of the row's draws, shifted into the high byte of a 16-bit number per pixel, so that the
// luma only has to be added: grainHigh[x] = (draw x mod modulus) << 8 for x = 0 .. width - 1.
// Eight lanes of the generator, each pair of them as the low halves of the two 64-bit slots of one
// register, so that one multiply advances two lanes by eight draws (the high halves carry nothing
// that is read).
void drawGrainRow(uint32_t state, uint16_t* grainHigh, int width, uint32_t mask) {
    int x = 0;
#if defined(__SSE2__)
    if (width >= 8) {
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
        for (; x + 8 <= width; x += 8) {
            // The draws are bits 16-30 of the states.
            const __m128i low = _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(_mm_srli_epi32(lanes[0], 16)),
                                                                _mm_castsi128_ps(_mm_srli_epi32(lanes[1], 16)),
                                                                _MM_SHUFFLE(2, 0, 2, 0)));
            const __m128i high = _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(_mm_srli_epi32(lanes[2], 16)),
                                                                 _mm_castsi128_ps(_mm_srli_epi32(lanes[3], 16)),
                                                                 _MM_SHUFFLE(2, 0, 2, 0)));
            const __m128i grain = _mm_packs_epi32(_mm_and_si128(low, grainMask), _mm_and_si128(high, grainMask));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(grainHigh + x), _mm_slli_epi16(grain, 8));
            for (__m128i& lane : lanes) lane = _mm_add_epi32(_mm_mul_epu32(lane, mul), add);
        }
    }
#endif
    // The rest of the row one draw at a time, from the state after x draws.
    uint32_t s = filmRandomJump(static_cast<uint64_t>(x)).apply(state);
    for (; x < width; ++x) grainHigh[x] = static_cast<uint16_t>((static_cast<uint32_t>(filmRandomFrom(s)) & mask) << 8);
}

// One source row into one destination row; `random` is the generator state before the row's first
// draw. `grainHigh` is scratch for a row.
void renderRow(const MainPassFrame& f, int y, uint32_t random, uint16_t* grainHigh) {
    const int w = f.src.width;
    const uint8_t* in = f.src.row(y);
    uint8_t* out = f.dst.row(y + f.shift);
    const LampRow lamp = f.lamp ? LampRow(f, y) : LampRow();
    drawGrainRow(random, grainHigh, w, f.grainMask);
    int x = 0;
#if defined(__SSE2__)
    alignas(16) uint16_t index[8];
    for (; x + 8 <= w; x += 8) {
        __m128i luma = lumaEight(in + 4 * x);
        if (f.lamp && lamp.touches(x, x + 8)) luma = lamp.dimEight(x, luma);
        luma = _mm_or_si128(luma, _mm_loadu_si128(reinterpret_cast<const __m128i*>(grainHigh + x)));
        _mm_store_si128(reinterpret_cast<__m128i*>(index), luma);
        for (int i = 0; i < 8; ++i) std::memcpy(out + 4 * (x + i), &f.pixelOf[index[i]], 4);
    }
#endif
    for (; x < w; ++x) {
        uint32_t pixel;
        std::memcpy(&pixel, in + 4 * x, 4);
        int luma = lumaOf(pixel);
        if (f.lamp) luma = lamp.dim(x, luma);
        std::memcpy(out + 4 * x, &f.pixelOf[grainHigh[x] | static_cast<uint32_t>(luma)], 4);
    }
}

// Rows [first, end) of the pass; `random` is the generator state before the first of them.
// `grainHigh` is scratch for one row.
void renderRows(const MainPassFrame& f, int first, int end, uint32_t random, uint16_t* grainHigh) {
    const int w = f.src.width, h = f.src.height;
    const FilmRandomJump rowOfDraws = filmRandomJump(static_cast<uint64_t>(w));
    for (int y = first; y < end; ++y, random = rowOfDraws.apply(random)) {
        const int target = y + f.shift;
        if (target >= 0 && target < h) renderRow(f, y, random, grainHigh);  // else the row is dropped
    }
}

// The pass as runs of rows that the calling thread and the worker take in turn until none is left.
// Nothing here allocates or throws: the worker's part runs on its own thread.
struct SharedPass {
    const MainPassFrame* frame;
    uint32_t start;  // the generator state before row 0
    int runs;
    uint16_t* workerScratch;
    std::atomic<int> next{0};

    void renderRuns(uint16_t* grainHigh) {
        const int w = frame->src.width, h = frame->src.height;
        for (int run; (run = next.fetch_add(1)) < runs;) {
            const int first = run * kRowsPerRun;
            const int end = first + kRowsPerRun < h ? first + kRowsPerRun : h;
            renderRows(*frame, first, end,
                       filmRandomJump(static_cast<uint64_t>(first) * static_cast<uint64_t>(w)).apply(start),
                       grainHigh);
        }
    }
    static void onWorker(void* pass) {
        SharedPass& p = *static_cast<SharedPass*>(pass);
        p.renderRuns(p.workerScratch);
    }
};

}  // namespace

void renderMainPass(OldFilmState& state, const FilmImage& src, const FilmImage& dst, const FilmParams& p,
                    int shiftChoice, BandWorker* worker) {
    const int w = src.width, h = src.height;
    MainPassFrame f;
    f.src = src;
    f.dst = dst;
    f.halfW = w / 2;
    f.halfH = h / 2;
    // A frame of one row or column has no ellipse to fall off from.
    f.lamp = p.lamp && f.halfW > 0 && f.halfH > 0;
    f.squareH = static_cast<double>(static_cast<int64_t>(f.halfH) * f.halfH);
    if (p.shiver && shiftChoice == 1) f.shift = 1;
    if (p.shiver && shiftChoice == 2) f.shift = -1;

    // The output pixel of every grain value and luma: the tint of the luma, masked, with the grain in
    // each channel.
    const GrainLevel grain = kGrainLevels[p.grainLevel];
    f.drawsGrain = grain.modulus > 1;
    f.grainMask = grain.modulus - 1;
    for (int y = 0; y < 256; ++y) {
        const double luma = static_cast<double>(static_cast<float>(y));
        uint32_t c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = static_cast<uint32_t>(static_cast<double>(p.tint[k]) / 255.0 * luma) & grain.mask;
        for (uint32_t g = 0; g < grain.modulus; ++g) f.pixelOf[g * 256 + y] = packRgb(c[0] | g, c[1] | g, c[2] | g);
    }

    if (f.lamp) {
        state.lampColumns.resize(static_cast<size_t>(w));
        const double squareW = static_cast<double>(static_cast<int64_t>(f.halfW) * f.halfW);
        for (int x = 0; x < w; ++x) {
            const int64_t dx = static_cast<int64_t>(w - x) - f.halfW;
            state.lampColumns[static_cast<size_t>(x)] = static_cast<double>(dx * dx) / squareW;
        }
        f.lampColumns = state.lampColumns.data();
    }

    for (std::vector<uint16_t>& scratch : state.grainRows) scratch.resize(static_cast<size_t>(w));

    // The generator runs through one draw per pixel, row by row; every run of rows starts from the
    // state that the rows before it lead to.
    uint32_t& random = filmRandomState();
    const uint32_t start = random;
    SharedPass pass{&f, start, (h + kRowsPerRun - 1) / kRowsPerRun, state.grainRows[1].data(), {}};
    if (worker != nullptr && pass.runs > 1 && worker->begin(&SharedPass::onWorker, &pass)) {
        pass.renderRuns(state.grainRows[0].data());
        worker->finish();
    } else {
        renderRows(f, 0, h, start, state.grainRows[0].data());
    }
    random = filmRandomJump(static_cast<uint64_t>(w) * static_cast<uint64_t>(h)).apply(start);
}
