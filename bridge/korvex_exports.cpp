// Library entry and exports of the bridge plug-in.
#include <windows.h>

#include "bridge/discovery.h"
#include "bridge/effects.h"
#include "bridge/filter_probe.h"
#include "bridge/vdub_filter_interface.h"
#include "foundation/host_interface.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
    return TRUE;
}

extern "C" int32_t FXCALL registerEffects(IFxRegistrar* registrar, IFxEffectDescriptor* descriptor) {
    ensureDiscovery();
    noteFilterRefusalsOnce();
    return registerBridgeEffects(registrar, descriptor);
}

extern "C" IFxEffect* FXCALL createEffect(const FxGuid* effect) {
    ensureDiscovery();
    noteFilterRefusalsOnce();
    return createBridgeEffect(effect);
}

// The bridge's own filter-module entry points (VirtualdubFilterModuleInit2/Deinit), which register
// every row of its table of its own filters (gInternalFilters), are beside that table, in
// internal_filter_table_win32.cpp.
