#pragma once
// What the bridge learns about a loaded filter module while its filters run, kept apart from the
// registry's records (which are only read after discovery): one entry per module library, shared by
// every filter the module registered and by every instance of them.
#include <cstdint>

#include "bridge/filter_format.h"
#include "bridge/module_registry.h"

struct ModuleState {
    // The module once left the floating-point state changed (logged once per module).
    bool fpRepairReported = false;
    // Starts of any instance of any of the module's filters, counted, and the format of the latest.
    // Many modules keep one working buffer for the whole module, sized in startProc for the frame
    // they are started with: an instance may only run while the module's latest start was at its
    // own format (filter_instance.h).
    uint64_t starts = 0;
    FilterFormat latestStart;
};

// The state of the module that registered `filter`. Entries live as long as the process.
ModuleState& moduleState(const VDubModuleInstance& filter);
