#pragma once
// What a filter module's two entry points do: VirtualdubFilterModuleInit2 registers the module's
// filter definitions with the host and answers with the interface version the module was built
// for; VirtualdubFilterModuleDeinit removes what was registered. Header only.
#include <cstddef>

#include "bridge/vdub_filter_interface.h"

// Registers `count` definitions in their order, each as the whole record (the host's addFilter),
// keeping the host's handle of definition i in handles[i] when `handles` is given; then writes
// kVDFilterVersion and kVDFilterCompatibleVersion. 0 when every definition was registered. 1 when
// the host has no addFilter or refuses a definition: the ones before it stay registered, with their
// handles kept, the later ones are not offered, and the versions are not written.
inline int registerFilters(FilterModule* fm, const FilterFunctions* ff, FilterDefinition* const* definitions,
                           size_t count, FilterDefinition** handles, int& version, int& compatible) {
    if (ff == nullptr || ff->addFilter == nullptr) return 1;
    for (size_t i = 0; i < count; ++i) {
        FilterDefinition* handle = ff->addFilter(fm, definitions[i], int(sizeof(FilterDefinition)));
        if (handles != nullptr) handles[i] = handle;
        if (handle == nullptr) return 1;
    }
    version = kVDFilterVersion;
    compatible = kVDFilterCompatibleVersion;
    return 0;
}

// A module of one filter.
inline int registerFilter(FilterModule* fm, const FilterFunctions* ff, FilterDefinition& definition,
                          FilterDefinition** handle, int& version, int& compatible) {
    FilterDefinition* const one[] = {&definition};
    return registerFilters(fm, ff, one, 1, handle, version, compatible);
}

// Removes every kept handle (the host's removeFilter, when it has one) and forgets it, so that a
// second call removes nothing.
inline void unregisterFilters(const FilterFunctions* ff, FilterDefinition** handles, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (handles[i] != nullptr && ff != nullptr && ff->removeFilter != nullptr) ff->removeFilter(handles[i]);
        handles[i] = nullptr;
    }
}
