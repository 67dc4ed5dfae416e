// A filter with the habits of modules built on the later SDK's helper framework:
// - its entry point keeps the interface version the host passed and answers with a newer one
//   (14, needing 9); below version 12 its paramProc refuses the host's format, as such modules do;
// - its data holds a pointer to itself, set in initProc (where the framework keeps its object), and
//   its runProc refuses through Except when the data does not point to itself (a block copied from
//   another process or instance);
// - its settings are two numbers that it writes as a script call (fssProc, "Config(a, b)") and
//   takes back through the function Config of its script object;
// - it works on pixmaps: it reads the source and writes the destination through mpPixmap, and it
//   writes what it saw of the frame into the first pixels of its output's top row, one value per
//   pixel in the blue, green and red bytes: the source's and the destination's frame numbers, the
//   source's start time in 100 ns, the frame-state flags, the output frame, the count of source
//   frames and the source's frame rate (numerator, denominator). Every other pixel is blue a,
//   green b and the source's red. Its dialog needs the source described and the preview's second
//   pointer (version 11), or it cancels.
// Built as FRAMEWORK_NOT_SUPPORTED ("Framework refusing") its paramProc refuses 32-bit pixels
// whatever the host; as FRAMEWORK_SCOPE ("Framework scope") it asks for a destination of 360 x 570,
// as scopes do, and its runProc fills that many rows whatever it is given; as FRAMEWORK_ALTERS
// ("Framework halves") it halves the frame rate and the number of frames. As FRAMEWORK_ALIGNED
// ("Framework aligned") it asks for aligned rows, refuses rows that are not (through Except), and
// reads and writes its rows in whole 16-byte steps, up to the next boundary after each row's end.
// As FRAMEWORK_IDLE ("Framework idle") its runProc writes nothing, as a filter does that silently
// does nothing on a host it does not expect.
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "bridge/vdub_filter_interface.h"

