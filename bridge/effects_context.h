#pragma once
// The working state of one filter instance behind an effect (shared by a module's effects in
// one-instance mode), and the calls into the filter's procedures.
#include <cstdint>
#include <memory>
#include <vector>

#include "bridge/effects_policy.h"
#include "bridge/module_call.h"
#include "bridge/module_registry.h"
#include "bridge/vdub_host.h"

// What a filter is told of one bitmap's format when it is started. A frame whose bitmaps differ in
// any of these restarts the filter: filters size their buffers in startProc.
struct BitmapFormat {
    int32_t w = 0, h = 0, depth = 0;
    PixOffset pitch = 0;
    bool operator==(const BitmapFormat&) const = default;
};
struct FilterFormat {
    BitmapFormat src, dst;
    bool operator==(const FilterFormat&) const = default;
};
// The bit of paramProc's result by which a filter says it writes its picture into a separate
// output buffer (the destination), rather than into the source in place.
inline constexpr uint32_t kWritesSeparateOutput = 0x1;

class FilterContext;
// The format of the bitmaps as they are described to the filter now.
FilterFormat currentFormat(const FilterContext& c);

class FilterContext {
public:
    explicit FilterContext(VDubModuleInstance* module);
    ~FilterContext() = default;
    FilterContext(const FilterContext&) = delete;
    FilterContext& operator=(const FilterContext&) = delete;

    const FilterDefinition& definition() const { return module->definition.def; }

    VDubModuleInstance* module;
    FilterStateInfo stateInfo{};
    bool sequenceStarted = false;  // startProc returned; endProc is due
    FilterFormat startedFormat;    // the bitmaps' format when startProc ran
    bool faultLogged = false;      // a fault of this sequence was logged; later ones are not
    uint32_t paramFlags = 0;       // from paramProc; kWritesSeparateOutput and others the bridge ignores
    PipelineEvents events;
    bool paramsRead = false;         // the host's parameters were copied into the filter's data
    bool paramsReadHighRes = false;  // ... for a frame of this resolution (typed values are corrected by it)
    VDubBitmap srcBitmap;
    VDubBitmap dstBitmap;
    FilterActivation activationRecord{};
    FilterActivation* activation = &activationRecord;

    // A descriptor with BottomLineFirst and a source whose origin is the top-left corner: the filter
    // reads (and in place also writes) the source turned bottom line first, in this buffer, which
    // keeps its memory from frame to frame. sourceTurned: this frame's bitmaps describe it.
    std::vector<uint8_t> turnedSource;
    bool sourceTurned = false;

    std::unique_ptr<uint8_t[]> data;  // filter_data: inst_data_size bytes
    int32_t dataSize = 0;
    bool filterInitialised = false;  // initProc ran on this state and deinitProc is due
    int32_t users = 0;               // effects that use this state
};

// Calls one of the filter's procedures through the guard (module_call.h). When it does not return
// (it faulted, threw, or refused through Except), its error line ("**** ERROR **** " + the
// formatted `faultLine`, the filter's name and its message) is logged the first time in a sequence
// only, so that a filter that faults on every frame writes one line. True when the procedure
// returned.
template <class F, class... Args>
bool callFilter(FilterContext& c, int number, F&& call, const wchar_t* faultLine, Args... args) {
    GuardOutcome outcome;
    if (callModule(*c.module, outcome, std::forward<F>(call))) return true;
    if (!c.faultLogged) {
        c.faultLogged = true;
        logFilterFault(number, outcome, c.module->definition.name.c_str(), faultLine, args...);
    }
    return false;
}

// The filter's procedures with their log lines (effects_procedures.cpp); `number` is the effect's
// instance number, which the lines carry. Those that return a bool give false when the procedure
// did not return; a procedure the filter does not declare counts as returned.

// initProc. Its result is logged and otherwise not acted upon.
bool callInitProc(FilterContext& c, int number);
// deinitProc.
bool callDeinitProc(FilterContext& c, int number);
// startProc. The filter counts as started (its endProc is due) only when startProc returned,
// whatever its result, and remembers the bitmaps' format it was started with.
bool startFilter(FilterContext& c, int number);
// Whether the filter was started and declares an endProc, which is then due.
bool endProcDue(const FilterContext& c);
// endProc of a started filter; it counts as ended whether or not endProc returned.
void callEndProc(FilterContext& c, int number);
// endProc when it is due, followed by its log line.
void endStartedFilter(FilterContext& c, int number);
// The filter's paramProc, whose result becomes the buffer mode. Without one, or when it did not
// return, the filter writes a separate output (paramFlags kWritesSeparateOutput) and the source stays untouched.
bool callParamProc(FilterContext& c, int number);
// runProc; its result is logged.
bool runFilter(FilterContext& c, int number);
