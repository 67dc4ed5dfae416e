// The old film's main pass: one pass over every row of the source into the destination (luma, lamp
// fall-off, grain, tint, shivering, and the source's alpha). It gives bit for bit the picture of the
// plain per-pixel loop (the tests keep one and compare the two); for speed the work is arranged
// differently:
//  - the tint depends only on the luma and the grain only on the draw, so each output pixel is one
//    entry of a per-frame table indexed by grain and luma;
//  - the lamp's column and row quotients are computed once per column and once per row, and per row
//    the run of pixels inside the ellipse is found once and left alone;
//  - the rows' first pixels, eight at a time, go through the kernel of the instruction set chosen for
//    the process (main_pass_kernels.h); the rest of a row, one pixel at a time, through the loop here;
//  - with a worker, the rows are shared out in runs of rows between the calling thread and the
//    worker; each run's draws start from the generator jumped ahead to its first row, so the picture
//    and the draws are those of one pass, whoever renders which run.
// Every destination pixel takes the alpha of the source pixel at its place, the row that shivering
// leaves uncovered too (its colour is left as it is), so that a host need not carry the alpha over.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>

#include "oldfilm/film_random.h"
#include "oldfilm/main_pass_kernels.h"
#include "oldfilm/passes.h"
#include "vdfilter/alpha_rows.h"

namespace {

constexpr int kRowsPerRun = 8;  // rows handed out at a time when two threads share the pass
uint32_t alphaOf(const uint8_t* pixel) {
    uint32_t v;
    std::memcpy(&v, pixel, 4);
    return v & 0xFF000000u;
}

// What every run of rows of a frame shares: read only while the runs are rendered.
struct MainPassFrame {
    FilmImage src, dst;
    int shift = 0;  // destination row = source row + shift
    bool lamp = false;
    const double* lampColumns = nullptr;  // the lamp's column terms
    double squareH = 0;                   // (H/2)^2
    int halfW = 0, halfH = 0;
    MainPassTables tables{};             // what the kernel and the loop take each pixel from
    MainPassRowKernel kernel = nullptr;  // the rows' first pixels, eight at a time
};

// The lamp on one row: where e = (row term + column term, rounded to single precision) is at least 1,
// the luma becomes luma / e in single precision, truncated. Along a row e falls and rises again (both
// terms are squares of a distance from the centre, and rounding keeps their order), so the pixels
// with e < 1 form one run [insideFrom, insideTo) around the centre column. The run's ends are found
// by bisection, or, given the run of a neighbouring row, by walking from its ends: from one row to the
// next they move by a few columns, except near the top and the bottom, where they move by as many
// columns in all as the ellipse is wide.
struct LampRow {
    const double* columnTerms = nullptr;
    double rowTerm = 0;
    int insideFrom = 0, insideTo = 0;

    LampRow() = default;  // no lamp
    LampRow(const MainPassFrame& f, int y, const LampRow* neighbour) : columnTerms(f.lampColumns) {
        const int w = f.src.width, h = f.src.height;
        const int64_t dy = static_cast<int64_t>(h - y) - f.halfH;
        rowTerm = static_cast<double>(dy * dy) / f.squareH;
        const int centre = w - f.halfW;  // the column where the column term is 0
        if (!inside(centre)) {
            insideFrom = insideTo = w;  // the whole row is outside
            return;
        }
        if (neighbour != nullptr && neighbour->insideFrom < neighbour->insideTo) {
            insideFrom = walkToFirstInside(std::min(neighbour->insideFrom, centre));
            insideTo = walkToLastInside(std::max(neighbour->insideTo - 1, centre), w) + 1;
            return;
        }
        int lo = 0, hi = centre;  // the first inside column lies in [lo, hi]
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (inside(mid)) hi = mid;
            else lo = mid + 1;
        }
        insideFrom = lo;
        lo = centre;
        hi = w - 1;  // the last inside column lies in [lo, hi]
        while (lo < hi) {
            const int mid = hi - (hi - lo) / 2;
            if (inside(mid)) lo = mid;
            else hi = mid - 1;
        }
        insideTo = lo + 1;
    }
    // The first inside column, from a column at or left of the centre (which is inside).
    int walkToFirstInside(int x) const {
        if (inside(x)) {
            while (x > 0 && inside(x - 1)) --x;
        } else {
            while (!inside(x)) ++x;
        }
        return x;
    }
    // The last inside column, from a column at or right of the centre (which is inside).
    int walkToLastInside(int x, int width) const {
        if (inside(x)) {
            while (x + 1 < width && inside(x + 1)) ++x;
        } else {
            while (!inside(x)) --x;
        }
        return x;
    }
    float e(int x) const { return static_cast<float>(rowTerm + columnTerms[x]); }
    bool inside(int x) const { return !(e(x) >= 1.0f); }
    int dim(int x, int luma) const {
        const float ex = e(x);
        return ex >= 1.0f ? static_cast<int>(static_cast<float>(luma) / ex) : luma;
    }
};

