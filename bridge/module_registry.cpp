/*
 * Holds the process-wide list of module records and converts a filter's 8-bit text into wide
 * characters.
 */
#include "bridge/module_registry.h"

#ifdef _WIN32
#include <windows.h>
#endif

std::vector<VDubModuleInstance*>& ModuleRegistry() {
    // Never destroyed: records and module libraries live until the process ends.
    static auto* registry = new std::vector<VDubModuleInstance*>();
    return *registry;
}

std::wstring filterText(const std::string& text) {
    if (text.empty()) return {};
#ifdef _WIN32
    // This call only measures the wide length; a failed conversion gives an empty text.
    const int n = MultiByteToWideChar(CP_THREAD_ACP, 0, text.data(), int(text.size()), nullptr, 0);
    if (n <= 0) return {};
    std::wstring wide(size_t(n), L'\0');
    MultiByteToWideChar(CP_THREAD_ACP, 0, text.data(), int(text.size()), wide.data(), n);
    return wide;
#else
    std::wstring wide;
    // The cast through unsigned char keeps bytes above 127 as 128 to 255 rather than negative
    // values.
    for (char c : text) wide.push_back(wchar_t(static_cast<unsigned char>(c)));
    return wide;
#endif
}
