// The overlay's drawing with any parameter values, times, clock and buffer geometry: nothing may be
// written outside the buffer (the buffer is exactly as large as its lines need).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <vector>

#include "overlay/draw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    OverlayParamValues values{};
    for (double& v : values) {
        double d;
        uint64_t bits = in.ConsumeIntegral<uint64_t>();
        std::memcpy(&d, &bits, sizeof d);
        // Each value is either an arbitrary bit pattern, so NaN, infinities and denormals reach
        // the drawing, or a whole number from -2000 to 4000.
        v = in.ConsumeBool() ? d : double(in.ConsumeIntegralInRange<int32_t>(-2000, 4000));
    }
    const int32_t width = in.ConsumeIntegralInRange<int32_t>(1, 96);
    const int32_t height = in.ConsumeIntegralInRange<int32_t>(1, 96);
    // The pitch ranges from 8 bytes short of a packed line to 16 past it, so lines may overlap or
    // leave gaps; for widths 1 and 2 it can be zero or negative.
    const int32_t pitch = width * 4 + in.ConsumeIntegralInRange<int32_t>(-8, 16);
    // 32 is listed twice, so it is picked twice as often as each other depth.
    const int32_t bits = in.PickValueInArray({32, 32, 24, 16, 8});
    const bool bottomUp = in.ConsumeBool();
    const int32_t outputWidth = in.ConsumeIntegralInRange<int32_t>(0, 2000);
    const int32_t sourceWidth = in.ConsumeIntegral<int32_t>();
    const int32_t sourceHeight = in.ConsumeIntegral<int32_t>();
    const HostTime now(in.ConsumeIntegral<int64_t>(), in.ConsumeIntegral<int64_t>(), in.ConsumeIntegral<int64_t>());
    const int32_t frame = in.ConsumeIntegral<int32_t>();
    LocalDateTime clock{in.ConsumeIntegral<int32_t>(), in.ConsumeIntegral<int32_t>(), in.ConsumeIntegral<int32_t>(),
                        in.ConsumeIntegral<int32_t>(), in.ConsumeIntegral<int32_t>(), in.ConsumeIntegral<int32_t>()};

    // Only the last line's packed bytes follow the final pitch step: width 10, height 3, pitch 44
    // gives 44*2+40 = 128 bytes; a pitch of zero or below gets a fixed 16 bytes.
    std::vector<uint8_t> memory(pitch > 0 ? size_t(pitch) * size_t(height - 1) + size_t(width) * 4 : 16);
    PixelBuffer buffer{memory.data(), width, height, pitch, bits, bottomUp};
    OverlaySettings s = makeOverlaySettings(values, outputWidth, sourceWidth, sourceHeight, now.frameRate());
    // The time offset is the same fuzzed parameter value that already went into the settings.
    drawOverlay(buffer, s, makeFrameTiming(frame, now, values[kParamTimeOffset]), clock);
    return 0;
}
