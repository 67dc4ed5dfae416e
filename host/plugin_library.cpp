/*
 * Builds a PluginLibrary around two entry points linked into the program, with no module to free.
 * Off Windows, loading by path always fails with an explaining error.
 */
#include "host/test_host.h"

std::unique_ptr<PluginLibrary> PluginLibrary::fromFunctions(FxRegisterEffectsFn registerEffects,
                                                            FxCreateEffectFn createEffect) {
    std::unique_ptr<PluginLibrary> plugin(new PluginLibrary);
    plugin->register_ = registerEffects;
    plugin->create_ = createEffect;
    // Stands in for a file path, since no file was loaded.
    plugin->path_ = "(linked in)";
    return plugin;
}

#ifndef _WIN32
// Plug-in libraries are Windows libraries; natively only linked-in plug-ins run.
std::unique_ptr<PluginLibrary> PluginLibrary::load(const std::string& path, std::string& error) {
    error = "cannot load " + path + ": plug-in libraries load only on Windows";
    return nullptr;
}

PluginLibrary::~PluginLibrary() = default;
#endif
