// Discovery: the internal module, then every ".vdf" file in the bridge's own folder, each loaded,
// initialised through its entry point and given its descriptors. Runs once per process, on the
// first call of a host export.
#include <windows.h>

#include <cstring>
#include <cwchar>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bridge/bridge_log.h"
#include "bridge/descriptor.h"
#include "bridge/discovery.h"
#include "bridge/guarded_call.h"
#include "bridge/internal_filter_table.h"
#include "bridge/module_call.h"
#include "bridge/module_registry.h"
#include "bridge/name_guid.h"
#include "bridge/vdub_host.h"
#include "foundation/win_paths.h"

namespace {

constexpr const char* kEntryPointName = "VirtualdubFilterModuleInit2";
constexpr const char* kDeinitEntryPointName = "VirtualdubFilterModuleDeinit";
// Paths must fit the platform's classic buffer of 260 characters, terminator included.
constexpr size_t kPathBufferChars = 260;
constexpr const wchar_t* kDashes = L"   ----------------------------------";

bool fitsPathBuffer(const std::wstring& path) { return path.size() < kPathBufferChars; }

std::wstring fileNameOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return path.substr(slash == std::wstring::npos ? 0 : slash + 1);
}

bool endsWithVdf(const wchar_t* name, size_t n) {
    return n > 4 && CompareStringOrdinal(name + n - 4, 4, L".vdf", 4, TRUE) == CSTR_EQUAL;
}

std::unique_ptr<VDubModuleInstance> newRecord(void* bridgeModule) {
    auto record = std::make_unique<VDubModuleInstance>();
    record->filterModule.next = reinterpret_cast<FilterModule*>(record.get());
    record->filterModule.hInstModule = bridgeModule;
    return record;
}

// The module's entry point, in which it registers its filters. False when it did not return (the
// fault is logged); otherwise `result` is what it returned, and the record keeps the interface
// version the module says it needs.
bool callEntryPoint(VDubModuleInstance& record, const std::wstring& name, int& result) {
    int version = kVDHostVersion, compatible = kVDHostCompatibleVersion;
    GuardOutcome outcome;
    if (callModule(record, outcome, [&] {
            result = record.filterModule.initProc(&record.filterModule, filterFunctions(), version, compatible);
        })) {
        record.moduleVersion = version;
        record.compatibleVersion = compatible;
        return true;
    }
    logFilterFault(0, outcome, nullptr, L"VDF-ModuleInit: %ls", name.c_str());
    return false;
}

// A module that needs a newer version of the filter interface than this host speaks, or that was
// built for one older than the oldest it serves, is refused: its deinitialisation is called, and
// one line says why its filters are not offered. True when the module is accepted.
bool acceptInterfaceVersion(const VDubModuleInstance& record, HMODULE library, const std::wstring& name) {
    if (record.compatibleVersion <= kVDHostVersion && record.moduleVersion >= kVDHostCompatibleVersion) return true;
    auto deinit = reinterpret_cast<FilterModuleDeinitProc>(
        reinterpret_cast<void*>(GetProcAddress(library, kDeinitEntryPointName)));
    if (deinit != nullptr) {
        FilterModule* module = const_cast<FilterModule*>(&record.filterModule);
        GuardOutcome outcome;
        callModule(record, outcome, [&] { deinit(module, filterFunctions()); });
    }
    if (record.compatibleVersion > kVDHostVersion)
        bridgeLog().Write(0,
                          L"%ls%ls needs version %d of the filter interface or later; this bridge speaks versions %d "
                          L"to %d: its filters are not offered",
                          kPluginNoteMarkW, name.c_str(), record.compatibleVersion, kVDHostCompatibleVersion,
                          kVDHostVersion);
    else
        bridgeLog().Write(0,
                          L"%ls%ls was built for version %d of the filter interface; this bridge speaks versions %d "
                          L"to %d: its filters are not offered",
                          kPluginNoteMarkW, name.c_str(), record.moduleVersion, kVDHostCompatibleVersion,
                          kVDHostVersion);
    return false;
}