namespace {

int gHostVersion = 0;  // the version the host passed to the entry point

struct FrameworkData {
    FrameworkData* self;  // the framework's object inside the block
    int32_t a;
    int32_t b;
};

FrameworkData* dataOf(const FilterActivation* fa) { return static_cast<FrameworkData*>(fa->filter_data); }

int VDCALL initProc(FilterActivation* fa, const FilterFunctions*) {
    FrameworkData* d = dataOf(fa);
    d->self = d;
    d->a = 40;
    d->b = 200;
    return 0;
}

long VDCALL paramProc([[maybe_unused]] FilterActivation* fa, const FilterFunctions*) {
#if defined(FRAMEWORK_NOT_SUPPORTED)
    return long(kFilterParamNotSupported);
#elif defined(FRAMEWORK_SCOPE)
    fa->dst->w = 360;
    fa->dst->h = 570;
    fa->dst->pitch = 360 * 4;
    return long(kFilterParamSwapBuffers);
#elif defined(FRAMEWORK_ALTERS)
    fa->dst->mFrameRateLo *= 2;
    fa->dst->mFrameCount /= 2;
    return long(kFilterParamSwapBuffers);
#elif defined(FRAMEWORK_ALIGNED)
    return long(kFilterParamSwapBuffers | kFilterParamAlignScanlines);
#else
    if (gHostVersion < 12) return long(kFilterParamNotSupported);
    // The destination keeps the source's layout, described as a layout.
    fa->dst->depth = 0;
    *fa->dst->mpPixmapLayout = *fa->src->mpPixmapLayout;
    return long(kFilterParamSwapBuffers);
#endif
}

int VDCALL startProc(FilterActivation* fa, const FilterFunctions* ff) {
    if (dataOf(fa)->self != dataOf(fa)) ff->Except("the filter's object is not in its data");
    return 0;
}

int VDCALL runProc(const FilterActivation* fa, const FilterFunctions* ff) {
    const FrameworkData* d = dataOf(fa);
    if (d->self != d) ff->Except("the filter's object is not in its data");
#ifdef FRAMEWORK_IDLE
    return 0;
#endif
#ifdef FRAMEWORK_SCOPE
    // The picture it asked for, whatever the destination now says.
    for (int32_t y = 0; y < 570; ++y) std::memset(static_cast<char*>(fa->dst->data) + y * 360 * 4, 0x80, 360 * 4);
#endif
    const VDPixmap& src = *fa->src->mpPixmap;
    const VDPixmap& dst = *fa->dst->mpPixmap;
    int32_t width = dst.w < src.w ? dst.w : src.w;
#ifdef FRAMEWORK_ALIGNED
    for (const VDPixmap* p : {&src, &dst})
        if (reinterpret_cast<uintptr_t>(p->data) % 16 != 0 || p->pitch % 16 != 0) ff->Except("rows not aligned");
    width = (width + 3) / 4 * 4;  // whole 16-byte steps
#endif
    for (int32_t y = 0; y < dst.h && y < src.h; ++y) {
        const auto* in = reinterpret_cast<const uint8_t*>(static_cast<const char*>(src.data) + y * src.pitch);
        auto* out = reinterpret_cast<uint8_t*>(static_cast<char*>(dst.data) + y * dst.pitch);
        for (int32_t x = 0; x < width; ++x) {
            out[4 * x + 0] = uint8_t(d->a);
            out[4 * x + 1] = uint8_t(d->b);
            out[4 * x + 2] = in[4 * x + 2];
            out[4 * x + 3] = in[4 * x + 3];
        }
    }
    const uint32_t seen[] = {
        uint32_t(fa->src->mFrameNumber),  uint32_t(fa->dst->mFrameNumber), uint32_t(fa->src->mFrameTimestampStart),
        uint32_t(fa->pfsi->flags),        uint32_t(fa->pfsi->mOutputFrame), fa->mSourceFrameCount,
        fa->src->mFrameRateHi,            fa->src->mFrameRateLo,
    };
    auto* top = static_cast<uint8_t*>(dst.data);
    for (size_t i = 0; i < sizeof seen / sizeof seen[0] && int32_t(i) < dst.w; ++i) {
        top[4 * i + 0] = uint8_t(seen[i]);
        top[4 * i + 1] = uint8_t(seen[i] >> 8);
        top[4 * i + 2] = uint8_t(seen[i] >> 16);
    }
    return 0;
}

// The dialog sets 1 and 2, as a user would; it cancels where the host did not show it a source
// and the preview of version 11, as such a dialog cannot open then.
int VDCALL configProc(FilterActivation* fa, const FilterFunctions*, VDHwnd) {
    if (fa->ifp2 == nullptr || fa->ifp2 != fa->ifp || fa->src->w <= 0 || fa->src->mpPixmapLayout == nullptr ||
        fa->src->mpPixmapLayout->w != fa->src->w)
        return 1;
    dataOf(fa)->a = 1;
    dataOf(fa)->b = 2;
    return 0;
}

bool VDCALL fssProc(FilterActivation* fa, const FilterFunctions*, char* buf, int len) {
    std::snprintf(buf, size_t(len), "Config(%d, %d)", int(dataOf(fa)->a), int(dataOf(fa)->b));
    return true;
}

void VDCALL scriptConfig(void*, void* fa, ScriptValue* argv, int argc) {
    FrameworkData* d = dataOf(static_cast<FilterActivation*>(fa));
    if (argc >= 2) {
        d->a = argv[0].i;
        d->b = argv[1].i;
    }
}

ScriptFunctionDef functions[] = {{scriptConfig, "Config", "0ii"}, {nullptr, nullptr, nullptr}};
ScriptObject scriptObject = {nullptr, functions, nullptr};

FilterDefinition definition() {
    FilterDefinition d{};
#if defined(FRAMEWORK_NOT_SUPPORTED)
    d.name = "Framework refusing";
#elif defined(FRAMEWORK_SCOPE)
    d.name = "Framework scope";
#elif defined(FRAMEWORK_ALTERS)
    d.name = "Framework halves";
#elif defined(FRAMEWORK_ALIGNED)
    d.name = "Framework aligned";
#elif defined(FRAMEWORK_IDLE)
    d.name = "Framework idle";
#else
    d.name = "Framework habits";
#endif
    d.desc = "Keeps its object in its data and its settings as a script call.";
    d.maker = "Tests";
    d.inst_data_size = int32_t(sizeof(FrameworkData));
    d.initProc = initProc;
    d.runProc = runProc;
    d.paramProc = paramProc;
    d.configProc = configProc;
    d.startProc = startProc;
    d.script_obj = &scriptObject;
    d.fssProc = fssProc;
    return d;
}

FilterDefinition gDefinition = definition();

}  // namespace

extern "C" __declspec(dllexport) int VDCALL VirtualdubFilterModuleInit2(FilterModule* fm, const FilterFunctions* ff,
                                                                       int& version, int& compatible) {
    gHostVersion = version;
    // The definition as long as version 14 has it.
    if (ff->addFilter(fm, &gDefinition, int(offsetof(FilterDefinition, accelRunProc))) == nullptr) return 1;
    version = 14;
    compatible = 9;
    return 0;
}

extern "C" __declspec(dllexport) void VDCALL VirtualdubFilterModuleDeinit(FilterModule*, const FilterFunctions*) {}
