// The old-film run procedure ("Real old cinema") at 720 x 576 and 1920 x 1080, on one thread and on
// two (the main pass in two bands), beside a plain copy of the same frame measured in the same run.
// Goal: the run within 5 times the copy at 1920 x 1080.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "oldfilm/band_thread.h"
#include "oldfilm/film_random.h"
#include "oldfilm/renderer.h"
#include "oldfilm/settings.h"

namespace {

struct Frame {
    int width, height;
    std::vector<uint32_t> src, dst;
    Frame(int w, int h) : width(w), height(h), src(size_t(w) * h), dst(size_t(w) * h) {
        uint32_t v = 12345;
        for (uint32_t& p : src) p = (v = v * 1664525u + 1013904223u) >> 8;  // a busy picture
    }
    ptrdiff_t pitch() const { return 4 * ptrdiff_t(width); }
};

void BM_FrameCopy(benchmark::State& state) {
    Frame f(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        std::memcpy(f.dst.data(), f.src.data(), f.src.size() * 4);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.src.size() * 4));
}

void BM_OldFilmRun(benchmark::State& state) {
    Frame f(int(state.range(0)), int(state.range(1)));
    OldFilmSettings settings{};
    applyFirstConfigurationDefaults(settings);
    applyPreset(settings, 1);
    OldFilmState film;
    ThreadBandWorker worker;
    BandWorker* second = state.range(2) > 1 ? &worker : nullptr;
    filmRandomState() = 1;
    for (auto _ : state) {
        renderOldFilm(film, f.src.data(), f.pitch(), f.dst.data(), f.pitch(), f.width, f.height, settings, second);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.src.size() * 4));
}

}  // namespace

BENCHMARK(BM_FrameCopy)->Args({720, 576})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OldFilmRun)
    ->ArgNames({"w", "h", "threads"})
    ->Args({720, 576, 1})
    ->Args({720, 576, 2})
    ->Args({1920, 1080, 1})
    ->Args({1920, 1080, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
