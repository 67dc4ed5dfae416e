// The probe filter module: records every call into its procedures in a journal the tests read,
// and behaves as its private data says (raise, fault, accept or cancel its dialog, paramProc flags).
// Its run procedure inverts the colour of every pixel and writes alpha 0, so a test sees both what
// the filter wrote and what the bridge carried over. Built twice: the full probe, and with
// PROBE_BARE a filter that declares only initProc, deinitProc and runProc.
#include <windows.h>

#include <cstring>

#include "bridge/vdub_filter_interface.h"
#include "tests/bridge_effects/probe_journal.h"
#include "tests/bridge_modules/foreign_throw.h"

namespace {

ProbeJournal g_journal;

ProbeData& dataOf(const FilterActivation* fa) { return *static_cast<ProbeData*>(fa->filter_data); }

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
        c.srcW = fa->src->w; c.srcH = fa->src->h; c.srcPitch = fa->src->pitch;
        c.srcModulo = fa->src->modulo; c.srcSize = fa->src->size; c.srcData = fa->src->data;
    }
    if (fa->dst) {
        c.dstW = fa->dst->w; c.dstH = fa->dst->h; c.dstPitch = fa->dst->pitch;
        c.dstModulo = fa->dst->modulo; c.dstData = fa->dst->data;
    }
    c.x2 = fa->x2;
    c.y2 = fa->y2;
    c.preview = fa->ifp;
    return c;
}

int VDCALL initProc(FilterActivation* fa, const FilterFunctions*) { record("init", fa); return 0; }
void VDCALL deinitProc(FilterActivation* fa, const FilterFunctions*) { record("deinit", fa); }

int VDCALL runProc(const FilterActivation* fa, const FilterFunctions*) {
    record("run", fa);
    const uint32_t b = dataOf(fa).behaviour;
    const bool raise = !(b & kProbeFrameZeroOnly) || fa->pfsi->lCurrentSourceFrame == 0;
    if (raise && (b & kProbeThrowText)) raiseForeignThrow("probe says no", ForeignThrowType::CharPointer);
    if (raise && (b & kProbeThrowInt)) raiseForeignThrow(nullptr, ForeignThrowType::Int);
    if (raise && (b & kProbeFault)) {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    }
    // Inverted colour, alpha 0, row by row through each bitmap's own pitch.
    const VFBitmap& src = *fa->src;
    const VFBitmap& dst = *fa->dst;
    for (int y = 0; y < dst.h && y < src.h; ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(src.data) + y * src.pitch);
        auto* outRow = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst.data) + y * dst.pitch);
        for (int x = 0; x < dst.w && x < src.w; ++x) outRow[x] = ~in[x] & 0x00FFFFFFu;
    }
    return 0;
}

#ifndef PROBE_BARE
int VDCALL startProc(FilterActivation* fa, const FilterFunctions*) { record("start", fa); return 0; }
int VDCALL endProc(FilterActivation* fa, const FilterFunctions*) { record("end", fa); return 0; }

long VDCALL paramProc(FilterActivation* fa, const FilterFunctions*) {
    record("param", fa);
    fa->dst->dwFlags = dataOf(fa).dwFlags;
    return long(dataOf(fa).paramFlags);
}

int VDCALL configProc(FilterActivation* fa, const FilterFunctions*, VDHwnd parent) {
    ProbeCall& c = record("config", fa);
    c.parent = parent;
    ProbeData& d = dataOf(fa);
    d.payload[0] = uint8_t(d.payload[0] + 1);
    return d.configResult;
}
#endif

FilterDefinition g_definition = {
    nullptr, nullptr, nullptr,
#ifdef PROBE_BARE
    "Bare probe", "Records what the bridge calls; no parameters or dialog.",
#else
    "Probe", "Records what the bridge calls.",
#endif
    "Tests", nullptr, kProbeDataSize,
    initProc, deinitProc, runProc,
#ifdef PROBE_BARE
    nullptr, nullptr, nullptr, nullptr, nullptr,
#else
    paramProc, configProc, nullptr, startProc, endProc,
#endif
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

}  // namespace

extern "C" __declspec(dllexport) int VDCALL VirtualdubFilterModuleInit2(FilterModule* fm, const FilterFunctions* ff,
                                                                        int& version, int& compatible) {
    if (!ff->addFilter(fm, &g_definition, sizeof g_definition)) return 1;
    version = kVDFilterVersion;
    compatible = kVDFilterCompatibleVersion;
    return 0;
}

extern "C" __declspec(dllexport) void VDCALL VirtualdubFilterModuleDeinit(FilterModule*, const FilterFunctions*) {}

extern "C" __declspec(dllexport) ProbeJournal* probeJournal() { return &g_journal; }
