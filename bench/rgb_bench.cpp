// The bridge's red/green/blue filter kernel at 720 x 576 and 1920 x 1080, beside a plain copy of the
// same frame measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bridge/internal_filter.h"

namespace {

struct Frame {
    int width, height;
    std::vector<uint32_t> src, dst;
    Frame(int w, int h) : width(w), height(h), src(size_t(w) * h), dst(size_t(w) * h) {
        uint32_t v = 12345;
        for (uint32_t& p : src) p = (v = v * 1664525u + 1013904223u);  // a busy picture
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

void BM_RgbAdjust(benchmark::State& state) {
    Frame f(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        rgbAdjustPixels(reinterpret_cast<const uint8_t*>(f.src.data()), f.pitch(),
                        reinterpret_cast<uint8_t*>(f.dst.data()), f.pitch(), f.width, f.height, 20, 5, -40);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.src.size() * 4));
}

}  // namespace

BENCHMARK(BM_FrameCopy)->Args({720, 576})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RgbAdjust)->Args({720, 576})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
