// Loading a plug-in library as the editor does: by path, then its two decorated exports.
#include <windows.h>

#include <vector>

#include "foundation/win_paths.h"
#include "host/host_objects.h"
#include "host/test_host.h"
#include "host/utf8.h"

std::unique_ptr<PluginLibrary> PluginLibrary::load(const std::string& path, std::string& error) {
    // The file the caller named, relative to the current folder: a bare name would otherwise be
    // looked for in the program's own folder first.
    const std::wstring wide = fullPathOf(fromUtf8(path));
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        error = "no such file: " + path;
        return nullptr;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        error = "not a plug-in library (a folder): " + path;
        return nullptr;
    }
    // No message box from the system when the file is not a library.
    UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE module = LoadLibraryExW(wide.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    DWORD code = GetLastError();
    SetErrorMode(oldMode);
    if (!module) {
        error = "not a library that Windows can load (error " + std::to_string(code) + "): " + path;
        return nullptr;
    }
    auto reg =
        reinterpret_cast<FxRegisterEffectsFn>(reinterpret_cast<void*>(GetProcAddress(module, "_registerEffects@8")));
    auto create =
        reinterpret_cast<FxCreateEffectFn>(reinterpret_cast<void*>(GetProcAddress(module, "_createEffect@4")));
    if (!reg || !create) {
        FreeLibrary(module);
        error = std::string("not an effect plug-in (no ") + (reg ? "_createEffect@4" : "_registerEffects@8") +
                " export): " + path;
        return nullptr;
    }
    std::unique_ptr<PluginLibrary> plugin(new PluginLibrary);
    plugin->module_ = module;
    plugin->register_ = reg;
    plugin->create_ = create;
    plugin->path_ = path;
    return plugin;
}

PluginLibrary::~PluginLibrary() {
    if (module_) FreeLibrary(static_cast<HMODULE>(module_));
}
