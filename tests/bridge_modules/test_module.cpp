// Tiny filter modules for discovery tests, one behaviour per build (TEST_MODULE_KIND):
//   good      registers "Good filter" (its description carries the versions the host passed)
//   fails     registers, then its entry point returns 1
//   throws    its entry point throws as the platform compiler's runtime does
//   faults    its entry point writes through a null pointer
//   noentry   exports no entry point
//   twice     registers two filters, "First" then "Second"
//   short     registers with a definition cut after its stringProc2 field's offset (72 bytes in 32-bit)
// Every module counts calls of its deinitialisation entry point in the exported deinitCalls.
#include <windows.h>

#include <cstddef>
#include <cstdio>

#include "bridge/vdub_filter_interface.h"
#include "tests/bridge_modules/foreign_throw.h"

#define KIND_good 1
#define KIND_fails 2
#define KIND_throws 3
#define KIND_faults 4
#define KIND_noentry 5
#define KIND_twice 6
#define KIND_short 7
#define KIND_PASTE(k) KIND_##k
#define KIND_OF(k) KIND_PASTE(k)
#define KIND_IS(k) (KIND_OF(TEST_MODULE_KIND) == KIND_##k)

namespace {

int VDCALL runProc(const FilterActivation*, const FilterFunctions*) { return 0; }
void VDCALL anyProc() {}
void VDCALL stringProc2(const FilterActivation*, const FilterFunctions*, char*, int) {}
void VDCALL copyProc(FilterActivation*, const FilterFunctions*, void*) {}

[[maybe_unused]] char description[64];

[[maybe_unused]] FilterDefinition definition(const char* name, const char* desc) {
    FilterDefinition d{};
    d.name = name;
    d.desc = desc;
    d.maker = "Tests";
    d.inst_data_size = 24;
    d.runProc = runProc;
    d.stringProc2 = stringProc2;
    d.serializeProc = anyProc;
    d.deserializeProc = anyProc;
    d.copyProc = copyProc;
    return d;
}

}  // namespace

extern "C" {
__declspec(dllexport) int deinitCalls = 0;
}

#if !KIND_IS(noentry)
extern "C" __declspec(dllexport) int VDCALL
    VirtualdubFilterModuleInit2(FilterModule* fm, const FilterFunctions* ff, int& version, int& compatible) {
    std::snprintf(description, sizeof description, "Good filter v%d/%d", version, compatible);
#if !KIND_IS(twice)
    static FilterDefinition first = definition("Good filter", description);
#endif
#if KIND_IS(throws)
    ff->addFilter(fm, &first, sizeof first);
    raiseForeignThrow("module failed", ForeignThrowType::CharPointer);
#elif KIND_IS(faults)
    ff->addFilter(fm, &first, sizeof first);
    volatile int* nowhere = nullptr;
    *nowhere = 1;
#elif KIND_IS(twice)
    static FilterDefinition a = definition("First", "First filter");
    static FilterDefinition b = definition("Second", "Second filter");
    ff->addFilter(fm, &a, sizeof a);
    ff->addFilter(fm, &b, sizeof b);
#elif KIND_IS(short)
    ff->addFilter(fm, &first, int(offsetof(FilterDefinition, stringProc2)));
#else
    ff->addFilter(fm, &first, sizeof first);
#endif
    // As modules of the later SDK answer: the version of their headers, newer than the host's, and
    // the oldest they need.
    version = 17;
    compatible = 9;
    return KIND_IS(fails) ? 1 : 0;
}

extern "C" __declspec(dllexport) void VDCALL VirtualdubFilterModuleDeinit(FilterModule*, const FilterFunctions*) {
    ++deinitCalls;
}
#endif
