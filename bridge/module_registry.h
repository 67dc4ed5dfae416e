#pragma once
// One record per loaded filter module, and the process-wide ordered list of them (internal module
// first, then the ".vdf" files in the order found). Filled once when the bridge starts; only read
// afterwards, except for the filter-state fields that the frame pipeline keeps.
#include <string>
#include <vector>

#include "bridge/descriptor_model.h"
#include "bridge/vdub_filter_interface.h"
#include "foundation/guid.h"

class FilterContext;

// The module's one filter definition (88 bytes in 32-bit modules, 176 in 64-bit ones) with owned
// copies of its name and description.
struct FilterDefinitionCopy {
    FilterDefinition def{};
    std::string name;
    std::string desc;
};

struct VDubModuleInstance {
    EffectDescriptor descriptor;
    FilterModule filterModule{};  // filterModule.next points back to this record
    FilterDefinitionCopy definition;
    std::wstring descriptorPath;
    bool filterInitialised = false;
    bool instanceActive = false;
    bool fromFile = false;
    // The filter writes the source's alpha into every destination pixel itself (the bridge's own
    // filter), so the write-back has no alpha to carry.
    bool keepsSourceAlpha = false;
    bool fpRepairReported = false;  // the module once left the floating-point state changed (logged once)
    FxGuid effectGuid{};
    FilterActivation* sharedActivation = nullptr;
    FilterContext* sharedContext = nullptr;

    static VDubModuleInstance* fromModule(FilterModule* fm) { return reinterpret_cast<VDubModuleInstance*>(fm->next); }
};

// The process-wide registry. Records are never removed or destroyed while the process runs.
std::vector<VDubModuleInstance*>& ModuleRegistry();
