// Discovery: the internal module, then every ".vdf" file in the bridge's own folder, each loaded,
// initialised through its entry point and given its descriptor. Runs once per process, on the
// first call of a host export.
#include <windows.h>

#include <memory>
#include <new>
#include <string>

#include "bridge/bridge_log.h"
#include "bridge/descriptor.h"
#include "bridge/discovery.h"
#include "bridge/guarded_call.h"
#include "bridge/module_call.h"
#include "bridge/module_registry.h"
#include "bridge/name_guid.h"
#include "bridge/vdub_host.h"

// {3F8E5A21-6C4D-4B9E-A7D2-1E0C9B6F4A53}
const FxGuid kInternalModuleFallbackGuid = {0x3F8E5A21, 0x6C4D, 0x4B9E, {0xA7, 0xD2, 0x1E, 0x0C, 0x9B, 0x6F, 0x4A, 0x53}};

namespace {

constexpr const char* kEntryPointName = "VirtualdubFilterModuleInit2";
// Paths must fit the platform's classic buffer of 260 characters, terminator included.
constexpr size_t kPathBufferChars = 260;
constexpr const wchar_t* kDashes = L"   ----------------------------------";


bool fitsPathBuffer(const std::wstring& path) { return path.size() < kPathBufferChars; }

// The path with its last three characters replaced by "XML" (Korvex.fex gives Korvex.XML).
std::wstring descriptorPathFor(const std::wstring& path) { return path.substr(0, path.size() - 3) + L"XML"; }

bool endsWithVdf(const wchar_t* name, size_t n) {
    return n > 4 && CompareStringOrdinal(name + n - 4, 4, L".vdf", 4, TRUE) == CSTR_EQUAL;
}

std::unique_ptr<VDubModuleInstance> newRecord(void* bridgeModule) {
    auto record = std::make_unique<VDubModuleInstance>();
    record->filterModule.next = reinterpret_cast<FilterModule*>(record.get());
    record->filterModule.hInstModule = bridgeModule;
    return record;
}

// The module's entry point, in which it registers its filter. False when it did not return (the
// fault is logged); otherwise `result` is what it returned.
bool callEntryPoint(VDubModuleInstance& record, const std::wstring& name, int& result) {
    int version = kVDFilterVersion, compatible = kVDFilterCompatibleVersion;
    GuardOutcome outcome;
    if (callModule(record, outcome, [&] {
            result = record.filterModule.initProc(&record.filterModule, filterFunctions(), version, compatible);
        }))
        return true;
    logFilterFault(0, outcome, L"VDF-ModuleInit: %ls", name.c_str());
    return false;
}

void appendToRegistry(std::unique_ptr<VDubModuleInstance> record) {
    record->definition.def.module = &record->filterModule;
    ModuleRegistry().push_back(record.release());
}

// Loads one module file into a prepared record: 0 when the record is usable, 1 when it is to be
// discarded. A library once loaded stays loaded.
int loadModule(VDubModuleInstance& record, const std::wstring& modulePath, const std::wstring& descriptorBase) {
    int result = 1;
    bool entryReturned = true;
    GuardOutcome outcome;
    const bool completed = callModule(record, outcome, [&] {  // loading runs the module's own start-up code
        // No error dialogs from the system for a file that is not a loadable library.
        DWORD previousMode = 0;
        SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previousMode);
        HMODULE library = LoadLibraryW(modulePath.c_str());
        SetThreadErrorMode(previousMode, nullptr);
        record.filterModule.hInstModule = library;
        if (library == nullptr) return;
        record.filterModule.initProc =
            reinterpret_cast<FilterModuleInitProc>(reinterpret_cast<void*>(GetProcAddress(library, kEntryPointName)));
        if (record.filterModule.initProc == nullptr) return;
        int entryResult = 1;
        entryReturned = callEntryPoint(record, modulePath, entryResult);
        if (!entryReturned || entryResult != 0) return;
        record.fromFile = true;
        record.descriptorPath = descriptorBase + L"XML";
        bridgeLog().Write(0, L"Read XML-File: ");
        readDescriptor(record);
        if (parseGuid(record.descriptor.guidText, record.effectGuid)) {
            bridgeLog().Write(0, L"Load Module: GUID: %ls", record.descriptor.guidText.c_str());
        } else {
            // No GUID of its own: one derived from the file name, the same in every run.
            const size_t slash = modulePath.find_last_of(L"\\/");
            record.effectGuid = moduleFileGuid(modulePath.substr(slash == std::wstring::npos ? 0 : slash + 1));
            bridgeLog().Write(0, L"Load Module: GUID from file name: %ls", formatGuid(record.effectGuid).c_str());
        }
        result = 0;
    });
    if (!completed || !entryReturned) {
        bridgeLog().Write(0, L"*** ERROR *** Read XML-File: ");
        return 1;
    }
    return result;
}

