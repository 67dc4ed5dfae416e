#pragma once
// Pictures, clips and draw counting shared by the old-film tests.
#include <cstdint>
#include <vector>

#include "oldfilm/film_image.h"
#include "oldfilm/film_random.h"
#include "oldfilm/settings.h"

// A picture with its own memory, optionally with padding after each row.
struct Picture {
    int width = 0, height = 0;
    int pitchPixels = 0;
    std::vector<uint32_t> pixels;

    Picture(int w, int h, int padPixels = 0, uint32_t fill = 0)
        : width(w), height(h), pitchPixels(w + padPixels), pixels(static_cast<size_t>(h) * (w + padPixels), fill) {}
    FilmImage image() {
        return {reinterpret_cast<uint8_t*>(pixels.data()), 4 * static_cast<ptrdiff_t>(pitchPixels), width, height};
    }
    uint32_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * pitchPixels + x]; }
    ptrdiff_t pitchBytes() const { return 4 * static_cast<ptrdiff_t>(pitchPixels); }
    void* data() { return pixels.data(); }
};

// A deterministic, busy test picture; `frame` moves its content.
inline Picture makeClipFrame(int w, int h, int frame) {
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t ux = static_cast<uint32_t>(x), uy = static_cast<uint32_t>(y),
                           uf = static_cast<uint32_t>(frame);
            uint32_t v = ux * 73856093u ^ uy * 19349663u ^ uf * 83492791u;
            v ^= v >> 13;
            v *= 0x5bd1e995u;
            const uint32_t r = (ux * 4 + uf * 8 + (v & 31)) & 0xFF;
            const uint32_t g = (uy * 5 + ux + ((v >> 8) & 15)) & 0xFF;
            const uint32_t b = (v >> 16) & 0xFF;
            p.at(x, y) = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    return p;
}

inline uint32_t solid(uint32_t r, uint32_t g, uint32_t b) { return (r << 16) | (g << 8) | b; }

// The number of generator steps from `before` to `after` (up to `limit`; -1 when not reached).
inline long drawsBetween(uint32_t before, uint32_t after, long limit = 10000000) {
    uint32_t s = before;
    for (long n = 0; n <= limit; ++n) {
        if (s == after) return n;
        s = s * kFilmRandomMultiplier + kFilmRandomIncrement;
    }
    return -1;
}

// A generator state whose next draw gives `choice` as the frame's shift choice (draw mod 3).
inline uint32_t stateForShiftChoice(int choice) {
    for (uint32_t s = 1;; ++s) {
        uint32_t t = s;
        if (filmRandomFrom(t) % 3 == choice) return s;
    }
}

// Settings as the first dialog leaves them, with preset `preset` applied.
inline OldFilmSettings presetSettings(int preset) {
    OldFilmSettings s{};
    applyFirstConfigurationDefaults(s);
    s.noisePointCount = 1000.0f;  // the dialog's box starts with "1000"
    applyPreset(s, preset);
    return s;
}
