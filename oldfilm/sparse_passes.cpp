// The old film's sparse passes: scratch lines, roller tracks, spots and noise points, drawn at random
// places into the destination after the main pass. Callers guarantee a frame of at least 15 x 15
// pixels.
#include <cstddef>
#include <cstdint>
#include <span>

#include "oldfilm/film_random.h"
#include "oldfilm/passes.h"

namespace {

// Each pass takes the calling thread's generator state once and draws from it: finding a thread's
// own variable costs a call at each use in the Windows builds (the compiler emulates it), which at
// thousands of draws a frame came to a fair part of a small frame's time.

// draw mod n for a positive n that may not fit 32 bits once 1 is added to a setting
int64_t drawMod(uint32_t& random, int64_t n) { return filmRandomFrom(random) % n; }

void softSubtractAt(const FilmImage& dst, int x, int y, float d) {
    if (dst.contains(x, y)) dst.set(x, y, softSubtract(dst.get(x, y), d));
}

// The tracks and the noise points land at random places of the frame, each pixel a cache miss when
// the frame is larger than the processor's cache. So they are drawn in batches: first the places and
// amounts of a batch, in the order of the draws, with the memory at those places asked for ahead
// (prefetched), then their pixels, in the same order, so that the misses overlap instead of following
// one another.
constexpr int kBatch = 32;

void prefetchPixel(const FilmImage& dst, int x, int y) {
    if (dst.contains(x, y)) __builtin_prefetch(dst.row(y) + 4 * static_cast<ptrdiff_t>(x), 1);
}

}  // namespace

void updateLines(OldFilmState& state, int width, const FilmParams& p) {
    uint32_t& random = filmRandomState();
    for (int i = 0; i < p.lineCount; ++i) {
        LineSlot& line = state.lines[i];
        if (line.life != 0) {
            line.life -= 1;
            line.column += line.velocity;
            continue;
        }
        if (filmRandomFrom(random) % 100 >= p.lineChance) continue;
        line.life = static_cast<int32_t>(drawMod(random, static_cast<int64_t>(p.lineFrames) + 1));
        line.velocity = filmRandomFrom(random) % 5 - 2;
        line.column = filmRandomFrom(random) % (width - 8) + 4;
        for (uint8_t& d : line.darkness) d = static_cast<uint8_t>(filmRandomFrom(random) % (p.lineClearness + 1) + 15);
    }
}

void drawLines(const OldFilmState& state, const FilmImage& dst, const FilmParams& p) {
    const int h = dst.height;
    const int q = h / 4;
    const int quarterStart[5] = {0, q, h / 2, 3 * q, h};
    for (int i = 0; i < p.lineCount; ++i) {
        const LineSlot& line = state.lines[i];
        if (line.life <= 0 || line.column <= 3 || line.column >= dst.width - 3) continue;
        for (int k = 0; k < 4; ++k) {
            float d = static_cast<float>(line.darkness[k]);
            const float s = static_cast<float>(line.darkness[k + 1] - line.darkness[k]) / static_cast<float>(q);
            for (int y = quarterStart[k]; y < quarterStart[k + 1]; ++y) {
                softSubtractAt(dst, line.column, y, d);
                softSubtractAt(dst, line.column + 1, y, d / 2);
                d += s;
            }
        }
    }
}


void drawTracks(const FilmImage& dst, const FilmParams& p) {
    struct Track {
        int x, y1, y2, k;
        float s;
    };
    uint32_t& random = filmRandomState();
    const DrawModulus column(dst.width - 4), row(dst.height - 4), clarity(static_cast<int64_t>(p.trackClarity) + 1);
    for (int first = 0; first < p.trackCount; first += kBatch) {
        Track batch[kBatch];
        const int n = p.trackCount - first < kBatch ? p.trackCount - first : kBatch;
        for (Track& t : std::span(batch, static_cast<size_t>(n))) {
            t.x = static_cast<int>(column.of(filmRandomFrom(random))) + 2;
            t.y1 = static_cast<int>(row.of(filmRandomFrom(random))) + 2;
            t.y2 = t.y1 + filmRandomFrom(random) % 40 + 1;
            t.k = (t.y2 - t.y1) / 2;
            t.s = static_cast<float>(clarity.of(filmRandomFrom(random))) / static_cast<float>(t.k + 1);
            for (int y = t.y1; y < t.y2; ++y) prefetchPixel(dst, t.x, y);
        }
        for (const Track& t : std::span(batch, static_cast<size_t>(n))) {
            // Rows beyond the last row of the frame are dropped.
            float d = t.s;
            for (int y = t.y1; y < t.y1 + t.k; ++y) {
                softSubtractAt(dst, t.x, y, d);
                d += t.s;
            }
            for (int y = t.y1 + t.k; y < t.y2; ++y) {
                softSubtractAt(dst, t.x, y, d);
                d -= t.s;
            }
        }
    }
}

void drawSpots(OldFilmState& state, const FilmImage& dst, const FilmParams& p) {
    SpotShapes& shapes = state.shapes;
    shapes.rimOld = p.spotClarity;
    shapes.rimCentre = 16 - p.spotClarity;
    uint32_t& random = filmRandomState();  // the shapes draw from it too, between these draws
    if (!(filmRandomFrom(random) % 100 < p.spotChance && p.spotCount != 0)) return;

    const int targetRed = static_cast<int>(p.tint[0]);
    const int targetGreen = static_cast<int>(p.tint[1]);
    const int targetBlue = static_cast<int>(p.tint[2]);
    for (int made = 0; made < filmRandomFrom(random) % (p.spotCount / 2 + 1); ++made) {
        shapes.clearMask();
        int x = filmRandomFrom(random) % (dst.width - 14) + 7;
        int y = filmRandomFrom(random) % (dst.height - 14) + 7;
        shapes.baseWeight = 200;
        growBlotch(shapes, dst, 7, 70, x, y, 7, 7, targetRed, targetGreen, targetBlue);
        x = filmRandomFrom(random) % (dst.width - 14) + 7;
        y = filmRandomFrom(random) % (dst.height - 14) + 7;
        shapes.clearMask();
        growSpeck(shapes, dst, 4, 90, x, y, 7, 7, shapes.baseWeight + 50);
    }
}

void drawNoisePoints(const FilmImage& dst, const FilmParams& p) {
    struct Point {
        int x, y;
        int64_t d;
    };
    uint32_t& random = filmRandomState();
    const DrawModulus span(static_cast<int64_t>(p.noiseAmplitude) + 1), column(dst.width - 4), row(dst.height - 4);
    for (int32_t count = 0; static_cast<float>(count) < p.noisePointCount;) {
        Point batch[kBatch];
        int n = 0;
        for (; n < kBatch && static_cast<float>(count) < p.noisePointCount; ++n, ++count) {
            Point& point = batch[n];
            point.d = -2 * static_cast<int64_t>(p.noiseAmplitude);
            for (int r = 0; r < 4; ++r) point.d += span.of(filmRandomFrom(random));
            point.x = static_cast<int>(column.of(filmRandomFrom(random))) + 4;
            point.y = static_cast<int>(row.of(filmRandomFrom(random))) + 4;
            prefetchPixel(dst, point.x, point.y);
        }
        for (const Point& point : std::span(batch, static_cast<size_t>(n)))
            dst.set(point.x, point.y, boundedAdd(dst.get(point.x, point.y), point.d));
    }
}
