#pragma once
// One record per filter that a loaded module registered, and the process-wide ordered list of them
// (the bridge's own filters first, then the filters of the ".vdf" files in the order found). Filled
// once when the bridge starts and only read afterwards: what changes while filters run lives in
// their instances (filter_instance.h) and in the module's state (module_state.h).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bridge/descriptor_model.h"
#include "bridge/vdub_filter_interface.h"
#include "foundation/guid.h"

// One filter definition of a module, at the full length of the newest record this host knows (what
// the module gave, the rest zero), with owned copies of its name and description.
struct FilterDefinitionCopy {
    FilterDefinition def{};
    std::string name;
    std::string desc;
};

// One filter a module registered, offered to the host as one effect. A module that registers
// several filters (one addFilter call each) has one record per filter: its first record holds the
// FilterModule the module was given, and keeps the records of its later filters, in the order they
// were registered, until discovery appends them to the registry behind it.
struct VDubModuleInstance {
    EffectDescriptor descriptor;
    FilterModule filterModule{};  // filterModule.next points back to the module's first record
    FilterDefinitionCopy definition;
    std::wstring descriptorPath;
    bool fromFile = false;
    // Registered as an effect: false for a filter whose effect GUID a filter before it has (discovery
    // reports it), which no editor could tell apart.
    bool offered = true;
    // The filter writes the source's alpha into every destination pixel itself (a row of the
    // bridge's own filters says so, or the descriptor with General WritesSourceAlpha), so the
    // write-back has no alpha to carry.
    bool writesSourceAlpha = false;
    int32_t moduleVersion = 0;       // the interface version the module was built for, as it said
    int32_t compatibleVersion = 0;   // the oldest interface version the module works with, as it said
    std::wstring descriptorProblem;  // why the descriptor could not be read; empty when it was, or is absent
    FxGuid effectGuid{};
    // In a module's first record: the filters it registered so far, and the records of all but the
    // first of them (owned here until they join the registry).
    int32_t filtersRegistered = 0;
    std::vector<std::unique_ptr<VDubModuleInstance>> laterFilters;

    static VDubModuleInstance* fromModule(FilterModule* fm) { return reinterpret_cast<VDubModuleInstance*>(fm->next); }
};

// The process-wide registry. Records are never removed or destroyed while the process runs.
std::vector<VDubModuleInstance*>& ModuleRegistry();

// An 8-bit text of a filter (its name, its description) in wide characters: in the ANSI code page of
// the calling thread's locale on Windows, byte for byte elsewhere.
std::wstring filterText(const std::string& text);
