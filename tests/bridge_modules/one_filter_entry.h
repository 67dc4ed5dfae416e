#pragma once
// What the entry point of a test module of one filter does, as most modules write it: registers the
// filter and answers with the interface version the module was built for.
#include "bridge/vdub_filter_interface.h"

inline int registerOneFilter(FilterModule* fm, const FilterFunctions* ff, FilterDefinition& definition, int& version,
                             int& compatible) {
    if (!ff->addFilter(fm, &definition, sizeof definition)) return 1;
    version = kVDFilterVersion;
    compatible = kVDFilterCompatibleVersion;
    return 0;
}