// The internal module: the bridge's own entry point and its descriptor beside the bridge.
// Returns the entry point's result (1 when it is missing or ended by an exception).
int addInternalModule(void* bridgeModule, const std::wstring& bridgePath) {
    auto init = reinterpret_cast<FilterModuleInitProc>(
        reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(bridgeModule), kEntryPointName)));
    if (init == nullptr) return 1;
    std::unique_ptr<VDubModuleInstance> record = newRecord(bridgeModule);
    record->filterModule.initProc = init;
    record->keepsSourceAlpha = true;  // the red/green/blue filter copies each pixel's alpha
    bridgeLog().Write(0, L" ");
    bridgeLog().Write(0, kDashes);
    bridgeLog().Write(0, L"  DllMain-new VDubModuleInstance Internal");

    int result = 1;
    callEntryPoint(*record, bridgePath, result);  // registered whatever it returns
    GuardOutcome outcome;

    if (fitsPathBuffer(bridgePath) && bridgePath.size() >= 3) {
        record->descriptorPath = descriptorPathFor(bridgePath);
        bridgeLog().Write(0, L"Read XML-File: ");
        if (!guardedCall(outcome, [&] { readDescriptor(*record); })) {
            bridgeLog().Write(0, L"*** ERROR *** Read XML-File: ");
            return result;  // the internal record is discarded
        }
    }
    if (parseGuid(record->descriptor.guidText, record->effectGuid)) {
        bridgeLog().Write(0, L"SRC Module: GUID: %ls", record->descriptor.guidText.c_str());
    } else {
        record->effectGuid = kInternalModuleFallbackGuid;
        bridgeLog().Write(0, L"SRC Module: GUID internal");
    }
    appendToRegistry(std::move(record));
    bridgeLog().Write(0, kDashes);
    bridgeLog().Write(0, L" ");
    return result;
}

// One ".vdf" entry of the scan; returns loadModule's result.
int addFileModule(void* bridgeModule, const std::wstring& folder, const std::wstring& name) {
    std::unique_ptr<VDubModuleInstance> record = newRecord(bridgeModule);
    bridgeLog().Write(0, L" ");
    bridgeLog().Write(0, kDashes);
    bridgeLog().Write(0, L"DllMain-new VDubModuleInstance DLL");
    const std::wstring modulePath = folder + name;
    int r = 1;
    if (fitsPathBuffer(modulePath)) r = loadModule(*record, modulePath, modulePath.substr(0, modulePath.size() - 3));
    else bridgeLog().Write(0, L"*** ERROR *** path too long: %ls", modulePath.c_str());
    if (r == 0) appendToRegistry(std::move(record));
    bridgeLog().Write(0, kDashes);
    bridgeLog().Write(0, L" ");
    return r;
}

BOOL CALLBACK discoverThisLibrary(PINIT_ONCE, PVOID, PVOID*) {
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&discoverThisLibrary), &self))
        return TRUE;
    std::wstring path(32768, L'\0');
    const DWORD n = GetModuleFileNameW(self, path.data(), DWORD(path.size()));
    if (n == 0 || n >= path.size()) return TRUE;
    path.resize(n);
    try {
        runDiscovery(self, path);
    } catch (...) {
        // Out of memory: the registry keeps what was complete.
    }
    return TRUE;
}

}  // namespace

void runDiscovery(void* bridgeModule, const std::wstring& bridgePath) {
    bridgeLog().Write(0, L" ");
    logBanner(0, L"DllMain Start");
    EnableCpuFeatures(DetectCpuFeatures());
    FilterPreview::setButtonTextSetter(
        [](VDHwnd button, const char* text) { SetWindowTextA(static_cast<HWND>(button), text); });

    int lastResult = addInternalModule(bridgeModule, bridgePath);

    const size_t slash = bridgePath.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : bridgePath.substr(0, slash + 1);
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((folder + L"*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            entry.cFileName[MAX_PATH - 1] = L'\0';
            const size_t n = wcslen(entry.cFileName);
            if (!endsWithVdf(entry.cFileName, n)) continue;
            try {
                lastResult = addFileModule(bridgeModule, folder, std::wstring(entry.cFileName, n));
            } catch (...) {
                // The entry's record is gone; the scan goes on.
                lastResult = 1;
            }
        } while (FindNextFileW(search, &entry));
        FindClose(search);
    }
    bridgeLog().Write(0, L"DLLMain - InitProc Result: %d", lastResult);
    bridgeLog().Write(0, kLogStars);
}

void ensureDiscovery() {
    static INIT_ONCE once = INIT_ONCE_STATIC_INIT;
    InitOnceExecuteOnce(&once, discoverThisLibrary, nullptr, nullptr);
}
