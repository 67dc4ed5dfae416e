// The probe filter module: records every call into its procedures in a journal the tests read,
// and behaves as its private data says (raise or fault in a chosen procedure, leave the
// floating-point state changed, size a buffer in startProc, accept or cancel its dialog, paramProc
// flags). Its run procedure inverts the colour of every pixel and writes alpha 0, so a test sees
// both what the filter wrote and what the bridge carried over. Built several times: the full probe;
// with PROBE_BARE a filter that declares only initProc, deinitProc and runProc; with
// PROBE_BEHAVIOUR=bits a probe that always behaves so, whatever its data says, and whose paramProc
// always asks for a separate output (for fxhost validate, which writes the data as it likes).
#include <windows.h>

#include <cstring>

#include "bridge/vdub_filter_interface.h"
#include "tests/bridge_effects/probe_journal.h"
#include "tests/bridge_modules/one_filter_entry.h"
#include "tests/bridge_modules/foreign_throw.h"

namespace {

ProbeJournal g_journal;

ProbeData& dataOf(const FilterActivation* fa) { return *static_cast<ProbeData*>(fa->filter_data); }

uint32_t behaviourOf(const FilterActivation* fa) {
#ifdef PROBE_BEHAVIOUR
    (void)fa;
    return PROBE_BEHAVIOUR;
#else
    return dataOf(fa).behaviour;
#endif
}

// Raises as the behaviour says when `where` is among the procedures it names. A refusal that
// returns (as the host's callbacks did once) lets the procedure go on.
void raiseIn(const FilterActivation* fa, const FilterFunctions* ff, uint32_t where) {
    const uint32_t b = behaviourOf(fa);
    const uint32_t named = b & kProbeInAny;
    if (named ? !(named & where) : where != kProbeInRun) return;
    if (where == kProbeInRun && (b & kProbeFrameZeroOnly) && fa->pfsi->lCurrentSourceFrame != 0) return;
    if (b & kProbeExcept) ff->Except("probe refuses frame %d", fa->pfsi ? int(fa->pfsi->lCurrentSourceFrame) : -1);
    if (b & kProbeExceptMemory) ff->ExceptOutOfMemory();
    if (b & kProbeThrowText) raiseForeignThrow("probe says no", ForeignThrowType::CharPointer);
    if (b & kProbeThrowInt) raiseForeignThrow(nullptr, ForeignThrowType::Int);
    if (b & kProbeFault) {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    }
}

// What a filter built by another compiler may leave behind when it returns.
void leaveFloatingPointState(uint32_t b) {
    if (b & kProbeLeaveX87Precision) {
        const uint16_t control = kProbeX87Control;
        __asm__ volatile("fldcw %0" : : "m"(control));
    }
    if (b & kProbeLeaveMxcsr) {
        const uint32_t mxcsr = kProbeMxcsr;
        __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
    }
    if (b & kProbeLeaveMmx) __asm__ volatile("pxor %%mm0, %%mm0" : : : "mm0");
}

// kProbeSized: the buffer each instance (by its activation record) sized in startProc, and for what.
struct SizedBuffer {
    const FilterActivation* fa;
    int32_t srcW, srcH, srcDepth, dstW, dstH, dstDepth;
    PixOffset srcPitch, dstPitch;
    uint32_t* pixels;
};
SizedBuffer g_sized[64];

SizedBuffer* sizedBufferOf(const FilterActivation* fa, bool make) {
    for (SizedBuffer& b : g_sized)
        if (b.fa == fa) return &b;
    if (!make) return nullptr;
    for (SizedBuffer& b : g_sized)
        if (b.fa == nullptr) {
            b.fa = fa;
            return &b;
        }
    return nullptr;
}

[[maybe_unused]] void startSized(const FilterActivation* fa) {
    SizedBuffer* b = sizedBufferOf(fa, true);
    if (!b) return;
    if (b->pixels) HeapFree(GetProcessHeap(), 0, b->pixels);
    *b = SizedBuffer{fa,         fa->src->w,     fa->src->h,     fa->src->depth, fa->dst->w,
                     fa->dst->h, fa->dst->depth, fa->src->pitch, fa->dst->pitch, nullptr};
    b->pixels = static_cast<uint32_t*>(HeapAlloc(GetProcessHeap(), 0, size_t(b->srcW) * size_t(b->srcH) * 4 + 4));
}

[[maybe_unused]] void endSized(const FilterActivation* fa) {
    if (SizedBuffer* b = sizedBufferOf(fa, false)) {
        if (b->pixels) HeapFree(GetProcessHeap(), 0, b->pixels);
        *b = SizedBuffer{};
    }
}

// True when the frame's bitmaps are those the buffer was sized for. A filter that trusts its start
// copies each row into the buffer; here a frame that does not fit is reported instead.
bool fitsSized(const FilterActivation* fa) {
    const SizedBuffer* b = sizedBufferOf(fa, false);
    if (!b || !b->pixels) return true;  // not started: nothing sized yet
    const VFBitmap& s = *fa->src;
    const VFBitmap& d = *fa->dst;
    if (s.w != b->srcW || s.h != b->srcH || s.depth != b->srcDepth || s.pitch != b->srcPitch || d.w != b->dstW ||
        d.h != b->dstH || d.depth != b->dstDepth || d.pitch != b->dstPitch)
        return false;
    for (int y = 0; y < s.h; ++y)
        std::memcpy(b->pixels + size_t(y) * size_t(s.w), static_cast<const uint8_t*>(s.data) + y * s.pitch,
                    size_t(s.w) * 4);
    return true;
}

ProbeCall& record(const char* proc, const FilterActivation* fa) {
    static ProbeCall overflow;
    if (g_journal.count >= kProbeJournalCapacity) {
        ++g_journal.dropped;
        return overflow;
    }
    ProbeCall& c = g_journal.calls[g_journal.count++];
    std::memset(&c, 0, sizeof c);
    std::strncpy(c.proc, proc, sizeof c.proc - 1);
    c.filterData = fa->filter_data;
    if (fa->filter_data) std::memcpy(c.data, fa->filter_data, kProbeDataSize);
    if (fa->pfsi) {
        c.frame = fa->pfsi->lCurrentSourceFrame;
        c.frameMS = fa->pfsi->lSourceFrameMS;
        c.micros = fa->pfsi->lMicrosecsPerFrame;
    }
    if (fa->src) {
        c.srcW = fa->src->w;
        c.srcH = fa->src->h;
        c.srcPitch = fa->src->pitch;
        c.srcModulo = fa->src->modulo;
        c.srcSize = fa->src->size;
        c.srcData = fa->src->data;
        if (fa->src->data && fa->src->depth == 32 && fa->src->w > 0 && fa->src->h > 0)
            std::memcpy(&c.srcFirstPixel, fa->src->data, 4);
    }
    if (fa->dst) {
        c.dstW = fa->dst->w;
        c.dstH = fa->dst->h;
        c.dstPitch = fa->dst->pitch;
        c.dstModulo = fa->dst->modulo;
        c.dstData = fa->dst->data;
    }
    c.x2 = fa->x2;
    c.y2 = fa->y2;
    c.preview = fa->ifp;
    return c;
}

int VDCALL initProc(FilterActivation* fa, const FilterFunctions* ff) {
    record("init", fa);
    raiseIn(fa, ff, kProbeInInit);
    return 0;
}
void VDCALL deinitProc(FilterActivation* fa, const FilterFunctions* ff) {
    record("deinit", fa);
    raiseIn(fa, ff, kProbeInDeinit);
}

int VDCALL runProc(const FilterActivation* fa, const FilterFunctions* ff) {
    record("run", fa);
    raiseIn(fa, ff, kProbeInRun);
    const uint32_t b = behaviourOf(fa);
    if ((b & kProbeSized) && !fitsSized(fa)) {
        record("misfit", fa);
        raiseForeignThrow("the frame differs from the format the filter was started with",
                          ForeignThrowType::CharPointer);
    }
    // Inverted colour, alpha 0, row by row through each bitmap's own pitch.
    const VFBitmap& src = *fa->src;
    const VFBitmap& dst = *fa->dst;
    for (int y = 0; y < dst.h && y < src.h; ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(src.data) + y * src.pitch);
        auto* outRow = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst.data) + y * dst.pitch);
        for (int x = 0; x < dst.w && x < src.w; ++x) outRow[x] = ~in[x] & 0x00FFFFFFu;
    }
    leaveFloatingPointState(b);
    return 0;
}

