// Step 4 of the run procedure: the full pass over the source (luma, lamp fall-off, grain, tint,
// shivering). Bit for bit as the per-pixel description has it; for speed the per-pixel work is
// arranged differently:
//  - the grain draws of a row are made in eight independent lanes (the generator advanced by eight
//    steps in one multiply-add), which gives the same draws as one chain;
//  - the tint depends only on the luma, so it is a 256-entry table per frame;
//  - the lamp's column and row quotients are computed once per column and once per row.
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

}  // namespace

void renderMainPass(OldFilmState& state, const FilmImage& src, const FilmImage& dst, const FilmParams& p,
                    int shiftChoice) {
    const int w = src.width, h = src.height;
    const int halfW = w / 2, halfH = h / 2;
    // A frame of one row or column has no ellipse to fall off from.
    const bool lamp = p.lamp && halfW > 0 && halfH > 0;

    const GrainLevel grain = kGrainLevels[p.grainLevel];
    uint32_t tinted[256];
    for (int y = 0; y < 256; ++y) {
        const double luma = static_cast<double>(static_cast<float>(y));
        uint32_t c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = static_cast<uint32_t>(static_cast<double>(p.tint[k]) / 255.0 * luma) & grain.mask;
        tinted[y] = packRgb(c[0], c[1], c[2]);
    }

    if (lamp) {
        state.lampColumns.resize(static_cast<size_t>(w));
        const double squareW = static_cast<double>(static_cast<int64_t>(halfW) * halfW);
        for (int x = 0; x < w; ++x) {
            const int64_t dx = static_cast<int64_t>(w - x) - halfW;
            state.lampColumns[static_cast<size_t>(x)] = static_cast<double>(dx * dx) / squareW;
        }
    }
    state.grainRow.resize(static_cast<size_t>(w));
    state.lumaRow.resize(static_cast<size_t>(w));
    uint32_t* grainRow = state.grainRow.data();
    int32_t* lumaRow = state.lumaRow.data();
    const double* lampColumns = state.lampColumns.data();
    const double squareH = static_cast<double>(static_cast<int64_t>(halfH) * halfH);

    int shift = 0;
    if (p.shiver && shiftChoice == 1) shift = 1;
    if (p.shiver && shiftChoice == 2) shift = -1;

    uint32_t& random = filmRandomState();
    const bool drawsGrain = grain.modulus > 1;
    const FilmRandomJump rowOfDraws = filmRandomJump(static_cast<uint64_t>(w));

    for (int y = 0; y < h; ++y) {
        if (drawsGrain) {
            drawGrainRow(random, grainRow, w, grain.modulus - 1);
        } else {
            random = rowOfDraws.apply(random);  // level 0: the draws are made, their value is 0
        }
        const int target = y + shift;
        if (target < 0 || target >= h) continue;

        lumaOfRow(src.row(y), lumaRow, w);
        if (lamp) {
            const int64_t dy = static_cast<int64_t>(h - y) - halfH;
            dimOutsideEllipse(lumaRow, lampColumns, static_cast<double>(dy * dy) / squareH, w);
        }
        uint8_t* out = dst.row(target);
        if (drawsGrain) {
            for (int x = 0; x < w; ++x) {
                const uint32_t value = tinted[lumaRow[x]] | grainRow[x];
                std::memcpy(out + 4 * x, &value, 4);
            }
        } else {
            for (int x = 0; x < w; ++x) std::memcpy(out + 4 * x, &tinted[lumaRow[x]], 4);
        }
    }
}
