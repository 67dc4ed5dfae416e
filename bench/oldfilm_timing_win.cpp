// Timing of the old-film run procedure in the Windows build ("Real old cinema"), on one thread and
// on two (the rows shared out between them), beside a plain copy of the same frame measured in the
// same run. Each frame is timed alone, the copy right after it; one line per size and thread count
// gives the medians, and the ratio of the fastest frames (on a busy machine, those least shared with
// other programs), and the instruction set of the kernels that ran:
//   oldfilm_timing [frames]
//   720x576 threads 1: copy 0.412 ms, run 3.301 ms, ratio 8.01, fastest ratio 6.20, kernels avx2
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/instruction_set.h"
#include "oldfilm/band_thread.h"
#include "oldfilm/film_random.h"
#include "oldfilm/renderer.h"
#include "oldfilm/settings.h"

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

template <typename Body>
double msOf(Body body) {
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const int sizes[2][2] = {{720, 576}, {1920, 1080}};
    ThreadBandWorker worker;
    for (const auto& size : sizes) {
        const int w = size[0], h = size[1];
        std::vector<uint32_t> src(size_t(w) * h), dst(size_t(w) * h), copy(size_t(w) * h);
        uint32_t v = 12345;
        for (uint32_t& p : src) p = (v = v * 1664525u + 1013904223u) >> 8;
        for (int threads = 1; threads <= 2; ++threads) {
            OldFilmSettings settings{};
            applyFirstConfigurationDefaults(settings);
            applyPreset(settings, 1);
            OldFilmState film;
            filmRandomState() = 1;
            BandWorker* second = threads > 1 ? &worker : nullptr;
            std::vector<double> runMs, copyMs;
            for (int f = 0; f <= frames; ++f) {  // frame 0 warms up
                const double run =
                    msOf([&] { renderOldFilm(film, src.data(), 4 * w, dst.data(), 4 * w, w, h, settings, second); });
                const double copied = msOf([&] { std::memcpy(copy.data(), src.data(), src.size() * 4); });
                if (f == 0) continue;
                runMs.push_back(run);
                copyMs.push_back(copied);
            }
            const double run = median(runMs), copied = median(copyMs);
            const double fastest =
                *std::min_element(runMs.begin(), runMs.end()) / *std::min_element(copyMs.begin(), copyMs.end());
            std::printf("%dx%d threads %d: copy %.3f ms, run %.3f ms, ratio %.2f, fastest ratio %.2f, kernels %s\n", w,
                        h, threads, copied, run, run / copied, fastest, instructionSetName(kernelInstructionSet()));
            std::fflush(stdout);
        }
    }
    return 0;
}
