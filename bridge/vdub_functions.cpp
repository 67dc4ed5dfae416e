// The callback table handed to every filter module, and the processor-feature word behind it.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "bridge/bridge_log.h"
#include "bridge/guarded_call.h"
#include "bridge/module_registry.h"
#include "bridge/vdub_host.h"

namespace {

uint32_t gEnabledFeatures = 0;

// Copies a module's definition (at most its stated length) and its texts into `copy`.
void storeDefinition(FilterDefinitionCopy& copy, const FilterDefinition* fd, int fd_len) {
    copy.def = FilterDefinition{};
    copy.name.clear();
    copy.desc.clear();
    if (fd == nullptr || fd_len <= 0) return;
    std::memcpy(static_cast<void*>(&copy.def), fd, std::min<size_t>(size_t(fd_len), sizeof copy.def));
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

// Each call registers one more filter of the module: the first fills the module's own record, each
// later one a record of its own, kept by the first. The stored copy's address is the module's
// handle of that filter, and the `filter` of every activation of it.
FilterDefinition* VDCALL addFilter(FilterModule* fm, FilterDefinition* fd, int fd_len) {
    bridgeLog().Write(0, L"VDF-FilterAdd");
    if (fm == nullptr || fm->next == nullptr) return nullptr;
    try {  // nothing of ours is thrown into the module that called
        VDubModuleInstance& first = *VDubModuleInstance::fromModule(fm);
        VDubModuleInstance* target = &first;
        if (first.filtersRegistered > 0) {
            auto later = std::make_unique<VDubModuleInstance>();
            later->filterModule = first.filterModule;
            target = later.get();
            first.laterFilters.push_back(std::move(later));
        }
        ++first.filtersRegistered;
        storeDefinition(target->definition, fd, fd_len);
        return &target->definition.def;
    } catch (...) {
        return nullptr;
    }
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

// Both end the filter's current procedure, as the reference host's errors do: the guard around
// the call catches the refusal and logs the message, and the frame is passed through. Nothing in
// these two frames needs unwinding when the refusal leaves them.
void VDCALL ExceptOutOfMemory() {
    bridgeLog().Write(0, L"FilterThrowExceptMemory");
    refuseGuardedCall(kOutOfMemoryText);
}

void VDCALL Except(const char* format, ...) {
    char message[kFilterMessageMax + 1];
    va_list args;
    va_start(args, format);
    formatFilterText(message, sizeof message, format, args);
    va_end(args);
    bridgeLog().Write(0, L"FilterThrowExcept: %hs", message);
    refuseGuardedCall(message);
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
    addFilter,         removeFilter, isFPUEnabled, isMMXEnabled,       InitVTables,
    ExceptOutOfMemory, Except,       getCPUFlags,  getHostVersionInfo,
};

}  // namespace

const FilterFunctions* filterFunctions() { return &kFunctions; }

size_t formatFilterText(char* out, size_t size, const char* format, va_list args) {
    if (out == nullptr || size == 0) return 0;
    out[0] = '\0';
    if (format == nullptr) return 0;
    // The filter's format, conversion by conversion, with every %n made harmless: it takes its
    // pointer and prints nothing (and one with a * ends the text). A conversion that does not fit
    // whole ends the format.
    char safe[kFilterFormatMax + 1];
    size_t n = 0;
    auto append = [&](const char* text, size_t length) {
        if (n + length > kFilterFormatMax) return false;
        std::memcpy(safe + n, text, length);
        n += length;
        return true;
    };
    for (const char* p = format; *p != '\0';) {
        if (*p != '%') {
            if (!append(p, 1)) break;
            ++p;
            continue;
        }
        const char* q = p + 1;
        int starred = 0;
        while (*q != '\0' && std::strchr("-+ #0'", *q)) ++q;
        if (*q == '*') ++starred, ++q;
        while (*q >= '0' && *q <= '9') ++q;
        if (*q == '.') {
            ++q;
            if (*q == '*') ++starred, ++q;
            while (*q >= '0' && *q <= '9') ++q;
        }
        while (*q != '\0' && std::strchr("hlLqjztIw0123456789", *q)) ++q;
        if (*q == '\0') break;                // a conversion cut short: the text ends before it
        if (*q == 'n' && starred > 0) break;  // a width or precision for %n: nothing sound to print it with
        if (!(*q == 'n' ? append("%.0s", 4) : append(p, size_t(q - p) + 1))) break;
        p = q + 1;
    }
    safe[n] = '\0';
    const int written = std::vsnprintf(out, size, safe, args);
    out[size - 1] = '\0';
    return written < 0 ? 0 : std::min(size_t(written), size - 1);
}

uint32_t EnableCpuFeatures(uint32_t features) {
    gEnabledFeatures = features;
    return features;
}

uint32_t enabledCpuFeatures() { return gEnabledFeatures; }
