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

// Fills grain[0..width) with (draw mod modulus) for the next `width` draws and advances the state.
void drawGrainRow(uint32_t& state, uint8_t* grain, int width, uint32_t modulusMask) {
    uint32_t lanes[kLanes];
    uint32_t s = state;
    for (int l = 0; l < kLanes; ++l) lanes[l] = s = s * kFilmRandomMultiplier + kFilmRandomIncrement;
    int x = 0;
    for (; x + kLanes <= width; x += kLanes) {
        for (int l = 0; l < kLanes; ++l) {
            grain[x + l] = static_cast<uint8_t>((lanes[l] >> 16) & modulusMask);
            lanes[l] = kLaneStep.apply(lanes[l]);
        }
    }
    // The rest of the row from the state after x draws, one draw at a time.
    s = filmRandomJump(static_cast<uint64_t>(x)).apply(state);
    for (; x < width; ++x) grain[x] = static_cast<uint8_t>(static_cast<uint32_t>(filmRandomFrom(s)) & modulusMask);
    state = s;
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
    uint8_t* grainRow = state.grainRow.data();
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

        const uint8_t* in = src.row(y);
        uint8_t* out = dst.row(target);
        const int64_t dy = static_cast<int64_t>(h - y) - halfH;
        const double lampRow = lamp ? static_cast<double>(dy * dy) / squareH : 0.0;
        for (int x = 0; x < w; ++x) {
            uint32_t pixel;
            std::memcpy(&pixel, in + 4 * x, 4);
            const double r = static_cast<double>((pixel >> 16) & 0xFF);
            const double g = static_cast<double>((pixel >> 8) & 0xFF);
            const double b = static_cast<double>(pixel & 0xFF);
            int luma = static_cast<int>(0.3 * r + 0.59 * g + 0.11 * b);
            if (lamp) {
                const float e = static_cast<float>(lampRow + lampColumns[x]);
                if (e >= 1.0f) luma = static_cast<int>(static_cast<float>(luma) / e);
            }
            const uint32_t value = tinted[luma] | (drawsGrain ? grainRow[x] * 0x010101u : 0u);
            std::memcpy(out + 4 * x, &value, 4);
        }
    }
}
