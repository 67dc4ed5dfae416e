// Filter modules with the habits that modules users bring show, one habit per build (HABIT_KIND).
// None of them checks what a careful filter would; each trusts its host as filters do:
//   unstarted     "Habit buffered": startProc allocates a buffer for the frame's size and keeps it in
//                 the instance data; runProc copies the source through it (inverted), so it faults
//                 when it runs without a start. endProc frees the buffer.
//   three         three filters with instance data of 4, 12 and 40 bytes and one runProc, which tells
//                 them apart by the handle addFilter returned: "Habit invert" (inverted colour),
//                 "Habit swap" (red and blue exchanged) and "Habit grey" (the grey of the colour).
//   refuse_start  "Habit refuses": built for a newer interface (it asks for version 12), it refuses
//                 this host through Except in startProc; were the call to return, it would go on with
//                 nothing set up and write a black picture.
//   refuse_run    "Habit refuses frames": runProc refuses every frame through Except, with the frame's
//                 number and size in the message; were the call to return, the picture would be black.
//   position      "Habit shift": moves the picture one line up (bottom line first, as the filter
//                 reads it) and draws a red line at the bottom: its result depends on where a line is.
//   newer         "Habit newer": built for a newer interface (version 14, asks for 12), works here:
//                 inverted colour.
//   future        "Habit future": built for an interface newer than the host's (version 20, asks
//                 for 15): refused when the module is loaded, never offered.
// Every filter writes alpha 0; the bridge carries the source's alpha over.
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "bridge/vdub_filter_interface.h"

#define HABIT_unstarted 1
#define HABIT_three 2
#define HABIT_refuse_start 3
#define HABIT_refuse_run 4
#define HABIT_position 5
#define HABIT_newer 6
#define HABIT_future 7
#define HABIT_PASTE(k) HABIT_##k
#define HABIT_OF(k) HABIT_PASTE(k)
#define HABIT_IS(k) (HABIT_OF(HABIT_KIND) == HABIT_##k)

namespace {

uint32_t* row(const VBitmap& b, int y) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(b.data) + y * b.pitch);
}

[[maybe_unused]] uint32_t inverted(uint32_t p) { return ~p & 0x00FFFFFFu; }

// Each pixel of the source through `f` into the destination, row by row by pitch.
template <class F>
void eachPixel(const FilterActivation* fa, F f) {
    const VBitmap& src = *fa->src;
    const VBitmap& dst = *fa->dst;
    for (int y = 0; y < src.h; ++y) {
        const uint32_t* in = row(src, y);
        uint32_t* out = row(dst, y);
        for (int x = 0; x < src.w; ++x) out[x] = f(in[x]);
    }
}

[[maybe_unused]] int VDCALL paintBlack(const FilterActivation* fa, const FilterFunctions*) {
    eachPixel(fa, [](uint32_t) { return 0u; });
    return 0;
}

[[maybe_unused]] FilterDefinition definition(const char* name, const char* desc, int32_t dataSize, FilterRunProc run,
                                             FilterStartProc start = nullptr, FilterEndProc end = nullptr) {
    FilterDefinition d{};
    d.name = name;
    d.desc = desc;
    d.maker = "Tests";
    d.inst_data_size = dataSize;
    d.runProc = run;
    d.startProc = start;
    d.endProc = end;
    return d;
}

#if HABIT_IS(unstarted)
struct Buffered {
    uint32_t* pixels;  // sized by startProc for the frame it is given
    int32_t w, h;
};

int VDCALL startProc(FilterActivation* fa, const FilterFunctions*) {
    auto* d = static_cast<Buffered*>(fa->filter_data);
    d->w = fa->src->w;
    d->h = fa->src->h;
    d->pixels = static_cast<uint32_t*>(HeapAlloc(GetProcessHeap(), 0, size_t(d->w) * size_t(d->h) * 4));
    return 0;
}

int VDCALL endProc(FilterActivation* fa, const FilterFunctions*) {
    auto* d = static_cast<Buffered*>(fa->filter_data);
    if (d->pixels) HeapFree(GetProcessHeap(), 0, d->pixels);
    d->pixels = nullptr;
    return 0;
}

int VDCALL runProc(const FilterActivation* fa, const FilterFunctions*) {
    const auto* d = static_cast<const Buffered*>(fa->filter_data);
    const VBitmap& src = *fa->src;
    for (int y = 0; y < src.h; ++y) std::memcpy(d->pixels + size_t(y) * size_t(d->w), row(src, y), size_t(src.w) * 4);
    for (int y = 0; y < src.h; ++y) {
        uint32_t* out = row(*fa->dst, y);
        for (int x = 0; x < src.w; ++x) out[x] = inverted(d->pixels[size_t(y) * size_t(d->w) + size_t(x)]);
    }
    return 0;
}

