// Library entry and exports of the overlay plug-in.
#include <windows.h>

#include <new>

#include "foundation/diagnostic_log.h"
#include "overlay/overlay_effect.h"

namespace {
// The library's log, next to the host program; constructed when the library is loaded.
DiagnosticLog g_log(L"_Logfile.txt", true, 0x1000);
}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
    return TRUE;
}

extern "C" int32_t FXCALL registerEffects(IFxRegistrar* registrar, IFxEffectDescriptor* descriptor) {
    return registerOverlayEffect(registrar, descriptor);
}

// Any GUID gives an overlay effect; the host takes the first reference.
extern "C" IFxEffect* FXCALL createEffect(const FxGuid*) { return new (std::nothrow) OverlayEffect(g_log); }
