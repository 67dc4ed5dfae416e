// Module entry points of the old-film filter (filled in with the filter).
#include <windows.h>

#include "bridge/vdub_filter_interface.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
    return TRUE;
}

extern "C" int VDCALL VirtualdubFilterModuleInit2(FilterModule*, const FilterFunctions*, int&, int&) { return 1; }
extern "C" void VDCALL VirtualdubFilterModuleDeinit(FilterModule*, const FilterFunctions*) {}
