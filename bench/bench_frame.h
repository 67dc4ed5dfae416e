#pragma once
// The frame the native benchmarks work on, and the plain copy of it that each effect's figures are
// measured beside in the same run.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

struct BenchFrame {
    int width, height;
    std::vector<uint32_t> src, dst;
    // A busy picture; `shift` moves the pseudo-random words down (8: alpha 0 throughout).
    BenchFrame(int w, int h, int shift = 0) : width(w), height(h), src(size_t(w) * h), dst(size_t(w) * h) {
        uint32_t v = 12345;
        for (uint32_t& p : src) p = (v = v * 1664525u + 1013904223u) >> shift;
    }
    ptrdiff_t pitch() const { return 4 * ptrdiff_t(width); }
    int64_t bytes() const { return int64_t(src.size() * 4); }
};

// Arguments: width, height.
inline void BM_FrameCopy(benchmark::State& state) {
    BenchFrame f(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        std::memcpy(f.dst.data(), f.src.data(), f.src.size() * 4);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * f.bytes());
}