// The records of a module's filters in the order it registered them.
std::vector<VDubModuleInstance*> filtersOf(VDubModuleInstance& first) {
    std::vector<VDubModuleInstance*> all{&first};
    for (const auto& later : first.laterFilters) all.push_back(later.get());
    return all;
}

// The word size a library file was built for, from its PE header: 32, 64, or 0 when it is none.
int libraryBits(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    unsigned char header[4096] = {};
    DWORD got = 0;
    const BOOL read = ReadFile(file, header, sizeof header, &got, nullptr);
    CloseHandle(file);
    if (!read || got < 64 || header[0] != 'M' || header[1] != 'Z') return 0;
    const DWORD pe = DWORD(header[60]) | DWORD(header[61]) << 8 | DWORD(header[62]) << 16 | DWORD(header[63]) << 24;
    if (pe > got - 6 || std::memcmp(header + pe, "PE\0\0", 4) != 0) return 0;
    const unsigned machine = unsigned(header[pe + 4]) | unsigned(header[pe + 5]) << 8;
    return machine == 0x014C ? 32 : machine == 0x8664 ? 64 : 0;
}

// A module built for the other word size is not loaded (some systems load it as a library all the
// same, without its code), and said so once: its filters are not offered.
bool ofOtherWordSize(const std::wstring& modulePath) {
    const int bits = libraryBits(modulePath), mine = int(sizeof(void*) * 8);
    if (bits == 0 || bits == mine) return false;
    bridgeLog().Write(0, L"%ls%ls is a %d-bit module; this %d-bit bridge cannot load it, so its filters are not offered",
                      kPluginNoteMarkW, fileNameOf(modulePath).c_str(), bits, mine);
    return true;
}

// A module that is no library at all is said so once too.
void noteUnloadable(const std::wstring& modulePath, DWORD error) {
    bridgeLog().Write(0, L"%ls%ls cannot be loaded as a library (error %lu), so its filters are not offered",
                      kPluginNoteMarkW, fileNameOf(modulePath).c_str(), static_cast<unsigned long>(error));
}

// A filter's key as part of a file name: characters no file name holds become "_".
std::wstring fileNamePart(const std::string& key) {
    std::wstring part = filterText(key);
    for (wchar_t& c : part)
        if (c < 0x20 || std::wcschr(L"\\/:*?\"<>|", c) != nullptr) c = L'_';
    return part.empty() ? L"_" : part;
}

// Where a filter's descriptor lies and its GUID when the descriptor gives none.
struct FilterIdentity {
    std::wstring descriptorPath;  // empty: the path does not fit, so there is none
    FxGuid fallbackGuid{};
};

// The identities of a module's filters. `base` is the module's path without its last three
// characters (…\Frames. for …\Frames.vdf). The last filter registered is the one a module offered
// when only one filter per module was offered: it keeps that identity, base + "XML" and the GUID of
// the module's file name (`lastFallback`). Every other filter is named by its key: base + key +
// ".XML" and the GUID of file name and key. The bridge's own filters take their row's instead.
std::vector<FilterIdentity> identitiesOf(const std::vector<VDubModuleInstance*>& filters, const std::wstring& base,
                                         const std::wstring& fileName, const FxGuid& lastFallback, bool internal) {
    std::vector<FilterIdentity> identities;
    std::vector<std::string> earlierNames;
    for (size_t i = 0; i < filters.size(); ++i) {
        const FilterDefinition& def = filters[i]->definition.def;
        FilterIdentity id;
        if (internal && def.private_data != nullptr) {
            const auto* row = static_cast<const InternalFilterHosting*>(def.private_data);
            id.descriptorPath = base + row->descriptor;
            id.fallbackGuid = row->fallbackGuid;
        } else if (i + 1 == filters.size()) {
            id.descriptorPath = base + L"XML";
            id.fallbackGuid = lastFallback;
        } else {
            const std::string key = filterKey(filters[i]->definition.name, earlierNames);
            id.descriptorPath = base + fileNamePart(key) + L".XML";
            id.fallbackGuid = moduleFilterGuid(fileName, key);
        }
        if (base.empty() || !fitsPathBuffer(id.descriptorPath)) id.descriptorPath.clear();
        earlierNames.push_back(filters[i]->definition.name);
        identities.push_back(id);
    }
    return identities;
}

