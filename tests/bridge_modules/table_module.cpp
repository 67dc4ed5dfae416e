// A filter module that darkens the edges of the picture through a module-wide table of gains per
// column and per row, as filters of this kind do to save work per frame. Built twice:
//   resized (default)   builds its table anew whenever a frame of another size arrives
//   careless            (TABLE_CARELESS) builds it for the first frame and keeps it, whatever size
//                       comes later: the fault that fxhost validate's session check reports.
// The careless one reads its table only within the table's own size (a column or row past it takes
// the last one), so the fault shows as a wrong picture, never as a read outside the table.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bridge/vdub_filter_interface.h"
#include "tests/bridge_modules/one_filter_entry.h"

namespace {

std::vector<uint32_t> g_columnGain, g_rowGain;  // 0..256 per column and per row

// Full gain in the middle, half at the edges.
std::vector<uint32_t> gains(int32_t n) {
    std::vector<uint32_t> g(size_t(std::max(n, 1)));
    for (int32_t i = 0; i < n; ++i) {
        const int32_t fromMiddle = std::abs(2 * i - (n - 1));  // 0 .. n-1
        g[size_t(i)] = uint32_t(256 - 128 * fromMiddle / std::max(n, 1));
    }
    return g;
}

int VDCALL runProc(const FilterActivation* fa, const FilterFunctions*) {
    const VFBitmap& src = *fa->src;
    const VFBitmap& dst = *fa->dst;
    const int32_t w = std::min(src.w, dst.w), h = std::min(src.h, dst.h);
    if (w <= 0 || h <= 0 || src.depth != 32 || dst.depth != 32) return 0;
#ifdef TABLE_CARELESS
    const bool build = g_columnGain.empty();
#else
    const bool build = g_columnGain.size() != size_t(w) || g_rowGain.size() != size_t(h);
#endif
    if (build) {
        g_columnGain = gains(w);
        g_rowGain = gains(h);
    }
    for (int32_t y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const uint8_t*>(static_cast<const uint8_t*>(src.data) + y * src.pitch);
        auto* out = reinterpret_cast<uint8_t*>(static_cast<uint8_t*>(dst.data) + y * dst.pitch);
        const uint32_t rowGain = g_rowGain[std::min(size_t(y), g_rowGain.size() - 1)];
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t gain = g_columnGain[std::min(size_t(x), g_columnGain.size() - 1)] * rowGain;  // 0..65536
            for (int c = 0; c < 3; ++c) out[x * 4 + c] = uint8_t(in[x * 4 + c] * gain >> 16);
            out[x * 4 + 3] = in[x * 4 + 3];
        }
    }
    return 0;
}

FilterDefinition g_definition = {
    nullptr,
    nullptr,
    nullptr,
#ifdef TABLE_CARELESS
    "Careless table",
    "Edges darkened through a table kept from the first frame.",
#else
    "Resized table",
    "Edges darkened through a table made for each frame size.",
#endif
    "Tests",
    nullptr,
    4,
    nullptr,
    nullptr,
    runProc,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

}  // namespace

extern "C" __declspec(dllexport) int VDCALL
    VirtualdubFilterModuleInit2(FilterModule* fm, const FilterFunctions* ff, int& version, int& compatible) {
    return registerOneFilter(fm, ff, g_definition, version, compatible);
}

extern "C" __declspec(dllexport) void VDCALL VirtualdubFilterModuleDeinit(FilterModule*, const FilterFunctions*) {}
