// Library entry and exports of the overlay plug-in (filled in with the overlay effect).
#include <windows.h>

#include "foundation/host_interface.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
    return TRUE;
}

extern "C" int32_t FXCALL registerEffects(IFxRegistrar*, IFxEffectDescriptor*) { return 0; }
extern "C" IFxEffect* FXCALL createEffect(const FxGuid*) { return nullptr; }
