// The old-film run procedure with the costliest record it can be given: every count far beyond the
// dialog's limits (as a damaged project may hold them), every effect on, every chance certain. The
// renderer bounds the counts to the dialog's limits, so a frame costs what the dialog's worst costs;
// measured beside the frame copy of the same program (BM_FrameCopy), at the same sizes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <limits>

#include "bench/bench_frame.h"
#include "oldfilm/film_random.h"
#include "oldfilm/renderer.h"
#include "oldfilm/settings.h"

namespace {

OldFilmSettings worstRecord() {
    constexpr int32_t kHuge = std::numeric_limits<int32_t>::max();
    OldFilmSettings s{};
    s.shiverOn = s.lampOn = s.noisePointsOn = s.spotsOn = 1;
    s.tintRed = s.tintGreen = s.tintBlue = 255.0f;
    s.noisePointCount = std::numeric_limits<float>::infinity();
    s.lineCount = s.spotCount = s.lineFrames = s.lineChance = s.spotChance = kHuge;
    s.noiseAmplitude = s.spotClarity = s.lineClearness = s.trackCount = s.trackClarity = kHuge;
    s.grainLevel = 2;
    return s;
}

void BM_OldFilmWorstRecord(benchmark::State& state) {
    BenchFrame f(int(state.range(0)), int(state.range(1)), 8);
    OldFilmSettings settings = worstRecord();
    OldFilmState film;
    filmRandomState() = 1;
    for (auto _ : state) {
        renderOldFilm(film, f.src.data(), f.pitch(), f.dst.data(), f.pitch(), f.width, f.height, settings);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * f.bytes());
}

}  // namespace

BENCHMARK(BM_OldFilmWorstRecord)
    ->ArgNames({"w", "h"})
    ->Args({720, 576})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
