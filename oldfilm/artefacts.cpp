/*
 * Paints the spot shapes into a FilmImage. Blotches pull a pixel toward a target colour and copy
 * the result onto its eight neighbours, while specks darken pixels and send out diagonal walkers
 * whose darkness shrinks by thirds. Each shape carries a pixel position (x, y) and a 15 x 15 mask
 * cell (i, j); a painted cell stops blotch and walker growth, and cells outside the mask count as
 * painted. Every step must first pass a percentage draw from the thread's film random state. The
 * public entry points fetch that state once and pass it by reference through the recursion, so the
 * draws follow a fixed order.
 */
#include "oldfilm/artefacts.h"

#include <cstring>

#include "oldfilm/film_random.h"

void SpotShapes::clearMask() { std::memset(mask, 0, sizeof mask); }

bool SpotShapes::painted(int i, int j) const {
    // Reporting out-of-range cells as painted makes a shape stop at the mask's border exactly as
    // it would at an occupied cell.
    if (i < 0 || j < 0 || i >= kCells || j >= kCells) return true;
    return mask[i * kCells + j] != 0;
}

void SpotShapes::paint(int i, int j) {
    // Writes outside the mask are dropped, so walkers and specks may step past it.
    if (i < 0 || j < 0 || i >= kCells || j >= kCells) return;
    mask[i * kCells + j] = 1;
}

// Only the channels at shifts 0, 8 and 16 are written, and the result starts from zero. For
// example, a channel of 0x61 with darkness 0x60 keeps 1, while 0x60 or 0x50 gives 0.
uint32_t darkenPixel(uint32_t pixel, int darkness) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int v = static_cast<int>(channelOf(pixel, shift)) - darkness;
        if (v >= 1) out |= static_cast<uint32_t>(v) << shift;
    }
    return out;
}

