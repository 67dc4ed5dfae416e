// The bridge's own filters, one row each (internal_filter_table.h), and the bridge library's
// filter-module entry points, which register them. The test build of the bridge (Korvex.fex in
// out/korvex_test/, KORVEX_TEST_FILTERS) carries one more, the invert filter; the shipped library
// carries the red/green/blue filter alone.
#include "bridge/filters/rgb/rgb_filter.h"
#include "bridge/internal_filter_table.h"
#include "vdfilter/registration.h"
#ifdef KORVEX_TEST_FILTERS
#include "bridge/filters/invert/invert_filter.h"
#endif

namespace {

// Definition, dialog; descriptor, fallback GUID, alpha handling.
constexpr InternalFilter kInternalFilters[] = {
    {rgbAdjustDefinition, rgbAdjustConfig, {L"XML", kRgbAdjustFallbackGuid, true}},
#ifdef KORVEX_TEST_FILTERS
    {invertDefinition, nullptr, {L"Invert.XML", kInvertFallbackGuid, true}},
#endif
};
static_assert(rowsDiffer(kInternalFilters), "each of the bridge's own filters has a GUID and a descriptor of its own");

constexpr size_t kInternalFilterCount = sizeof kInternalFilters / sizeof kInternalFilters[0];
FilterDefinition gDefinitions[kInternalFilterCount] = {};  // as registered, each pointing to its row
FilterDefinition* gRegistered[kInternalFilterCount] = {};  // the host's handles

}  // namespace

extern "C" int VDCALL VirtualdubFilterModuleInit2(FilterModule* fm, const FilterFunctions* ff, int& version,
                                                  int& compatibleVersion) {
    FilterDefinition* definitions[kInternalFilterCount];
    for (size_t i = 0; i < kInternalFilterCount; ++i) {
        const InternalFilter& row = kInternalFilters[i];
        gDefinitions[i] = row.definition(row.dialog);
        gDefinitions[i].private_data = const_cast<InternalFilterHosting*>(&row.hosting);
        definitions[i] = &gDefinitions[i];
    }
    return registerFilters(fm, ff, definitions, kInternalFilterCount, gRegistered, version, compatibleVersion);
}

extern "C" void VDCALL VirtualdubFilterModuleDeinit(FilterModule*, const FilterFunctions* ff) {
    unregisterFilters(ff, gRegistered, kInternalFilterCount);
}