// One source row into one destination row; `random` is the generator state before the row's first
// draw. `scratch` is a row of 16-bit values.
// `lamp` is the row's lamp (no lamp when the frame has none).
void renderRow(const MainPassFrame& f, int y, const LampRow& lamp, uint32_t random, uint16_t* scratch) {
    const int w = f.src.width;
    MainPassRow row{f.src.row(y), f.src.row(y + f.shift), f.dst.row(y + f.shift), w, random, lamp.columnTerms,
                    lamp.rowTerm, lamp.insideFrom,        lamp.insideTo};
    int x = f.kernel(row, f.tables, scratch);
    if (x == w) return;
    // The rest of the row one pixel at a time, from the state after x draws.
    uint32_t s = filmRandomJump(static_cast<uint64_t>(x)).apply(random);
    for (; x < w; ++x) {
        uint32_t pixel;
        std::memcpy(&pixel, row.in + 4 * x, 4);
        int luma = mainPassLuma(pixel);
        if (f.lamp) luma = lamp.dim(x, luma);
        const uint32_t grain = (static_cast<uint32_t>(filmRandomFrom(s)) & f.tables.grainMask) << 8;
        const uint32_t out = f.tables.pixelOf[grain | static_cast<uint32_t>(luma)] | alphaOf(row.alphaIn + 4 * x);
        std::memcpy(row.out + 4 * x, &out, 4);
    }
}

// Rows [first, end) of the pass; `random` is the generator state before the first of them.
// `scratch` is a row of 16-bit values.
void renderRows(const MainPassFrame& f, int first, int end, uint32_t random, uint16_t* scratch) {
    const int w = f.src.width, h = f.src.height;
    const FilmRandomJump rowOfDraws = filmRandomJump(static_cast<uint64_t>(w));
    LampRow lamp;
    for (int y = first; y < end; ++y, random = rowOfDraws.apply(random)) {
        const int target = y + f.shift;
        if (target < 0 || target >= h) continue;  // the row is dropped
        if (f.lamp) lamp = LampRow(f, y, y > first ? &lamp : nullptr);
        renderRow(f, y, lamp, random, scratch);
    }
}

// The destination row that no source row lands on (shivering): its colour stays, its alpha becomes
// the source's.
void carryAlphaOfUncoveredRow(const MainPassFrame& f) {
    if (f.shift == 0) return;
    const int y = f.shift > 0 ? 0 : f.src.height - 1;
    mergeAlphaRow(f.dst.row(y), f.dst.row(y), f.src.row(y), f.src.width);
}

// The pass as runs of rows that the calling thread and the worker take in turn until none is left.
// Nothing here allocates or throws: the worker's part runs on its own thread.
struct SharedPass {
    const MainPassFrame* frame;
    uint32_t start;  // the generator state before row 0
    int runs;
    uint16_t* workerScratch;
    std::atomic<int> next{0};

    void renderRuns(uint16_t* scratch) {
        const int w = frame->src.width, h = frame->src.height;
        for (int run; (run = next.fetch_add(1)) < runs;) {
            const int first = run * kRowsPerRun;
            const int end = first + kRowsPerRun < h ? first + kRowsPerRun : h;
            renderRows(*frame, first, end,
                       filmRandomJump(static_cast<uint64_t>(first) * static_cast<uint64_t>(w)).apply(start), scratch);
        }
    }
    static void onWorker(void* pass) {
        SharedPass& p = *static_cast<SharedPass*>(pass);
        p.renderRuns(p.workerScratch);
    }
};

}  // namespace