namespace {

void darkenAt(const FilmImage& image, int x, int y, int darkness) {
    if (image.contains(x, y)) image.set(x, y, darkenPixel(image.get(x, y), darkness));
}

// The shapes draw from the calling thread's generator state, found once per shape (see
// sparse_passes.cpp) and handed down.
bool passesChance(uint32_t& random, int chance) { return filmRandomFrom(random) % 100 < chance; }

// Moves the centre toward the target by the weight k (of 256) and softens its eight neighbours
// toward the new centre with the rim weights.
void paintBlotchCell(const SpotShapes& shapes, const FilmImage& image, int x, int y, int k, const int target[3]) {
    // Pixels outside the picture are skipped, but the caller still marks the mask cell.
    if (!image.contains(x, y)) return;
    const uint32_t old = image.get(x, y);
    uint32_t centre[3];
    for (int c = 0; c < 3; ++c) {
        const uint32_t v = channelOf(old, 16 - 8 * c);
        // k weighs the old value and 256 - k weighs the target. For example, k = 200, old 100 and
        // target 228 give (20000 + 12768) >> 8 = 128. Channel c = 0 is red at shift 16, matching
        // target[0].
        centre[c] = ((v * static_cast<uint32_t>(k) + static_cast<uint32_t>(target[c] * (256 - k))) >> 8) & 0xFFu;
    }
    image.set(x, y, packRgb(centre[0], centre[1], centre[2]));

    static constexpr int kRim[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
    for (const auto& step : kRim) {
        const int nx = x + step[0], ny = y + step[1];
        if (!image.contains(nx, ny)) continue;
        const uint32_t n = image.get(nx, ny);
        uint32_t out[3];
        for (int c = 0; c < 3; ++c) {
            const uint32_t v = channelOf(n, 16 - 8 * c);
            // The neighbour becomes (centre * rimCentre + old * rimOld) / 16. With the defaults 16
            // and 0, each neighbour becomes an exact copy of the new centre. The neighbours' mask
            // cells are not marked.
            out[c] =
                ((centre[c] * static_cast<uint32_t>(shapes.rimCentre) + v * static_cast<uint32_t>(shapes.rimOld)) >>
                 4) &
                0xFFu;
        }
        image.set(nx, ny, packRgb(out[0], out[1], out[2]));
    }
}

void growBlotchFrom(uint32_t& random, SpotShapes& shapes, const FilmImage& image, int budget, int chance, int x, int y,
                    int i, int j, const int target[3]) {
    // Budget is the remaining depth. Child n gets budget - 1 - n, so with budget 5 only the four
    // straight directions grow, and diagonals need at least 6 to 9.
    if (budget <= 0) return;
    const int b = budget - 1;
    // The chance draw comes before the painted test, so a draw is used up even at an occupied
    // cell. Reordering them would change every later draw.
    if (!passesChance(random, chance)) return;
    if (shapes.painted(i, j)) return;
    // A second draw sets the old-pixel weight to between baseWeight and baseWeight + 49, which is
    // 200 to 249 with the default.
    const int k = shapes.baseWeight + filmRandomFrom(random) % 50;
    paintBlotchCell(shapes, image, x, y, k, target);
    shapes.paint(i, j);

    // Depth first: each call finishes, with everything it starts, before the next begins.
    static constexpr int kNext[8][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}, {1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
    for (int n = 0; n < 8; ++n) {
        const int dx = kNext[n][0], dy = kNext[n][1];
        growBlotchFrom(random, shapes, image, b - n, chance, x + dx, y + dy, i + dx, j + dy, target);
    }
}

void walkDiagonalFrom(uint32_t& random, SpotShapes& shapes, const FilmImage& image, int dx, int dy, int budget,
                      int chance, int x, int y, int i, int j, int darkness) {
    // Iterative: each step is the tail of the one before.
    for (; budget > 0; --budget) {
        // The walk ends at the first failed draw, painted cell or exhausted budget. Darkness
        // reaching zero does not end it.
        if (!passesChance(random, chance)) return;
        if (shapes.painted(i, j)) return;
        darkenAt(image, x, y, darkness);
        shapes.paint(i, j);
        x += dx;
        y += dy;
        i += dx;
        j += dy;
        // Darkness falls by thirds per step: 90, 30, 10, 3, 1, 0.
        darkness /= 3;
    }
}

void growSpeckFrom(uint32_t& random, SpotShapes& shapes, const FilmImage& image, int budget, int chance, int x, int y,
                   int i, int j, int darkness) {
    // Unlike blotches, specks never test the mask, so one pixel can be darkened more than once.
    // The cells they mark still stop later blotches and walkers.
    if (budget <= 0) return;
    const int b = budget - 1;
    if (!passesChance(random, chance)) return;
    darkenAt(image, x, y, darkness);
    shapes.paint(i, j);

    // Children get a third of this darkness, so 60 becomes 20, then 6, then 2.
    const int d = darkness / 3;
    auto speck = [&](int budgetOf, int sx, int sy, int si, int sj) {
        growSpeckFrom(random, shapes, image, budgetOf, chance, sx, sy, si, sj, d);
    };
    auto diagonal = [&](int ddx, int ddy, int sx, int sy, int si, int sj) {
        walkDiagonalFrom(random, shapes, image, ddx, ddy, b, chance, sx, sy, si, sj, d);
    };
    // There are four straight specks, each followed by two walkers that start a knight's move
    // away, and then four diagonal specks with budgets b, b - 1, b - 2 and b - 3. This order fixes
    // the sequence of random draws.
    speck(b, x, y + 1, i, j + 1);
    diagonal(-1, +1, x - 1, y + 2, i, j + 1);
    diagonal(+1, +1, x + 1, y + 2, i, j + 1);
    speck(b, x + 1, y, i, j + 1);
    diagonal(+1, +1, x + 2, y + 1, i, j + 1);
    diagonal(+1, -1, x + 2, y - 1, i, j + 1);
    speck(b, x, y - 1, i, j - 1);
    diagonal(-1, -1, x - 1, y - 2, i, j - 1);
    diagonal(+1, -1, x + 1, y - 2, i, j - 1);
    speck(b, x - 1, y, i - 1, j);
    diagonal(-1, +1, x - 2, y + 1, i - 1, j);
    diagonal(-1, -1, x - 2, y - 1, i - 1, j);
    speck(b, x + 1, y + 1, i + 1, j + 1);
    speck(b - 1, x + 1, y - 1, i + 1, j - 1);
    speck(b - 2, x - 1, y - 1, i - 1, j - 1);
    speck(b - 3, x - 1, y + 1, i - 1, j + 1);
}

}  // namespace

void growBlotch(SpotShapes& shapes, const FilmImage& image, int budget, int chance, int x, int y, int i, int j,
                int targetRed, int targetGreen, int targetBlue) {
    // Masking keeps each target channel in 0..255 before it is multiplied by the blend weight.
    const int target[3] = {targetRed & 0xFF, targetGreen & 0xFF, targetBlue & 0xFF};
    growBlotchFrom(filmRandomState(), shapes, image, budget, chance, x, y, i, j, target);
}

void growSpeck(SpotShapes& shapes, const FilmImage& image, int budget, int chance, int x, int y, int i, int j,
               int darkness) {
    growSpeckFrom(filmRandomState(), shapes, image, budget, chance, x, y, i, j, darkness);
}

void walkDiagonal(SpotShapes& shapes, const FilmImage& image, int dx, int dy, int budget, int chance, int x, int y,
                  int i, int j, int darkness) {
    walkDiagonalFrom(filmRandomState(), shapes, image, dx, dy, budget, chance, x, y, i, j, darkness);
}
