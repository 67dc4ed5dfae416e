#include "oldfilm/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <new>

#include "oldfilm/film_random.h"
#include "oldfilm/passes.h"
#include "vdfilter/alpha_rows.h"

namespace {

float tintValue(float t) {
    if (!(t >= 0.0f)) return 0.0f;  // negative or not a number
    return t > 255.0f ? 255.0f : t;
}

// The frame-rate reduction: whether this call brings a new frame (false: the last new frame is to be
// repeated); advances the position in the frame-rate mode's cycle.
bool isNewFrame(OldFilmSettings& settings, int fpsMode) {
    if (fpsMode == 0) return true;
    const FpsCycle& cycle = kFpsCycles[fpsMode];
    int c = settings.frameCounter;
    if (c < 0 || c >= cycle.length) c = 0;  // a position outside the cycle restarts it
    settings.frameCounter = (c + 1) % cycle.length;
    return cycle.newAt[c] != 0;
}

// The held picture's colour, with the alpha of this frame's source.
void copyRows(const FilmImage& to, const uint32_t* from, const FilmImage& alphaFrom) {
    for (int y = 0; y < to.height; ++y) {
        mergeAlphaRow(to.row(y), reinterpret_cast<const uint8_t*>(from), alphaFrom.row(y), to.width);
        from += to.width;
    }
}

// Whether the hold has a picture of exactly this shape to repeat.
bool holds(const OldFilmState& state, int width, int height) {
    return state.heldWidth == width && state.heldHeight == height;
}

void holdFrame(OldFilmState& state, const FilmImage& dst) {
    const size_t pixels = static_cast<size_t>(dst.width) * static_cast<size_t>(dst.height);
    state.heldWidth = state.heldHeight = 0;
    try {
        if (state.holdBuffer.size() < pixels) {
            state.holdBuffer.clear();
            state.holdBuffer.shrink_to_fit();
            state.holdBuffer.resize(pixels);
        }
    } catch (const std::bad_alloc&) {
        state.holdBuffer.clear();  // nothing held: the next held frame is rendered as a new one
        return;
    }
    uint32_t* to = state.holdBuffer.data();
    for (int y = 0; y < dst.height; ++y) {
        std::memcpy(to, dst.row(y), 4 * static_cast<size_t>(dst.width));
        to += dst.width;
    }
    state.heldWidth = dst.width;
    state.heldHeight = dst.height;
}

}  // namespace

FilmParams readFilmParams(const OldFilmSettings& s) {
    FilmParams p{};
    p.shiver = s.shiverOn != 0;
    p.lamp = s.lampOn != 0;
    p.noisePoints = s.noisePointsOn != 0;
    p.spots = s.spotsOn != 0;
    p.tint[0] = tintValue(s.tintRed);
    p.tint[1] = tintValue(s.tintGreen);
    p.tint[2] = tintValue(s.tintBlue);
    p.noisePointCount = std::isnan(s.noisePointCount) ? 0.0f : std::min(s.noisePointCount, kMaxNoisePoints);
    p.lineCount = std::clamp(s.lineCount, 0, kLineSlots);
    p.spotCount = std::clamp(s.spotCount, 0, kMaxSpotCount);
    p.lineFrames = std::clamp(s.lineFrames, 0, kMaxLineFrames);
    p.lineChance = s.lineChance;
    p.spotChance = s.spotChance;
    p.noiseAmplitude = std::clamp(s.noiseAmplitude, 0, kMaxNoiseAmplitude);
    p.spotClarity = std::clamp(s.spotClarity, 0, kMaxSpotClarity);
    p.lineClearness = std::clamp(s.lineClearness, 0, 240);  // the darkness stays within 8 bits
    p.trackCount = std::clamp(s.trackCount, 0, kMaxTrackCount);
    p.trackClarity = std::clamp(s.trackClarity, 0, kMaxTrackClarity);
    p.fpsMode = std::min<int>(s.fpsMode, kFpsModeCount - 1);
    p.grainLevel = std::min<int>(s.grainLevel, kGrainLevelCount - 1);
    return p;
}

void renderOldFilm(OldFilmState& state, const void* srcData, ptrdiff_t srcPitch, void* dstData, ptrdiff_t dstPitch,
                   int width, int height, OldFilmSettings& settings, BandWorker* worker) {
    if (srcData == nullptr || dstData == nullptr || width <= 0 || height <= 0) return;
    const FilmImage src{static_cast<uint8_t*>(const_cast<void*>(srcData)), srcPitch, width, height};
    const FilmImage dst{static_cast<uint8_t*>(dstData), dstPitch, width, height};
    const FilmParams p = readFilmParams(settings);

    // Frame set-up: the shift choice is drawn on every call, held frames included. The passes draw from
    // the calling thread's generator state too, each finding it once.
    uint32_t& random = filmRandomState();
    const int shiftChoice = filmRandomFrom(random) % 3;

    // Frame-rate decision; a held frame repeats the last new one and does nothing else.
    const bool isNew = isNewFrame(settings, p.fpsMode);
    if (!isNew && holds(state, width, height)) {
        copyRows(dst, state.holdBuffer.data(), src);
        return;
    }
    // A held frame with no picture of its width and height held (a run that starts within the
    // cycle, a frame after a change of size, an instance of another size beside this one) shows the
    // picture a new frame would, with a new frame's draws, and holds it; but the film goes on as
    // after any held frame: the generator and the scratch lines are put back to where the shift
    // draw left them.
    const uint32_t randomAfterShift = random;
    LineSlot linesAfterShift[kLineSlots];
    std::copy(std::begin(state.lines), std::end(state.lines), linesAfterShift);

    // The main pass over every pixel.
    renderMainPass(state, src, dst, p, shiftChoice, worker);

    // The sparse passes (scratch lines, roller tracks, spots, noise), on frames large enough for
    // their random positions.
    if (width >= kMinArtefactSize && height >= kMinArtefactSize) {
        filmRandomFrom(random);  // two idle draws
        filmRandomFrom(random);
        updateLines(state, width, p);
        drawLines(state, dst, p);
        drawTracks(dst, p);
        if (p.spots) drawSpots(state, dst, p);
        if (p.noisePoints && p.noisePointCount > 0.0f) drawNoisePoints(dst, p);
    }

    // Hold the new frame for the frames that repeat it.
    if (p.fpsMode != 0) holdFrame(state, dst);

    if (!isNew) {
        random = randomAfterShift;
        std::copy(std::begin(linesAfterShift), std::end(linesAfterShift), state.lines);
    }
}