// The log lines of a filter's GUID: taken from its descriptor (with the GUID's text), or the fallback.
struct GuidLines {
    const wchar_t* fromDescriptor;
    const wchar_t* fallback;
};
constexpr GuidLines kInternalGuidLines = {L"SRC Module: GUID: %ls", L"SRC Module: GUID internal"};
constexpr GuidLines kFileGuidLines = {L"Load Module: GUID: %ls", L"Load Module: GUID from file name: %ls"};

// Reads a filter's descriptor and sets its effect GUID: the descriptor's, else the fallback. A
// descriptor that cannot be read, or whose GUID is not one, is reported on one line that names the
// file and the reason.
void describeFilter(VDubModuleInstance& record, const FilterIdentity& id, const GuidLines& lines) {
    record.descriptorPath = id.descriptorPath;
    bridgeLog().Write(0, L"Read XML-File: ");
    const DescriptorReading reading = readDescriptor(record);
    if (record.descriptor.settings.WritesSourceAlpha != 0) record.writesSourceAlpha = true;
    const std::wstring filter = filterText(record.definition.name);
    if (parseGuid(record.descriptor.guidText, record.effectGuid)) {
        bridgeLog().Write(0, lines.fromDescriptor, record.descriptor.guidText.c_str());
        return;
    }
    record.effectGuid = id.fallbackGuid;
    const std::wstring guid = formatGuid(record.effectGuid);
    bridgeLog().Write(0, lines.fallback, guid.c_str());
    // A log line holds 255 characters: the file's name and the reason first, its whole path last.
    const std::wstring file = fileNameOf(id.descriptorPath);
    if (reading.status == DescriptorReading::Status::Unreadable)
        bridgeLog().Write(0, L"%ls%ls cannot be read (%ls): \"%ls\" is offered without it - %ls", kDescriptorErrorMarkW,
                          file.c_str(), reading.problem.c_str(), filter.c_str(), id.descriptorPath.c_str());
    else if (!record.descriptor.guidText.empty())
        bridgeLog().Write(
            0,
            L"%ls%ls: \"%.40ls\" in its Property element is not a GUID; \"%ls\" is offered under the GUID "
            L"of its file name - %ls",
            kDescriptorErrorMarkW, file.c_str(), record.descriptor.guidText.c_str(), filter.c_str(),
            id.descriptorPath.c_str());
}

// An editor tells effects apart by their GUID alone: a filter whose GUID a filter before it has
// (two descriptors naming one GUID, two rows of the bridge's own filters with one) is kept in the
// registry, since its module's other filters need its record, but not offered, and reported on one
// line.
void refuseTakenGuid(VDubModuleInstance& record) {
    for (const VDubModuleInstance* earlier : ModuleRegistry()) {
        if (!earlier->offered || !(earlier->effectGuid == record.effectGuid)) continue;
        record.offered = false;
        const std::wstring guid = formatGuid(record.effectGuid);
        const std::wstring name = filterText(record.definition.name), first = filterText(earlier->definition.name);
        const std::wstring file = record.descriptorPath.empty() ? name : fileNameOf(record.descriptorPath);
        bridgeLog().Write(0, L"%ls%ls: the GUID %ls is \"%ls\"'s already; \"%ls\" is not offered - %ls",
                          kDescriptorErrorMarkW, file.c_str(), guid.c_str(), first.c_str(), name.c_str(),
                          record.descriptorPath.c_str());
        return;
    }
}

void appendToRegistry(std::unique_ptr<VDubModuleInstance> first) {
    // Every filter of the module reaches its library through the module's one FilterModule.
    std::vector<std::unique_ptr<VDubModuleInstance>> later = std::move(first->laterFilters);
    FilterModule* module = &first->filterModule;
    first->definition.def.module = module;
    refuseTakenGuid(*first);
    ModuleRegistry().push_back(first.release());
    for (auto& record : later) {
        record->definition.def.module = module;
        refuseTakenGuid(*record);
        ModuleRegistry().push_back(record.release());
    }
}

