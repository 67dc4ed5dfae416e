#pragma once
// The working state of one filter instance behind an effect (shared by a module's effects in
// one-instance mode), and the calls into the filter's procedures.
#include <cstdint>
#include <memory>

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
    uint32_t paramFlags = 0;       // from paramProc; bit 0: the filter writes a separate output
    PipelineEvents events;
    VDubBitmap srcBitmap;
    VDubBitmap dstBitmap;
    FilterActivation activationRecord{};
    FilterActivation* activation = &activationRecord;

    std::unique_ptr<uint8_t[]> data;  // filter_data: inst_data_size bytes
    int32_t dataSize = 0;
    bool filterInitialised = false;  // initProc ran on this state and deinitProc is due
    int32_t users = 0;               // effects that use this state
};

// Calls one of the filter's procedures through the guard (module_call.h). When it does not return,
// its error line ("**** ERROR **** " + the formatted `faultLine`) is logged the first time in a
// sequence only, so that a filter that faults on every frame writes one line. True when the
// procedure returned.
template <class F, class... Args>
bool callFilter(FilterContext& c, int number, F&& call, const wchar_t* faultLine, Args... args) {
    GuardOutcome outcome;
    if (callModule(*c.module, outcome, std::forward<F>(call))) return true;
    if (!c.faultLogged) {
        c.faultLogged = true;
        logFilterFault(number, outcome, faultLine, args...);
    }
    return false;
}

// The filter's paramProc (when it has one), whose result becomes the buffer mode. Without one, or
// when it did not return (the result is then false), the filter writes a separate output
// (paramFlags 1) and the source stays untouched.
bool callParamProc(FilterContext& c, int number);
