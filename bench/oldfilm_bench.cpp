// The old-film run procedure ("Real old cinema") at 720 x 576 and 1920 x 1080, on one thread and on
// two (the main pass in two bands), beside a plain copy of the same frame measured in the same run.
// The goals are judged through the editor's call (fxhost bench in ./dev bench): 4 times the copy at
// 720 x 576 and 2.5 at 1920 x 1080. On one thread, the counter cpu_x_copy is the run's processor time
// over that of a copy made right after each frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <vector>

#include "bench/bench_frame.h"
#include "oldfilm/band_thread.h"
#include "oldfilm/film_random.h"
#include "oldfilm/renderer.h"
#include "oldfilm/settings.h"

namespace {

double threadCpuMs() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void BM_OldFilmRun(benchmark::State& state) {
    BenchFrame f(int(state.range(0)), int(state.range(1)), 8);
    OldFilmSettings settings{};
    applyFirstConfigurationDefaults(settings);
    applyPreset(settings, 1);
    OldFilmState film;
    ThreadBandWorker worker;
    BandWorker* second = state.range(2) > 1 ? &worker : nullptr;
    filmRandomState() = 1;
    // On one thread also the processor time of the run over that of a copy of the frame made right
    // after it: unlike elapsed time, it does not grow with what else the machine runs.
    std::vector<uint32_t> copy(f.src.size());
    double runCpu = 0, copyCpu = 0;
    for (auto _ : state) {
        const double t0 = threadCpuMs();
        renderOldFilm(film, f.src.data(), f.pitch(), f.dst.data(), f.pitch(), f.width, f.height, settings, second);
        benchmark::ClobberMemory();
        if (second != nullptr) continue;
        const double t1 = threadCpuMs();
        state.PauseTiming();
        std::memcpy(copy.data(), f.src.data(), f.src.size() * 4);
        benchmark::ClobberMemory();
        const double t2 = threadCpuMs();
        state.ResumeTiming();
        runCpu += t1 - t0;
        copyCpu += t2 - t1;
    }
    if (second == nullptr && copyCpu > 0) state.counters["cpu_x_copy"] = runCpu / copyCpu;
    state.SetBytesProcessed(int64_t(state.iterations()) * f.bytes());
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
