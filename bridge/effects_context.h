#pragma once
// The working state of one filter instance behind an effect (shared by a module's effects in
// one-instance mode), and the calls into the filter's procedures.
#include <cstdint>
#include <memory>

#include "bridge/effects_policy.h"
#include "bridge/guarded_call.h"
#include "bridge/module_registry.h"
#include "bridge/vdub_host.h"

class FilterContext {
public:
    explicit FilterContext(VDubModuleInstance* module);
    ~FilterContext() = default;
    FilterContext(const FilterContext&) = delete;
    FilterContext& operator=(const FilterContext&) = delete;

    const FilterDefinition& definition() const { return module->definition.def; }

    VDubModuleInstance* module;
    FilterStateInfo stateInfo{};
    bool sequenceStarted = false;  // startProc ran; endProc is due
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
