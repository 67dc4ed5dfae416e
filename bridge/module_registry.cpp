#include "bridge/module_registry.h"

std::vector<VDubModuleInstance*>& ModuleRegistry() {
    // Never destroyed: records and module libraries live until the process ends.
    static auto* registry = new std::vector<VDubModuleInstance*>();
    return *registry;
}
