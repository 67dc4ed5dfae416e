// fxhost render --clock: a plug-in that reads the computer's clock (the overlay's date and time item
// does, from the system's clock; other plug-ins may ask the C runtime) gets one fixed date and time
// instead, so that its pictures can be compared from run to run and between builds. The plug-in's
// import table entries for the system's and the runtime's time functions are pointed at functions of
// ours; nothing else of the plug-in changes.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <ctime>
#include <string>
#include <vector>

#include "foundation/win_paths.h"
#include "host/fxhost/fxhost.h"
#include "host/host_objects.h"
#include "host/utf8.h"

namespace {

__time64_t g_fixed = 0;

// The runtime's time functions as the plug-in imports them: `time` has the width of a pointer in
// the system's runtime library (32 bits in 32-bit programs), _time32 and _time64 their own.
intptr_t __cdecl fixedTime(intptr_t* out) {
    if (out) *out = intptr_t(g_fixed);
    return intptr_t(g_fixed);
}
__time32_t __cdecl fixedTime32(__time32_t* out) {
    if (out) *out = __time32_t(g_fixed);
    return __time32_t(g_fixed);
}
__time64_t __cdecl fixedTime64(__time64_t* out) {
    if (out) *out = g_fixed;
    return g_fixed;
}

// The system's clock in 100 ns steps since 1601 (UTC).
void WINAPI fixedSystemTime(FILETIME* out) {
    constexpr uint64_t kTicksPerSecond = 10000000, kSecondsFrom1601To1970 = 11644473600ull;
    const uint64_t ticks = (uint64_t(g_fixed) + kSecondsFrom1601To1970) * kTicksPerSecond;
    if (!out) return;
    out->dwLowDateTime = DWORD(ticks);
    out->dwHighDateTime = DWORD(ticks >> 32);
}

struct Replacement {
    bool systemLibrary;  // kernel32's clock, or one of the C runtime's time functions
    const char* name;
    void* function;
};
const Replacement kReplacements[] = {
    {true, "GetSystemTimeAsFileTime", reinterpret_cast<void*>(&fixedSystemTime)},
    {true, "GetSystemTimePreciseAsFileTime", reinterpret_cast<void*>(&fixedSystemTime)},
    {false, "time", reinterpret_cast<void*>(&fixedTime)},
    {false, "_time32", reinterpret_cast<void*>(&fixedTime32)},
    {false, "_time64", reinterpret_cast<void*>(&fixedTime64)},
};

bool nameIsOneOf(const char* dll, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (lstrcmpiA(dll, n) == 0) return true;
    return false;
}

// 0: a library none of whose functions we replace; 1: the system's; 2: the C runtime.
int libraryKind(const char* dll) {
    if (nameIsOneOf(dll, {"kernel32.dll", "api-ms-win-core-sysinfo-l1-1-0.dll", "api-ms-win-core-sysinfo-l1-2-0.dll"}))
        return 1;
    if (nameIsOneOf(dll, {"msvcrt.dll", "ucrtbase.dll", "api-ms-win-crt-time-l1-1-0.dll"})) return 2;
    return 0;
}

void* replacementFor(int kind, const char* name) {
    for (const Replacement& r : kReplacements)
        if (r.systemLibrary == (kind == 1) && std::strcmp(name, r.name) == 0) return r.function;
    return nullptr;
}

// The loaded image's import directory, checked against the image's size before any of it is read.
size_t patchImports(HMODULE module) {
    auto* base = reinterpret_cast<uint8_t*>(module);
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE) return 0;
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE) return 0;
    const DWORD imageSize = nt->OptionalHeader.SizeOfImage;
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (dir.VirtualAddress == 0 || dir.VirtualAddress >= imageSize) return 0;
    size_t patched = 0;
    for (auto* imp = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
         imp->Name != 0 && imp->FirstThunk != 0; ++imp) {
        if (imp->Name >= imageSize) continue;
        const int kind = libraryKind(reinterpret_cast<const char*>(base + imp->Name));
        if (kind == 0) continue;
        DWORD namesRva = imp->OriginalFirstThunk ? imp->OriginalFirstThunk : imp->FirstThunk;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + namesRva);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal) || names->u1.AddressOfData >= imageSize) continue;
            auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            void* replacement = replacementFor(kind, reinterpret_cast<const char*>(byName->Name));
            if (!replacement) continue;
            DWORD old = 0;
            if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &old)) continue;
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old, &old);
            ++patched;
        }
    }
    return patched;
}

}  // namespace

void fixPluginClock(const std::string& pluginPath, const LocalClock& clock) {
    std::tm t{};
    t.tm_year = clock.year - 1900;
    t.tm_mon = clock.month - 1;
    t.tm_mday = clock.day;
    t.tm_hour = clock.hour;
    t.tm_min = clock.minute;
    t.tm_sec = clock.second;
    t.tm_isdst = -1;
    // This program's runtime converts the local time as the plug-in's will convert it back.
    __time64_t when = _mktime64(&t);
    if (when < 0 || when > INT32_MAX) throw FxhostError("--clock must be a local date and time from 1970 to 2037", 2);
    if (t.tm_hour != clock.hour || t.tm_min != clock.minute || t.tm_mday != clock.day)
        throw FxhostError("--clock: that local time does not exist in this computer's time zone", 2);
    g_fixed = when;
    HMODULE module = GetModuleHandleW(fullPathOf(fromUtf8(pluginPath)).c_str());
    if (!module) throw FxhostError("--clock: " + pluginPath + " is not loaded");
    patchImports(module);
}
