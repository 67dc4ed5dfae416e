// The bridge's red/green/blue filter kernel at 720 x 576 and 1920 x 1080, beside a plain copy of the
// same frame measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/bench_frame.h"
#include "bridge/filters/rgb/rgb_filter.h"

namespace {

void BM_RgbAdjust(benchmark::State& state) {
    BenchFrame f(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        rgbAdjustPixels(reinterpret_cast<const uint8_t*>(f.src.data()), f.pitch(),
                        reinterpret_cast<uint8_t*>(f.dst.data()), f.pitch(), f.width, f.height, 20, 5, -40);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * f.bytes());
}

}  // namespace

BENCHMARK(BM_FrameCopy)->Args({720, 576})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RgbAdjust)->Args({720, 576})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
