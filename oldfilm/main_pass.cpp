// Step 4 of the run procedure: the full pass over the source (luma, lamp fall-off, grain, tint,
// shivering). Bit for bit as the per-pixel description has it; for speed the per-pixel work is
// arranged differently:
//  - the grain draws of a row are made in eight independent lanes (the generator advanced by eight
//    steps in one multiply-add), which gives the same draws as one chain;
//  - the tint depends only on the luma, so it is a 256-entry table per frame;
//  - the lamp's column and row quotients are computed once per column and once per row;
//  - with a worker, the lower half of the rows runs on a second thread, its generator jumped ahead to
//    where a single pass would be at its first row.
#include <cstring>

#include "oldfilm/film_random.h"
#include "oldfilm/passes.h"

namespace {

constexpr int kLanes = 8;
constexpr FilmRandomJump kLaneStep = filmRandomJump(kLanes);

// Four generator lanes in one register (the compiler's vector extension; plain code elsewhere).
typedef uint32_t Lanes4 __attribute__((vector_size(16)));

// Fills grain[0..width) with the grain of the next `width` draws, (draw mod modulus) in each of the
// three channels, and advances the state by `width` draws.
void drawGrainRow(uint32_t& state, uint32_t* grain, int width, uint32_t modulusMask) {
    uint32_t first[kLanes];
    uint32_t s = state;
    for (uint32_t& lane : first) lane = s = s * kFilmRandomMultiplier + kFilmRandomIncrement;
    Lanes4 low = {first[0], first[1], first[2], first[3]};
    Lanes4 high = {first[4], first[5], first[6], first[7]};
    const Lanes4 mul = {kLaneStep.mul, kLaneStep.mul, kLaneStep.mul, kLaneStep.mul};
    const Lanes4 add = {kLaneStep.add, kLaneStep.add, kLaneStep.add, kLaneStep.add};
    int x = 0;
    for (; x + kLanes <= width; x += kLanes) {
        const Lanes4 g0 = (low >> 16) & modulusMask, g1 = (high >> 16) & modulusMask;
        const Lanes4 w0 = g0 | (g0 << 8) | (g0 << 16), w1 = g1 | (g1 << 8) | (g1 << 16);
        std::memcpy(grain + x, &w0, sizeof w0);
        std::memcpy(grain + x + 4, &w1, sizeof w1);
        low = low * mul + add;
        high = high * mul + add;
    }
    // The rest of the row from the state after x draws, one draw at a time.
    s = filmRandomJump(static_cast<uint64_t>(x)).apply(state);
    for (; x < width; ++x) grain[x] = (static_cast<uint32_t>(filmRandomFrom(s)) & modulusMask) * 0x010101u;
    state = s;
}

// Y = 0.3 R + 0.59 G + 0.11 B in double precision, truncated.
void lumaOfRow(const uint8_t* in, int32_t* luma, int width) {
    for (int x = 0; x < width; ++x) {
        uint32_t pixel;
        std::memcpy(&pixel, in + 4 * x, 4);
        const double r = static_cast<double>(static_cast<int32_t>((pixel >> 16) & 0xFF));
        const double g = static_cast<double>(static_cast<int32_t>((pixel >> 8) & 0xFF));
        const double b = static_cast<double>(static_cast<int32_t>(pixel & 0xFF));
        luma[x] = static_cast<int32_t>(0.3 * r + 0.59 * g + 0.11 * b);
    }
}

// The lamp: where e = (row term + column term, rounded to single precision) is at least 1, the luma
// becomes luma / e in single precision, truncated. Along a row e falls and rises again (both terms are
// squares of a distance from the centre, and rounding keeps their order), so the pixels with e < 1 form
// one run in the middle, which is left as it is.
void dimOutsideEllipse(int32_t* luma, const double* columnTerms, double rowTerm, int width) {
    int left = 0;
    for (; left < width; ++left) {
        const float e = static_cast<float>(rowTerm + columnTerms[left]);
        if (!(e >= 1.0f)) break;
        luma[left] = static_cast<int32_t>(static_cast<float>(luma[left]) / e);
    }
    for (int x = width - 1; x > left; --x) {
        const float e = static_cast<float>(rowTerm + columnTerms[x]);
        if (!(e >= 1.0f)) break;
        luma[x] = static_cast<int32_t>(static_cast<float>(luma[x]) / e);
    }
}

// What every band of a frame shares: read only while the bands run.
struct MainPassFrame {
    FilmImage src, dst;
    int shift = 0;                        // destination row = source row + shift
    bool lamp = false;
    const double* lampColumns = nullptr;  // the lamp's column terms
    double squareH = 0;                   // (H/2)^2
    int halfH = 0;
    bool drawsGrain = false;
    uint32_t grainMask = 0;               // draw mod the grain modulus, as a mask
    uint32_t tinted[256] = {};            // tinted and masked pixel of each luma
};

// Rows [first, end) of the pass; `random` is the generator state before the first of them.
void renderRows(const MainPassFrame& f, int first, int end, uint32_t random, BandScratch& scratch) {
    const int w = f.src.width, h = f.src.height;
    uint32_t* grainRow = scratch.grain.data();
    int32_t* lumaRow = scratch.luma.data();
    const FilmRandomJump rowOfDraws = filmRandomJump(static_cast<uint64_t>(w));
    for (int y = first; y < end; ++y) {
        if (f.drawsGrain) {
            drawGrainRow(random, grainRow, w, f.grainMask);
        } else {
            random = rowOfDraws.apply(random);  // level 0: the draws are made, their value is 0
        }
        const int target = y + f.shift;
        if (target < 0 || target >= h) continue;

        lumaOfRow(f.src.row(y), lumaRow, w);
        if (f.lamp) {
            const int64_t dy = static_cast<int64_t>(h - y) - f.halfH;
            dimOutsideEllipse(lumaRow, f.lampColumns, static_cast<double>(dy * dy) / f.squareH, w);
        }
        uint8_t* out = f.dst.row(target);
        if (f.drawsGrain) {
            for (int x = 0; x < w; ++x) {
                const uint32_t value = f.tinted[lumaRow[x]] | grainRow[x];
                std::memcpy(out + 4 * x, &value, 4);
            }
        } else {
            for (int x = 0; x < w; ++x) std::memcpy(out + 4 * x, &f.tinted[lumaRow[x]], 4);
        }
    }
}

// The rows a worker does, with everything they need.
struct Band {
    const MainPassFrame* frame;
    int first, end;
    uint32_t random;
    BandScratch* scratch;

