// Library entry and exports of the bridge plug-in (filled in as the bridge grows).
#include <windows.h>

#include "bridge/vdub_filter_interface.h"
#include "foundation/host_interface.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
    return TRUE;
}

extern "C" int32_t FXCALL registerEffects(IFxRegistrar*, IFxEffectDescriptor*) { return 0; }
extern "C" IFxEffect* FXCALL createEffect(const FxGuid*) { return nullptr; }
extern "C" int VDCALL VirtualdubFilterModuleInit2(FilterModule*, const FilterFunctions*, int&, int&) { return 1; }
extern "C" void VDCALL VirtualdubFilterModuleDeinit(FilterModule*, const FilterFunctions*) {}
