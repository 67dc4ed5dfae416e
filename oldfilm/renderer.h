#pragma once
// The old-film run procedure as a plain function over buffers: one full pass over the source (grey or
// tinted picture, lamp fall-off, grain, shivering), then sparse passes over the destination (scratch
// lines, roller tracks, spots, noise points), with a frame-rate reduction that repeats the last new
// frame. Randomness comes from the calling thread's film random generator, in a fixed order.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "oldfilm/artefacts.h"
#include "oldfilm/film_image.h"
#include "oldfilm/main_pass_kernels.h"
#include "oldfilm/settings.h"

struct LineSlot {
    int32_t life = 0;      // processed frames still to draw
    int32_t velocity = 0;  // columns per processed frame, -2..2
    int32_t column = 0;
    uint8_t darkness[5] = {};  // at row 0, the three quarter marks and the last row
};

inline constexpr int kLineSlots = kMaxLineCount;

// The main pass's pixels for one tint and grain level: made for the first frame and again when either
// changes (the tables do not depend on anything else).
struct TintTables {
    bool made = false;
    float tint[3] = {};  // red, green, blue, as bounded for the renderer
    int grainLevel = 0;
    static constexpr int kMaxGrain = 16;     // grain values 0..15
    uint32_t pixelOf[kMaxGrain * 256] = {};  // [grain * 256 + luma]: the tinted, masked pixel with its grain
    MainPassTables tables{};                 // for the kernels; its pixelOf is set where it is used
};

// The renderer's memory. The module keeps one for the whole process (shared by all instances);
// tests and benchmarks make their own. Only the hold and the line slots carry anything from one frame
// to the next; the tint tables are kept while the tint and the grain level stay; the rest is scratch,
// written before it is read in every frame and kept only so that its memory is reused. (The frame
// counter of the frame-rate reduction is in the settings record, the random generator's state is
// the calling thread's.)
struct OldFilmState {
    // Kept from frame to frame.
    std::vector<uint32_t> holdBuffer;   // the last new frame, row after row without gaps
    int heldWidth = 0, heldHeight = 0;  // the size of the picture it holds; 0 before any
    LineSlot lines[kLineSlots];         // scratch lines, each drawn over several frames
    TintTables tint;                    // the main pass's pixels for the last tint and grain level

    // Scratch of one frame.
    SpotShapes shapes;                   // a spot's mask and weights, set anew before each spot
    std::vector<double> lampColumns;     // the lamp's column terms, computed for each frame's width
    std::vector<uint16_t> grainRows[2];  // a row of 16-bit values for the row kernels: the caller's, the worker's
};

// A second thread for the main pass. The renderer hands it work that shares the frame's rows out in
// runs between the two threads; each run starts from the generator state that a single pass would
// have reached at its first row, so the picture and the draws are those of one pass, whoever renders
// which run. The work touches only its own rows of the destination and its own scratch, never the
// helper thread's own generator.
class BandWorker {
public:
    // Starts work(context) on the other thread; false when there is none now (the caller then does
    // the whole pass itself).
    virtual bool begin(void (*work)(void*), void* context) = 0;
    // Returns once the work begun has finished, or at once when the other thread has not taken it up
    // yet: it is then withdrawn (the caller has done all the rows itself by then).
    virtual void finish() = 0;

protected:
    ~BandWorker() = default;
};

// The settings as the renderer takes them. Every count that sets the work of a frame is bounded to
// what the dialog can set (a record from a damaged project renders like the nearest one the dialog
// could make), values it cannot take safely are clamped, every other value is used as given. The
// record itself is not changed.
struct FilmParams {
    bool shiver, lamp, noisePoints, spots;
    float tint[3];          // red, green, blue: 0..255
    float noisePointCount;  // at most 10000; not a number gives 0
    int lineCount;          // 0..10
    int spotCount;          // 0..30
    int lineFrames;         // 0..20
    int lineChance, spotChance;
    int noiseAmplitude;  // 0..15
    int spotClarity;     // 0..16
    int lineClearness;   // 0..240
    int trackCount;      // 0..300
    int trackClarity;    // 0..40
    int fpsMode;         // 0..3
    int grainLevel;      // 0..2
};
FilmParams readFilmParams(const OldFilmSettings& settings);

// Renders one frame. The picture is width x height pixels; each row starts at its buffer plus
// row * pitch bytes (pitches may differ and may be negative). Source and destination must not overlap.
// Only `frameCounter` of the settings is written. Every destination pixel gets the alpha of the source
// pixel at its place (bits 24-31); the row that shivering leaves uncovered keeps its colour.
// With a worker, the main pass runs on two threads; the picture is the same.
void renderOldFilm(OldFilmState& state, const void* src, ptrdiff_t srcPitch, void* dst, ptrdiff_t dstPitch, int width,
                   int height, OldFilmSettings& settings, BandWorker* worker = nullptr);

// The two channel operations of the sparse passes (bits 24-31 of the result are 0), inline: the
// passes use them on thousands of pixels a frame.
// softSubtract: v = c - d in single precision; a channel keeps c when v leaves 0..255, else trunc(v).
inline uint32_t softSubtract(uint32_t pixel, float d) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t c = channelOf(pixel, shift);
        const float v = static_cast<float>(c) - d;
        const uint32_t result = (v >= 0.0f && v <= 255.0f) ? static_cast<uint32_t>(v) : c;
        out |= result << shift;
    }
    return out;
}

// boundedAdd: s = c + d; a channel becomes s when 1 <= s <= 255, else keeps c.
inline uint32_t boundedAdd(uint32_t pixel, int64_t d) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t c = channelOf(pixel, shift);
        const int64_t s = static_cast<int64_t>(c) + d;
        out |= ((s >= 1 && s <= 255) ? static_cast<uint32_t>(s) : c) << shift;
    }
    return out;
}

// Frames smaller than this in either direction get the main pass only.
inline constexpr int kMinArtefactSize = 15;
