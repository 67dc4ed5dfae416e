// The bridge's own filters, one row each (internal_filter_table.h), and the bridge library's
// filter-module entry points, which register them.
#include "bridge/discovery.h"
#include "bridge/internal_filter.h"
#include "bridge/internal_filter_table.h"
#include "vdfilter/registration.h"

namespace {

// Definition (with its dialog), descriptor, fallback GUID, alpha handling.
InternalFilter gInternalFilters[] = {
    {rgbAdjustDefinition(rgbAdjustConfig), {L"XML", kInternalModuleFallbackGuid, true}},
};

constexpr size_t kInternalFilterCount = sizeof gInternalFilters / sizeof gInternalFilters[0];
FilterDefinition* gRegistered[kInternalFilterCount] = {};  // the host's handles

}  // namespace

extern "C" int VDCALL VirtualdubFilterModuleInit2(FilterModule* fm, const FilterFunctions* ff, int& version,
                                                  int& compatibleVersion) {
    FilterDefinition* definitions[kInternalFilterCount];
    for (size_t i = 0; i < kInternalFilterCount; ++i) {
        gInternalFilters[i].definition.private_data = &gInternalFilters[i].hosting;
        definitions[i] = &gInternalFilters[i].definition;
    }
    return registerFilters(fm, ff, definitions, kInternalFilterCount, gRegistered, version, compatibleVersion);
}

extern "C" void VDCALL VirtualdubFilterModuleDeinit(FilterModule*, const FilterFunctions* ff) {
    unregisterFilters(ff, gRegistered, kInternalFilterCount);
}
