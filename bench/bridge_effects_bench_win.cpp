// Times the bridge's own per-frame cost: a filter that does nothing, run through an effect at
// 1920 x 1080 (bitmaps, timing, policies and the write-back with its alpha pass), beside a plain
// frame copy measured in the same run.
//   bridge_effects_bench [frames]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridge/effects.h"
#include "bridge/effects_transfer.h"
#include "host/test_host.h"

namespace {

// The run procedure returns 0 at once, so the Process timing below measures the bridge's own work
// around the filter.
int VDCALL doNothing(const FilterActivation*, const FilterFunctions*) { return 0; }

// Milliseconds on the performance counter: 30,000,000 ticks at 10,000,000 ticks per second give
// 3000 ms.
double now() {
    LARGE_INTEGER t, f;
    QueryPerformanceCounter(&t);
    QueryPerformanceFrequency(&f);
    return double(t.QuadPart) * 1000.0 / double(f.QuadPart);
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 60;
    constexpr int32_t kWidth = 1920, kHeight = 1080;

    VDubModuleInstance module;
    module.definition.def.runProc = doNothing;
    // The module is built by hand, with only a run procedure, an instance data size and a path
    // set.
    module.definition.def.inst_data_size = 16;
    module.descriptorPath = L"do-nothing";

    TestHost host;
    HostImage* source = host.makeImage(ImageSpec{.width = kWidth, .height = kHeight});
    HostImage* destination = host.makeImage(ImageSpec{.width = kWidth, .height = kHeight});
    source->fill(0x80406080u);
    HostImageRef* in = host.scope().make<HostImageRef>(source);
    HostImageRef* out = host.scope().make<HostImageRef>(destination);
    in->hostAddRef();
    out->hostAddRef();
    IFxImageRef* refs[1] = {in};
    // One input, the source, given as the list's three pointers over the one-element array.
    const FxInputList list{refs, refs + 1, refs + 1};

    double bridgeMs = 0, copyMs = 0, hostCopyMs = 0, alphaMs = 0;
    {
        // The effect lives only inside this block, so it is destroyed before the reference report
        // is read.
        HostedEffect effect(host, createEffectFor(&module), FxGuid{});
        effect.initialize();
        effect.allocateParameterSet();
        IFxEffect* fx = effect.effect();
        // Each round overwrites all four averages, so only the second round's figures are printed.
        for (int round = 0; round < 2; ++round) {  // the first round warms up
            double t0 = now();
            for (int i = 0; i < frames; ++i) {
                // Each call sees a new frame number, counted from 1.
                effect.renderSettings().state.currentFrame = i + 1;
                fx->Process(out, &list, &effect.paramSet(), &effect.renderSettings(), nullptr);
            }
            double t1 = now();
            for (int i = 0; i < frames; ++i)
                std::memcpy(destination->buffer(), source->buffer(), size_t(source->memorySize()));
            double t2 = now();
            for (int i = 0; i < frames; ++i) source->CopyTo(destination, kFxCopyPixels);
            double t3 = now();
            for (int i = 0; i < frames; ++i)
                carrySourceAlpha(source->buffer(), source->pitch(), destination->buffer(), destination->pitch(), kWidth,
                                 kHeight);
            double t4 = now();
            // Averages per frame: 60 frames in 300 ms give 5 ms.
            alphaMs = (t4 - t3) / frames;
            bridgeMs = (t1 - t0) / frames;
            copyMs = (t2 - t1) / frames;
            hostCopyMs = (t3 - t2) / frames;
        }
    }
    std::printf("frames %d at %dx%d\n", frames, kWidth, kHeight);
    std::printf("do-nothing filter through the bridge: %.3f ms per frame\n", bridgeMs);
    std::printf("plain frame copy (memcpy):            %.3f ms per frame\n", copyMs);
    std::printf("host CopyTo:                          %.3f ms per frame\n", hostCopyMs);
    std::printf("alpha pass alone:                     %.3f ms per frame\n", alphaMs);
    // A bridge at 6 ms against a copy at 2 ms prints 3.00.
    std::printf("ratio bridge / plain copy: %.2f\n", bridgeMs / copyMs);
    const std::string report = host.referenceReport();
    // The reference report is printed only when the host has something to say.
    if (!report.empty()) std::printf("references: %s\n", report.c_str());
    return 0;
}
