// The bridge's write-back at 1920 x 1080 beside a plain frame copy of the same size.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bridge/effects_transfer.h"

namespace {

// Rows have no padding: 1920 × 4 = 7680 bytes, and 7680 × 1080 = 8,294,400 bytes per frame.
constexpr int32_t kWidth = 1920, kHeight = 1080, kPitch = kWidth * 4;

struct Frames {
    std::vector<uint8_t> src = std::vector<uint8_t>(size_t(kPitch) * kHeight, 0x80);
    std::vector<uint8_t> dst = std::vector<uint8_t>(size_t(kPitch) * kHeight, 0x20);
};

void BM_FrameCopy(benchmark::State& state) {
    Frames f;
    for (auto _ : state) {
        std::memcpy(f.dst.data(), f.src.data(), f.src.size());
        // The compiler must treat memory as written here, so the timed copy cannot be dropped.
        benchmark::ClobberMemory();
    }
    // All three benchmarks count one source frame per iteration, so their byte rates compare
    // directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.src.size()));
}

void BM_CarrySourceAlpha(benchmark::State& state) {
    Frames f;
    for (auto _ : state) {
        carrySourceAlpha(f.src.data(), kPitch, f.dst.data(), kPitch, kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.src.size()));
}

void BM_FlipWithSourceAlpha(benchmark::State& state) {
    Frames f;
    for (auto _ : state) {
        flipWithSourceAlpha(f.src.data(), kPitch, f.dst.data(), kPitch, kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.src.size()));
}

}  // namespace

// All three are reported in milliseconds.
BENCHMARK(BM_FrameCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CarrySourceAlpha)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlipWithSourceAlpha)->Unit(benchmark::kMillisecond);