    static void run(void* band) {
        const Band& b = *static_cast<const Band*>(band);
        renderRows(*b.frame, b.first, b.end, b.random, *b.scratch);
    }
};

}  // namespace

void renderMainPass(OldFilmState& state, const FilmImage& src, const FilmImage& dst, const FilmParams& p,
                    int shiftChoice, BandWorker* worker) {
    const int w = src.width, h = src.height;
    const int halfW = w / 2, halfH = h / 2;
    MainPassFrame f;
    f.src = src;
    f.dst = dst;
    // A frame of one row or column has no ellipse to fall off from.
    f.lamp = p.lamp && halfW > 0 && halfH > 0;
    f.halfH = halfH;
    f.squareH = static_cast<double>(static_cast<int64_t>(halfH) * halfH);
    if (p.shiver && shiftChoice == 1) f.shift = 1;
    if (p.shiver && shiftChoice == 2) f.shift = -1;

    const GrainLevel grain = kGrainLevels[p.grainLevel];
    f.drawsGrain = grain.modulus > 1;
    f.grainMask = grain.modulus - 1;
    for (int y = 0; y < 256; ++y) {
        const double luma = static_cast<double>(static_cast<float>(y));
        uint32_t c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = static_cast<uint32_t>(static_cast<double>(p.tint[k]) / 255.0 * luma) & grain.mask;
        f.tinted[y] = packRgb(c[0], c[1], c[2]);
    }

    if (f.lamp) {
        state.lampColumns.resize(static_cast<size_t>(w));
        const double squareW = static_cast<double>(static_cast<int64_t>(halfW) * halfW);
        for (int x = 0; x < w; ++x) {
            const int64_t dx = static_cast<int64_t>(w - x) - halfW;
            state.lampColumns[static_cast<size_t>(x)] = static_cast<double>(dx * dx) / squareW;
        }
        f.lampColumns = state.lampColumns.data();
    }
    for (BandScratch& band : state.bands) {
        band.grain.resize(static_cast<size_t>(w));
        band.luma.resize(static_cast<size_t>(w));
    }

    // The generator runs through one draw per pixel, row by row; the lower band starts from the
    // state that the upper band's draws lead to, so the two threads make the draws of one pass.
    uint32_t& random = filmRandomState();
    const uint32_t start = random;
    const int split = h / 2;
    Band lower{&f, split, h, filmRandomJump(static_cast<uint64_t>(split) * static_cast<uint64_t>(w)).apply(start),
               &state.bands[1]};
    if (worker != nullptr && split > 0 && worker->begin(&Band::run, &lower)) {
        renderRows(f, 0, split, start, state.bands[0]);
        worker->finish();
    } else {
        renderRows(f, 0, h, start, state.bands[0]);
    }
    random = filmRandomJump(static_cast<uint64_t>(w) * static_cast<uint64_t>(h)).apply(start);
}
