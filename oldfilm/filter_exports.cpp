// Win32 glue of the old-film filter module: the module entry points, the filter definition that it
// registers and the filter procedures, which hand the host's bitmaps to the portable renderer.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "bridge/vdub_filter_interface.h"
#include "oldfilm/dialog.h"
#include "oldfilm/module_worker.h"
#include "oldfilm/renderer.h"
#include "oldfilm/settings.h"
#include "vdfilter/bitmaps.h"
#include "vdfilter/registration.h"

namespace {

// Everything the module keeps for the whole process, shared by all instances of the filter.
struct OldFilmModule {
    FilterDefinition* registered = nullptr;  // the host's handle for our definition
    OldFilmState render;
    OldFilmConfigState config;
    ModuleWorker worker;               // the main pass's second thread while instances are started
    std::vector<const void*> started;  // the data blocks of the instances started and not ended
};

OldFilmModule& module() {
    static OldFilmModule instance;
    return instance;
}

bool isStarted(const void* instance) {
    const std::vector<const void*>& started = module().started;
    return instance != nullptr && std::find(started.begin(), started.end(), instance) != started.end();
}

int VDCALL initProc(FilterActivation*, const FilterFunctions*) { return 0; }

// Starting an instance starts the module's worker (on a machine with more than one processor).
int VDCALL startProc(FilterActivation* fa, const FilterFunctions*) {
    if (fa == nullptr || fa->filter_data == nullptr) return 0;
    try {
        if (!isStarted(fa->filter_data)) module().started.push_back(fa->filter_data);
        module().worker.start();
    } catch (...) {}
    return 0;
}

// Ending the last started instance ends the worker.
int VDCALL endProc(FilterActivation* fa, const FilterFunctions*) {
    std::vector<const void*>& started = module().started;
    if (fa != nullptr) started.erase(std::remove(started.begin(), started.end(), fa->filter_data), started.end());
    if (started.empty()) module().worker.stop();
    return 0;
}

// The configuration dialog over the instance's record; 0 when accepted, 1 when cancelled.
int VDCALL configProc(FilterActivation* fa, const FilterFunctions*, VDHwnd parent) {
    return runOldFilmDialog(fa, parent, module().config);
}

// Renders with the source's size; a destination of another size gets the common part. Bitmaps that
// are not 32-bit or whose pitch is shorter than a row are left alone. Nothing escapes into the host.
int VDCALL runProc(const FilterActivation* fa, const FilterFunctions*) {
    if (fa == nullptr || fa->filter_data == nullptr) return 0;
    const CommonSize size = commonSize(fa->src, fa->dst);
    if (size.empty()) return 0;
    const VBitmap* src = fa->src;
    const VBitmap* dst = fa->dst;
    try {
        // A started instance renders on two threads; the worker is started anew after it retired.
        BandWorker* worker = isStarted(fa->filter_data) && module().worker.start() ? &module().worker : nullptr;
        renderOldFilm(module().render, src->data, src->pitch, dst->data, dst->pitch, size.width, size.height,
                      *static_cast<OldFilmSettings*>(fa->filter_data), worker);
    } catch (...) {}
    return 0;
}

FilterDefinition filterDefinition = {
    nullptr,                                                                             // next
    nullptr,                                                                             // prev
    nullptr,                                                                             // module
    "Quarrelwood Old cinema ",                                                           // name
    "Transformation color cinema into old cinema. You can use your personal settings.",  // desc
    "Quarrelwood Video Group",                                                           // maker
    nullptr,                                                                             // private_data
    sizeof(OldFilmSettings),                                                             // inst_data_size
    initProc,
    nullptr,  // deinitProc
    runProc,
    nullptr,  // paramProc
    configProc,
    nullptr,  // stringProc
    startProc,
    endProc,
    nullptr,  // script_obj
    nullptr,  // fssProc
    nullptr,  // stringProc2
    nullptr,  // serializeProc
    nullptr,  // deserializeProc
    nullptr,  // copyProc
};

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
    return TRUE;
}

extern "C" int VDCALL VirtualdubFilterModuleInit2(FilterModule* fm, const FilterFunctions* ff, int& version,
                                                  int& compatibleVersion) {
    return registerFilter(fm, ff, filterDefinition, &module().registered, version, compatibleVersion);
}

extern "C" void VDCALL VirtualdubFilterModuleDeinit(FilterModule*, const FilterFunctions* ff) {
    unregisterFilters(ff, &module().registered, 1);
}
