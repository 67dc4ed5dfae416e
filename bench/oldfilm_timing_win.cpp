// Timing of the old-film run procedure in the Windows build ("Real old cinema"), beside a plain copy
// of the same frame measured in the same run. Prints the fastest frame of each, in ms.
//   oldfilm_timing [frames]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "oldfilm/film_random.h"
#include "oldfilm/renderer.h"
#include "oldfilm/settings.h"

namespace {

// The fastest single frame: on a shared machine the other frames include time given to others.
template <typename Body>
double bestMsPerFrame(int frames, Body body) {
    double best = 1e30;
    for (int f = 0; f < frames; ++f) {
        const auto start = std::chrono::steady_clock::now();
        body();
        const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
        best = std::min(best, spent.count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const int sizes[2][2] = {{720, 576}, {1920, 1080}};
    for (const auto& size : sizes) {
        const int w = size[0], h = size[1];
        std::vector<uint32_t> src(size_t(w) * h), dst(size_t(w) * h);
        uint32_t v = 12345;
        for (uint32_t& p : src) p = (v = v * 1664525u + 1013904223u) >> 8;
        OldFilmSettings settings{};
        applyFirstConfigurationDefaults(settings);
        applyPreset(settings, 1);
        OldFilmState film;
        filmRandomState() = 1;
        const double copy = bestMsPerFrame(frames, [&] {
            std::memcpy(dst.data(), src.data(), src.size() * 4);
        });
        const double run = bestMsPerFrame(frames, [&] {
            renderOldFilm(film, src.data(), 4 * w, dst.data(), 4 * w, w, h, settings);
        });
        std::printf("%dx%d: frame copy %.3f ms, old-film run %.3f ms, ratio %.1f\n", w, h, copy, run, run / copy);
    }
    return 0;
}
