// The overlay's Process beside a plain frame copy, both through the test host's images, at standard
// definition and full HD. The drawing is sparse, so Process should cost little more than the copy.
#include <benchmark/benchmark.h>

#include <memory>

#include "foundation/diagnostic_log.h"
#include "host/test_host.h"
#include "overlay/overlay_effect.h"

namespace {

// One size of test frame: a host, a source and an output image, references to both, one input
// list, a parameter set and render settings, all made through the host's scope.
struct Frame {
    TestHost host;
    HostImage* source;
    HostImage* output;
    HostImageRef* in;
    HostImageRef* out;
    HostParamSet* set;
    HostRenderSettings* settings;
    IFxImageRef* list[1];
    FxInputList inputs;

    Frame(int32_t w, int32_t h) {
        ImageSpec spec;
        spec.width = w;
        spec.height = h;
        source = host.makeImage(spec);
        output = host.makeImage(spec);
        source->fill(0xFF336699u);
        in = host.scope().make<HostImageRef>(source);
        out = host.scope().make<HostImageRef>(output);
        list[0] = in;
        // One input, the source, given as the list's three pointers over the one-element array.
        inputs = FxInputList{list, list + 1, list + 1};
        set = host.scope().make<HostParamSet>();
        settings = host.scope().make<HostRenderSettings>();
        // The parameter set's time and the render settings' frame both start from frame 93149.
        set->currentTime = {93149LL * 1000, 25000, 1000};
        settings->state.currentFrame = 93149;
    }
    // The parameter set's values are released when the frame goes.
    ~Frame() { set->releaseAll(); }
};

void BM_PlainCopy(benchmark::State& state) {
    Frame f(int32_t(state.range(0)), int32_t(state.range(1)));
    for (auto _ : state) {
        f.source->CopyTo(f.output, kFxCopyPixels);
        // Marks the output buffer as used, so the copy in the loop is not optimised away.
        benchmark::DoNotOptimize(f.output->buffer());
    }
}

void BM_OverlayProcess(benchmark::State& state) {
    Frame f(int32_t(state.range(0)), int32_t(state.range(1)));
    DiagnosticLog log(L"/dev/null", true, 0x1000);  // stays off
    auto* effect = new OverlayEffect(log);
    // The reference taken here is dropped by the Release after the loop.
    effect->AddRef();
    // The parameter set must be allocated into the frame's set before the first Process.
    effect->AllocateParameterSet(f.set, f.host.scope().make<HostParamFactory>());
    for (auto _ : state) {
        effect->Process(f.out, &f.inputs, f.set, f.settings, nullptr);
        benchmark::DoNotOptimize(f.output->buffer());
    }
    effect->Release();
}

}  // namespace

BENCHMARK(BM_PlainCopy)->Args({720, 576})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OverlayProcess)->Args({720, 576})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);
