// The bridge's own filters, one row each (internal_filter_table.h), and the bridge library's
// filter-module entry points, which register them.
#include "bridge/discovery.h"
#include "bridge/internal_filter.h"
#include "bridge/internal_filter_table.h"

namespace {

// Definition (with its dialog), descriptor, fallback GUID, alpha handling.
InternalFilter gInternalFilters[] = {
    {rgbAdjustDefinition(rgbAdjustConfig), {L"XML", kInternalModuleFallbackGuid, true}},
};

FilterDefinition* gRegistered[sizeof gInternalFilters / sizeof gInternalFilters[0]] = {};  // the host's handles

}  // namespace

extern "C" int VDCALL VirtualdubFilterModuleInit2(FilterModule* fm, const FilterFunctions* ff, int& version,
                                                  int& compatibleVersion) {
    if (ff == nullptr || ff->addFilter == nullptr) return 1;
    size_t i = 0;
    for (InternalFilter& filter : gInternalFilters) {
        filter.definition.private_data = &filter.hosting;
        gRegistered[i] = ff->addFilter(fm, &filter.definition, int(sizeof(FilterDefinition)));
        if (gRegistered[i++] == nullptr) return 1;
    }
    version = kVDFilterVersion;
    compatibleVersion = kVDFilterCompatibleVersion;
    return 0;
}

extern "C" void VDCALL VirtualdubFilterModuleDeinit(FilterModule*, const FilterFunctions* ff) {
    for (FilterDefinition*& registered : gRegistered) {
        if (ff != nullptr && ff->removeFilter != nullptr && registered != nullptr) ff->removeFilter(registered);
        registered = nullptr;
    }
}
