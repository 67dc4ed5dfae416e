// A filter module that keeps one working buffer for the whole module, as many filters users bring do:
// startProc (re)allocates it for the frame it is started with, endProc frees it, and runProc trusts
// that it fits the bitmaps it is handed. "Module buffer" copies the source into the buffer and writes
// the inverted colour from there, keeping the alpha.
//
// Two instances of the filter share the buffer: when an editor starts one at full size and one for
// its previews at a smaller size, the buffer is sized for the instance started last, and the other
// would write its frame past the buffer's end. Where a careless filter would do that, this one
// refuses the frame through the host's Except, naming both sizes, so that the fault shows in the
// host's log and as a frame left unfiltered; it never writes outside the buffer.
//
// Built a second time with MODULE_ONE_SIZE ("One size"): a module that serves one frame size at a
// time, whichever of its instances runs: its startProc refuses (through Except) a size other than
// that of the instances started and not ended. An editor's render and preview instances of other
// sizes run side by side, so such a module cannot serve them both; one instance alone it serves
// whatever the sizes. fxhost validate says so.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "bridge/vdub_filter_interface.h"
#include "tests/bridge_modules/one_filter_entry.h"

namespace {

Pixel32* g_buffer = nullptr;  // g_bufferW x g_bufferH pixels, rows packed
int32_t g_bufferW = 0, g_bufferH = 0;

Pixel32* row(const VBitmap& b, int32_t y) {
    return reinterpret_cast<Pixel32*>(static_cast<uint8_t*>(b.data) + PixOffset(y) * b.pitch);
}

void freeBuffer() {
    std::free(g_buffer);
    g_buffer = nullptr;
    g_bufferW = g_bufferH = 0;
}

#ifdef MODULE_ONE_SIZE
int g_started = 0;  // instances started and not ended
#endif

int VDCALL startProc(FilterActivation* fa, const FilterFunctions* ff) {
#ifdef MODULE_ONE_SIZE
    if (g_started > 0 && (fa->src->w != g_bufferW || fa->src->h != g_bufferH))
        ff->Except("started for %dx%d while another instance runs at %dx%d", int(fa->src->w), int(fa->src->h),
                   int(g_bufferW), int(g_bufferH));
    ++g_started;
    if (g_started > 1) return 0;
#endif
    freeBuffer();
    const int32_t w = std::max(fa->src->w, 0), h = std::max(fa->src->h, 0);
    g_buffer = static_cast<Pixel32*>(std::malloc(std::max(size_t(w) * size_t(h), size_t(1)) * sizeof(Pixel32)));
    if (!g_buffer) ff->ExceptOutOfMemory();
    g_bufferW = w;
    g_bufferH = h;
    return 0;
}

int VDCALL endProc(FilterActivation*, const FilterFunctions*) {
#ifdef MODULE_ONE_SIZE
    if (--g_started > 0) return 0;
#endif
    freeBuffer();
    return 0;
}

int VDCALL runProc(const FilterActivation* fa, const FilterFunctions* ff) {
    const VFBitmap& src = *fa->src;
    const VFBitmap& dst = *fa->dst;
    const int32_t w = std::min(src.w, dst.w), h = std::min(src.h, dst.h);
    if (!g_buffer || g_bufferW != src.w || g_bufferH != src.h) {
        ff->Except("buffer sized for %dx%d, frame is %dx%d", int(g_bufferW), int(g_bufferH), int(src.w), int(src.h));
        for (int32_t y = 0; y < h; ++y) std::memset(row(dst, y), 0, size_t(std::max(w, 0)) * sizeof(Pixel32));
        return 0;
    }
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(g_buffer + size_t(y) * size_t(g_bufferW), row(src, y), size_t(std::max(w, 0)) * sizeof(Pixel32));
    for (int32_t y = 0; y < h; ++y) {
        const Pixel32* in = g_buffer + size_t(y) * size_t(g_bufferW);
        Pixel32* out = row(dst, y);
        for (int32_t x = 0; x < w; ++x) out[x] = in[x] ^ 0x00FFFFFFu;
    }
    return 0;
}

FilterDefinition g_definition = [] {
    FilterDefinition d{};
#ifdef MODULE_ONE_SIZE
    d.name = "One size";
    d.desc = "Inverts through one buffer for all its instances, of one size at a time.";
#else
    d.name = "Module buffer";
    d.desc = "Inverts through one buffer that the whole module shares.";
#endif
    d.maker = "Tests";
    d.inst_data_size = 4;
    d.runProc = runProc;
    d.startProc = startProc;
    d.endProc = endProc;
    return d;
}();

}  // namespace

extern "C" __declspec(dllexport) int VDCALL
    VirtualdubFilterModuleInit2(FilterModule* fm, const FilterFunctions* ff, int& version, int& compatible) {
    return registerOneFilter(fm, ff, g_definition, version, compatible);
}

extern "C" __declspec(dllexport) void VDCALL VirtualdubFilterModuleDeinit(FilterModule*, const FilterFunctions*) {
    freeBuffer();
}