#ifndef PROBE_BARE
int VDCALL startProc(FilterActivation* fa, const FilterFunctions* ff) {
    record("start", fa);
    raiseIn(fa, ff, kProbeInStart);
    if (behaviourOf(fa) & kProbeSized) startSized(fa);
    return 0;
}
int VDCALL endProc(FilterActivation* fa, const FilterFunctions* ff) {
    record("end", fa);
    endSized(fa);
    raiseIn(fa, ff, kProbeInEnd);
    return 0;
}

long VDCALL paramProc(FilterActivation* fa, const FilterFunctions* ff) {
    record("param", fa);
    raiseIn(fa, ff, kProbeInParam);
#ifdef PROBE_BEHAVIOUR
    return 1;
#else
    fa->dst->dwFlags = dataOf(fa).dwFlags;
    return long(dataOf(fa).paramFlags);
#endif
}

int VDCALL configProc(FilterActivation* fa, const FilterFunctions* ff, VDHwnd parent) {
    ProbeCall& c = record("config", fa);
    c.parent = parent;
    raiseIn(fa, ff, kProbeInConfig);
    ProbeData& d = dataOf(fa);
    d.payload[0] = uint8_t(d.payload[0] + 1);
    return d.configResult;
}
#endif

FilterDefinition g_definition = {
    nullptr,        nullptr,
    nullptr,
#ifdef PROBE_BARE
    "Bare probe",   "Records what the bridge calls; no parameters or dialog.",
#else
    "Probe",        "Records what the bridge calls.",
#endif
    "Tests",        nullptr,
    kProbeDataSize, initProc,
    deinitProc,     runProc,
#ifdef PROBE_BARE
    nullptr,        nullptr,
    nullptr,        nullptr,
    nullptr,
#else
    paramProc,      configProc,
    nullptr,        startProc,
    endProc,
#endif
    nullptr,        nullptr,
    nullptr,        nullptr,
    nullptr,        nullptr,
};

}  // namespace

extern "C" __declspec(dllexport) int VDCALL
    VirtualdubFilterModuleInit2(FilterModule* fm, const FilterFunctions* ff, int& version, int& compatible) {
    return registerOneFilter(fm, ff, g_definition, version, compatible);
}

extern "C" __declspec(dllexport) void VDCALL VirtualdubFilterModuleDeinit(FilterModule*, const FilterFunctions*) {}

extern "C" __declspec(dllexport) ProbeJournal* probeJournal() { return &g_journal; }
