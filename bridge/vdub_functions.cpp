// The callback table handed to every filter module, and the processor-feature word behind it.
#include <algorithm>
#include <cstring>
#include <string>

#include "bridge/bridge_log.h"
#include "bridge/module_registry.h"
#include "bridge/vdub_host.h"

namespace {

uint32_t gEnabledFeatures = 0;


FilterDefinition* VDCALL addFilter(FilterModule* fm, FilterDefinition* fd, int fd_len) {
    bridgeLog().Write(0, L"VDF-FilterAdd");
    if (fm == nullptr || fm->next == nullptr) return nullptr;
    FilterDefinitionCopy& copy = VDubModuleInstance::fromModule(fm)->definition;
    std::memset(&copy.def, 0, sizeof copy.def);
    copy.name.clear();
    copy.desc.clear();
    if (fd != nullptr && fd_len > 0) {
        std::memcpy(&copy.def, fd, std::min<size_t>(size_t(fd_len), sizeof copy.def));
        // The stored definition points to the owned texts, which live as long as the record.
        if (copy.def.name != nullptr) {
            copy.name = copy.def.name;
            copy.def.name = copy.name.c_str();
        }
        if (copy.def.desc != nullptr) {
            copy.desc = copy.def.desc;
            copy.def.desc = copy.desc.c_str();
        }
    }
    return &copy.def;
}

void VDCALL removeFilter(FilterDefinition*) {}

bool VDCALL isFPUEnabled() {
    bridgeLog().Write(0, L"isFPUenabled");
    return (gEnabledFeatures & kCpuHasFpu) != 0;
}

bool VDCALL isMMXEnabled() {
    bridgeLog().Write(0, L"isMMXenabled");
    return (gEnabledFeatures & kCpuHasMmx) != 0;
}

void VDCALL InitVTables(FilterVTbls* tables) {
    if (tables == nullptr) return;
    static VDubBitmap prototype;
    tables->pvtblVBitmap = *reinterpret_cast<void**>(&prototype);
}

void VDCALL ExceptOutOfMemory() { bridgeLog().Write(0, L"FilterThrowExceptMemory"); }

void VDCALL Except(const char* format, ...) {
    // The filter's text is logged as written; its arguments are not expanded.
    std::wstring text;
    for (const char* c = format; c != nullptr && *c != '\0'; ++c) text.push_back(wchar_t(static_cast<unsigned char>(*c)));
    bridgeLog().Write(0, L"FilterThrowExcept: %ls", text.c_str());
}

long VDCALL getCPUFlags() {
    bridgeLog().Write(0, L"FilterGetCPUFlags");
    return long(gEnabledFeatures);
}

long VDCALL getHostVersionInfo(char* buf, int len) {
    bridgeLog().Write(0, L"FilterGetHostVersionInfo");
    if (buf != nullptr && len > 0) {
        const size_t n = std::min(std::strlen(kHostVersionText), size_t(len) - 1);
        std::memcpy(buf, kHostVersionText, n);
        buf[n] = '\0';
    }
    return kHostBuildNumber;
}

const FilterFunctions kFunctions = {
    addFilter, removeFilter, isFPUEnabled, isMMXEnabled, InitVTables,
    ExceptOutOfMemory, Except, getCPUFlags, getHostVersionInfo,
};

}  // namespace

const FilterFunctions* filterFunctions() { return &kFunctions; }

uint32_t EnableCpuFeatures(uint32_t features) {
    gEnabledFeatures = features;
    return features;
}

uint32_t enabledCpuFeatures() { return gEnabledFeatures; }