// floor((L + offset) * factor / 65536) = v(L) for every L where v(L) * 65536 <= (L + offset) * factor <
// (v(L) + 1) * 65536: each luma bounds the factor from both sides, and the smallest factor within all
// the bounds is taken.
bool findTintProduct(const uint8_t (&values)[256], TintProduct& product) {
    for (uint32_t offset = 0; offset <= 1; ++offset) {
        uint32_t lowest = 0, highest = 0xFFFF;
        for (uint32_t luma = 0; luma < 256; ++luma) {
            const uint32_t n = luma + offset, v = values[luma];
            if (n == 0) {
                if (v != 0) highest = 0, lowest = 1;  // 0 times any factor is 0
                continue;
            }
            lowest = std::max(lowest, (v * 65536 + n - 1) / n);
            highest = std::min(highest, ((v + 1) * 65536 + n - 1) / n - 1);
        }
        if (lowest <= highest) {
            product = {static_cast<uint16_t>(lowest), static_cast<uint16_t>(offset)};
            return true;
        }
    }
    return false;
}

namespace {

// The output pixel of every grain value and luma: the tint of the luma, masked, with the grain in
// each channel; and where each channel's tint is a product in whole numbers, the products, with which
// the kernels compute the same pixels.
MainPassTables tintTables(TintTables& made, const FilmParams& p) {
    const bool same = made.made && made.grainLevel == p.grainLevel && made.tint[0] == p.tint[0] &&
                      made.tint[1] == p.tint[1] && made.tint[2] == p.tint[2];
    if (!same) {
        const GrainLevel grain = kGrainLevels[p.grainLevel];
        uint8_t tinted[3][256];  // red, green, blue
        for (int y = 0; y < 256; ++y) {
            const double luma = static_cast<double>(static_cast<float>(y));
            for (int k = 0; k < 3; ++k)
                tinted[k][y] =
                    static_cast<uint8_t>(static_cast<uint32_t>(static_cast<double>(p.tint[k]) / 255.0 * luma));
            const uint32_t r = tinted[0][y] & grain.mask, g = tinted[1][y] & grain.mask, b = tinted[2][y] & grain.mask;
            for (uint32_t n = 0; n < grain.modulus; ++n) made.pixelOf[n * 256 + y] = packRgb(r | n, g | n, b | n);
        }
        MainPassTables& t = made.tables;
        t.grainMask = grain.modulus - 1;
        t.channelMask = packRgb(grain.mask, grain.mask, grain.mask);
        t.byProduct = findTintProduct(tinted[2], t.tint[0]) && findTintProduct(tinted[1], t.tint[1]) &&
                      findTintProduct(tinted[0], t.tint[2]);
        std::copy(std::begin(p.tint), std::end(p.tint), made.tint);
        made.grainLevel = p.grainLevel;
        made.made = true;
    }
    MainPassTables t = made.tables;
    t.pixelOf = made.pixelOf;
    return t;
}

}  // namespace

int mainPassLuma(uint32_t pixel) {
    const double r = static_cast<double>(static_cast<int32_t>((pixel >> 16) & 0xFF));
    const double g = static_cast<double>(static_cast<int32_t>((pixel >> 8) & 0xFF));
    const double b = static_cast<double>(static_cast<int32_t>(pixel & 0xFF));
    return static_cast<int>(0.3 * r + 0.59 * g + 0.11 * b);
}

void renderMainPass(OldFilmState& state, const FilmImage& src, const FilmImage& dst, const FilmParams& p,
                    int shiftChoice, BandWorker* worker, InstructionSet kernels) {
    const int w = src.width, h = src.height;
    MainPassFrame f;
    f.src = src;
    f.dst = dst;
    f.halfW = w / 2;
    f.halfH = h / 2;
    f.kernel = kernelFor<MainPassRowKernel>(kernels, mainPassRowSse2, FX_AVX2_KERNEL(mainPassRowAvx2));
    // A frame of one row or column has no ellipse to fall off from.
    f.lamp = p.lamp && f.halfW > 0 && f.halfH > 0;
    f.squareH = static_cast<double>(static_cast<int64_t>(f.halfH) * f.halfH);
    if (p.shiver && shiftChoice == 1) f.shift = 1;
    if (p.shiver && shiftChoice == 2) f.shift = -1;

    f.tables = tintTables(state.tint, p);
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
    carryAlphaOfUncoveredRow(f);
    random = filmRandomJump(static_cast<uint64_t>(w) * static_cast<uint64_t>(h)).apply(start);
}