// Loads one module file into a prepared record: 0 when the record is usable, 1 when it is to be
// discarded. A library once loaded stays loaded.
int loadModule(VDubModuleInstance& record, const std::wstring& modulePath, const std::wstring& descriptorBase) {
    int result = 1;
    bool entryReturned = true;
    GuardOutcome outcome;
    if (ofOtherWordSize(modulePath)) return 1;
    const bool completed = callModule(record, outcome, [&] {  // loading runs the module's own start-up code
        // No error dialogs from the system for a file that is not a loadable library.
        DWORD previousMode = 0;
        SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previousMode);
        HMODULE library = LoadLibraryW(modulePath.c_str());
        const DWORD error = GetLastError();
        SetThreadErrorMode(previousMode, nullptr);
        record.filterModule.hInstModule = library;
        if (library == nullptr) {
            noteUnloadable(modulePath, error);
            return;
        }
        record.filterModule.initProc =
            reinterpret_cast<FilterModuleInitProc>(reinterpret_cast<void*>(GetProcAddress(library, kEntryPointName)));
        if (record.filterModule.initProc == nullptr) return;
        int entryResult = 1;
        entryReturned = callEntryPoint(record, modulePath, entryResult);
        if (!entryReturned || entryResult != 0) return;
        const std::wstring fileName = fileNameOf(modulePath);
        if (!acceptInterfaceVersion(record, library, fileName)) return;
        const std::vector<VDubModuleInstance*> filters = filtersOf(record);
        const std::vector<FilterIdentity> ids =
            identitiesOf(filters, descriptorBase, fileName, moduleFileGuid(fileName), false);
        for (size_t i = 0; i < filters.size(); ++i) {
            filters[i]->fromFile = true;
            filters[i]->compatibleVersion = record.compatibleVersion;
            filters[i]->moduleVersion = record.moduleVersion;
            describeFilter(*filters[i], ids[i], kFileGuidLines);
        }
        result = 0;
    });
    if (!completed || !entryReturned) {
        bridgeLog().Write(0, L"*** ERROR *** Read XML-File: ");
        return 1;
    }
    return result;
}

// The internal module: the bridge's own entry point, which registers the bridge's own filters, each
// with the descriptor and fallback GUID of its row. Returns the entry point's result (1 when it is
// missing or ended by an exception).
int addInternalModule(void* bridgeModule, const std::wstring& bridgePath) {
    auto init = reinterpret_cast<FilterModuleInitProc>(
        reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(bridgeModule), kEntryPointName)));
    if (init == nullptr) return 1;
    std::unique_ptr<VDubModuleInstance> record = newRecord(bridgeModule);
    record->filterModule.initProc = init;
    bridgeLog().Write(0, L" ");
    bridgeLog().Write(0, kDashes);
    bridgeLog().Write(0, L"  DllMain-new VDubModuleInstance Internal");

    int result = 1;
    callEntryPoint(*record, bridgePath, result);  // registered whatever it returns
    const std::vector<VDubModuleInstance*> filters = filtersOf(*record);
    const std::wstring base = bridgePath.size() >= 3 ? bridgePath.substr(0, bridgePath.size() - 3) : std::wstring();
    const std::vector<FilterIdentity> ids =
        identitiesOf(filters, base, fileNameOf(bridgePath), FxGuid{}, true);  // every row names its own
    for (size_t i = 0; i < filters.size(); ++i) {
        const FilterDefinition& def = filters[i]->definition.def;
        filters[i]->compatibleVersion = record->compatibleVersion;
        filters[i]->moduleVersion = record->moduleVersion;
        filters[i]->writesSourceAlpha = def.private_data != nullptr &&
                                        static_cast<const InternalFilterHosting*>(def.private_data)->writesSourceAlpha;
        describeFilter(*filters[i], ids[i], kInternalGuidLines);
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
    const std::wstring path = moduleFilePath(self);
    if (path.empty()) return TRUE;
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
