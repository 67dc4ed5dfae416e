#include "bridge/module_state.h"

#include <map>

ModuleState& moduleState(const VDubModuleInstance& filter) {
    // Every record of a module holds the module's FilterModule, whose `next` points to the module's
    // first record: the module's key. A record made outside discovery has no module but itself.
    const void* key = filter.filterModule.next ? static_cast<const void*>(filter.filterModule.next) : &filter;
    // Never destroyed: module libraries and records live until the process ends.
    static auto* states = new std::map<const void*, ModuleState>();
    return (*states)[key];
}
