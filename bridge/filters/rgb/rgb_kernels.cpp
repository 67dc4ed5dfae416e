// The red/green/blue filter's pixel loop: the row kernel of the chosen instruction set, then the rest
// of each row one pixel at a time.
#include "bridge/filters/rgb/rgb_kernels.h"

#include <cstring>

#include "bridge/filters/rgb/rgb_filter.h"

namespace {

using RowKernel = int (*)(const uint8_t*, uint8_t*, int, const RgbGains&);

inline uint32_t scaled(uint32_t channel, uint16_t whole, uint16_t fraction) {
    const uint32_t v = channel * whole + ((channel * fraction) >> 16);
    return v > 255 ? 255 : v;
}

}  // namespace

// With factor = 100 k + r (r < 100), c * factor / 100 = k c + c r / 100, and for every c up to 255
// (c * ceil(r * 65536 / 100)) >> 16 is exactly the truncated c r / 100 (the rounding up adds less than
// 255 / 65536, while c r / 100 lies at least 0.01 below the next whole number).
RgbGains rgbGainsOf(int32_t red, int32_t green, int32_t blue) {
    RgbGains g{};
    const int32_t changes[3] = {blue, green, red};
    for (int c = 0; c < 3; ++c) {
        const uint32_t factor = uint32_t(clampRgbChange(changes[c]) + 100);  // 0..300
        const uint32_t r = factor % 100;
        g.whole[c] = uint16_t(factor / 100);
        g.fraction[c] = uint16_t((r * 65536 + 99) / 100);
    }
    return g;
}

void rgbAdjustRows(const uint8_t* src, ptrdiff_t srcPitch, uint8_t* dst, ptrdiff_t dstPitch, int width, int height,
                   const RgbGains& g, InstructionSet kernels) {
    const RowKernel kernel = kernelFor<RowKernel>(kernels, rgbAdjustRowSse2, FX_AVX2_KERNEL(rgbAdjustRowAvx2));
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = src + y * srcPitch;
        uint8_t* d = dst + y * dstPitch;
        for (int x = kernel(s, d, width, g); x < width; ++x) {
            uint32_t p;
            std::memcpy(&p, s + 4 * x, 4);
            p = (p & 0xFF000000u) | scaled((p >> 16) & 0xFF, g.whole[2], g.fraction[2]) << 16 |
                scaled((p >> 8) & 0xFF, g.whole[1], g.fraction[1]) << 8 | scaled(p & 0xFF, g.whole[0], g.fraction[0]);
            std::memcpy(d + 4 * x, &p, 4);
        }
    }
}
