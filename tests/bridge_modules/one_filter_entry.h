#pragma once
// What the entry point of a test module of one filter does, as most modules write it: registers the
// filter and answers with the interface version the module was built for (registerFilter,
// vdfilter/registration.h); it keeps no handle, as its deinitialisation removes nothing.
#include "bridge/vdub_filter_interface.h"
#include "vdfilter/registration.h"

inline int registerOneFilter(FilterModule* fm, const FilterFunctions* ff, FilterDefinition& definition, int& version,
                             int& compatible) {
    return registerFilter(fm, ff, definition, nullptr, version, compatible);
}