FilterDefinition gDefinitions[] = {
    definition("Habit buffered", "Sizes a buffer when it starts.", sizeof(Buffered), runProc, startProc, endProc)};
#endif

#if HABIT_IS(three)
FilterDefinition* gHandles[3] = {};

int VDCALL runProc(const FilterActivation* fa, const FilterFunctions*) {
    if (fa->filter == gHandles[0]) eachPixel(fa, inverted);
    else if (fa->filter == gHandles[1])
        eachPixel(fa, [](uint32_t p) { return (p & 0x00FF00u) | (p >> 16 & 0xFFu) | (p & 0xFFu) << 16; });
    else
        eachPixel(fa, [](uint32_t p) {
            const uint32_t grey = ((p >> 16 & 0xFFu) + (p >> 8 & 0xFFu) + (p & 0xFFu)) / 3;
            return grey * 0x010101u;
        });
    return 0;
}

constexpr const char* kThreeText = "One of three filters of one module.";
FilterDefinition gDefinitions[] = {definition("Habit invert", kThreeText, 4, runProc),
                                   definition("Habit swap", kThreeText, 12, runProc),
                                   definition("Habit grey", kThreeText, 40, runProc)};
#endif

#if HABIT_IS(refuse_start)
int VDCALL startProc(FilterActivation*, const FilterFunctions* ff) {
    ff->Except("This host doesn't support this filter! It needs version %d of the filter interface.", 12);
    return 0;  // nothing set up
}
FilterDefinition gDefinitions[] = {
    definition("Habit refuses", "Refuses hosts older than it.", 4, paintBlack, startProc)};
#endif

#if HABIT_IS(refuse_run)
int VDCALL runProc(const FilterActivation* fa, const FilterFunctions* ff) {
    ff->Except("cannot filter frame %d: %dx%d is not a size it takes", int(fa->pfsi->lCurrentSourceFrame),
               int(fa->src->w), int(fa->src->h));
    return paintBlack(fa, ff);
}
FilterDefinition gDefinitions[] = {definition("Habit refuses frames", "Refuses every frame.", 4, runProc)};
#endif

#if HABIT_IS(position)
// Line y of the result (counted from the bottom, as the filter reads the bitmap) is line y - 1 of
// the source; line 0 is red.
int VDCALL runProc(const FilterActivation* fa, const FilterFunctions*) {
    const VBitmap& src = *fa->src;
    for (int y = 0; y < src.h; ++y) {
        uint32_t* out = row(*fa->dst, y);
        const uint32_t* below = y > 0 ? row(src, y - 1) : nullptr;
        for (int x = 0; x < src.w; ++x) out[x] = below ? below[x] & 0x00FFFFFFu : 0x00FF0000u;
    }
    return 0;
}
FilterDefinition gDefinitions[] = {definition("Habit shift", "Moves the picture one line up.", 4, runProc)};
#endif

#if HABIT_IS(newer) || HABIT_IS(future)
int VDCALL runProc(const FilterActivation* fa, const FilterFunctions*) {
    eachPixel(fa, inverted);
    return 0;
}
FilterDefinition gDefinitions[] = {
    definition(HABIT_IS(newer) ? "Habit newer" : "Habit future", "Built for a newer interface.", 4, runProc)};
#endif

}  // namespace

extern "C" __declspec(dllexport) int VDCALL
    VirtualdubFilterModuleInit2(FilterModule* fm, const FilterFunctions* ff, int& version, int& compatible) {
    [[maybe_unused]] int i = 0;
    for (FilterDefinition& d : gDefinitions) {
        FilterDefinition* handle = ff->addFilter(fm, &d, sizeof d);
        if (handle == nullptr) return 1;
#if HABIT_IS(three)
        gHandles[i] = handle;
#endif
        ++i;
    }
    version = HABIT_IS(refuse_start) || HABIT_IS(newer) ? 14 : kVDFilterVersion;
    compatible = HABIT_IS(refuse_start) || HABIT_IS(newer) ? 12 : kVDFilterCompatibleVersion;
#if HABIT_IS(future)
    version = 20;
    compatible = 15;
#endif
    return 0;
}

extern "C" __declspec(dllexport) void VDCALL VirtualdubFilterModuleDeinit(FilterModule*, const FilterFunctions*) {}
