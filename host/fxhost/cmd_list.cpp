// fxhost list PLUGIN [--json]: the effects a plug-in registers, then what it says of the filter
// modules and descriptors it hosts.
#include <cstdio>

#include "foundation/guid.h"
#include "host/fxhost/fxhost.h"
#include "host/fxhost/plugin_account.h"
#include "host/utf8.h"

int runList(const std::vector<std::string>& args) {
    Options options(args, 1, {}, {"json"}, commands()[0].usage);
    const DiagnosticCapture capture;  // made before the plug-in, unloaded first
    TestHost host;
    auto plugin = loadPlugin(options.positional(0), host);
    const auto& effects = host.effects();
    if (options.has("json")) {
        std::printf("[");
        for (size_t i = 0; i < effects.size(); ++i) {
            const RegisteredEffect& e = effects[i];
            std::printf(
                "%s\n  {\"index\": %zu, \"name\": %s, \"vendor\": %s, \"description\": %s, \"guid\": %s, "
                "\"version\": %s}",
                i ? "," : "", i, jsonString(toUtf8(e.name)).c_str(), jsonString(toUtf8(e.vendor)).c_str(),
                jsonString(toUtf8(e.description)).c_str(), e.hasGuid ? jsonString(formatGuidA(e.guid)).c_str() : "null",
                jsonString(toUtf8(e.version)).c_str());
        }
        std::printf("%s]\n", effects.empty() ? "" : "\n");
    } else {
        for (size_t i = 0; i < effects.size(); ++i) {
            const RegisteredEffect& e = effects[i];
            std::printf("%zu: %s\n", i, toUtf8(e.name).c_str());
            std::printf("   vendor       %s\n", toUtf8(e.vendor).c_str());
            std::printf("   description  %s\n", toUtf8(e.description).c_str());
            std::printf("   GUID         %s\n", e.hasGuid ? formatGuidA(e.guid).c_str() : "(none)");
            std::printf("   version      %s\n", toUtf8(e.version).c_str());
        }
        if (effects.empty()) std::printf("(no effects registered)\n");
    }
    // What the plug-in said of the modules and descriptors it hosts: after the list, or on standard
    // error beside the JSON.
    std::vector<std::string> lines = accountLines(capture.account());
    // An editor tells effects apart by their GUID alone.
    for (size_t i = 0; i < effects.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (effects[i].hasGuid && effects[j].hasGuid && effects[i].guid == effects[j].guid) {
                lines.push_back("note: effects " + std::to_string(j) + " and " + std::to_string(i) +
                                " share the GUID " + formatGuidA(effects[i].guid) +
                                "; an editor tells effects apart by their GUID, so it offers only one of them");
                break;
            }
    for (const std::string& line : lines) {
        if (options.has("json")) std::fprintf(stderr, "fxhost: %s\n", line.c_str());
        else std::printf("%s\n", line.c_str());
    }
    std::fflush(stdout);
    warnReferenceProblems(host);
    return 0;
}
