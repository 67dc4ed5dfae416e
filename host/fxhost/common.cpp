/*
 * Holds the steps the commands share: loading a plug-in and registering its effects with a fresh
 * test host, picking the effect named by EFFECT, creating and initializing an instance, and
 * applying --set and --opaque options to its parameters. The usual order is chooseEffect, then
 * startEffect on its result, then applyParameterOptions, which ends with setOpaqueOptions. A
 * failure is thrown as FxhostError carrying the library's or host's error text or the failing
 * status. Warnings go to standard error and never stop a run.
 */
#include <cstdio>

#include "foundation/guid.h"
#include "foundation/script_block.h"
#include "host/frame_io.h"
#include "host/fxhost/fxhost.h"
#include "host/utf8.h"

std::unique_ptr<PluginLibrary> loadPlugin(const std::string& path, TestHost& host) {
    std::string error;
    auto plugin = PluginLibrary::load(path, error);
    if (!plugin) throw FxhostError(error);
    int32_t status = host.registerEffects(*plugin);
    // Any status other than kFxOk stops the command, with the plug-in path and the number in the
    // message.
    if (status != kFxOk) throw FxhostError("registerEffects of " + path + " returned status " + std::to_string(status));
    return plugin;
}

LoadedEffect chooseEffect(const std::string& pluginPath, const std::string& effectKey) {
    LoadedEffect loaded;
    // The host is made before the plug-in is loaded because loadPlugin registers the plug-in's
    // effects into it.
    loaded.host = std::make_unique<TestHost>();
    loaded.plugin = loadPlugin(pluginPath, *loaded.host);
    std::string error;
    // The key is a GUID in braces, an exact effect name, or a position in `fxhost list`. When it
    // matches nothing, the host's error text becomes the command's error.
    if (!loaded.host->findEffect(effectKey, loaded.guid, error)) throw FxhostError(error);
    return loaded;
}

std::unique_ptr<HostedEffect> startEffect(LoadedEffect& loaded) {
    std::string error;
    auto effect = loaded.host->createEffect(*loaded.plugin, loaded.guid, error);
    if (!effect) throw FxhostError(error);
    // Initialize must succeed before AllocateParameterSet is called. Either non-kFxOk status
    // throws with its number.
    int32_t status = effect->initialize();
    if (status != kFxOk) throw FxhostError("Initialize returned status " + std::to_string(status));
    status = effect->allocateParameterSet();
    if (status != kFxOk) throw FxhostError("AllocateParameterSet returned status " + std::to_string(status));
    return effect;
}

size_t warnReferenceProblems(TestHost& host) {
    auto problems = host.referenceProblems();
    for (const auto& p : problems) warn(p);
    return problems.size();
}

void warn(const std::string& message) { std::fprintf(stderr, "fxhost: warning: %s\n", message.c_str()); }

std::vector<OpaqueOption> setOpaqueOptions(const Options& options, HostedEffect& effect, bool warnings) {
    std::vector<OpaqueOption> set;
    std::string error;
    for (const std::string& given : options.values("opaque")) {
        auto [id, file] = parseAssignment(given, "--opaque", "ID=FILE");
        std::vector<uint8_t> bytes;
        if (!readWholeFile(file, bytes, error)) throw FxhostError(error);
        if (!effect.setOpaque(id, bytes, error)) throw FxhostError(error);
        HostParameter* p = effect.paramSet().find(id);
        // The default value's length is the size the effect gave the parameter when it created it.
        // A length of 0 disables the size check below.
        const size_t expected = p->defaultValue->bytes.size();
        // A filter's settings kept as its script call are as long as the call.
        const bool script = isScriptBlock(bytes.data(), bytes.size()) ||
                            isScriptBlock(p->defaultValue->bytes.data(), expected);
        // Script-block settings are exempt because their length follows the script call. Example:
        // a 16-byte default given a 20-byte file warns "16 bytes expected, 20 given".
        if (warnings && expected != 0 && expected != bytes.size() && !script)
            warn("--opaque " + given + ": " + std::to_string(expected) + " bytes expected, " +
                 std::to_string(bytes.size()) + " given (the effect made \"" + toUtf8(p->name) + "\" " +
                 std::to_string(expected) + " bytes long)");
        // Records dataReads as it stands now, so OpaqueOption::read() can later tell whether the
        // effect has fetched the block since.
        set.push_back({given, toUtf8(p->name), p->current, p->current->dataReads});
    }
    return set;
}

namespace {

// "outside the range 0..100" when the parameter's value lies outside the range or list the effect gave it
// (a range of all zeros, or a list of no entries, is none); "" otherwise.
std::string outsideText(const HostParameter& p) {
    auto range = [](const auto& r, double v) -> std::string {
        // A range counts as given when any of minimum, maximum or step is nonzero. The bounds are
        // inclusive: with 0..100, the value 100 passes and 150 gives "outside the range 0..100".
        const bool given = r.minimum != 0 || r.maximum != 0 || r.step != 0;
        if (!given || (v >= double(r.minimum) && v <= double(r.maximum))) return "";
        return "outside the range " + formatNumber(double(r.minimum)) + ".." + formatNumber(double(r.maximum));
    };
    switch (p.kind) {
        case kFxParamLong: return range(p.longRange, p.current->integer);
        case kFxParamDouble: return range(p.doubleRange, p.current->real);
        case kFxParamEnum:
            // A list of 4 entries allows 0..3, so the value 4 gives "outside the list's entries
            // 0..3". An entryCount of 0 or less means there is no list.
            if (p.entryCount <= 0 || (p.current->integer >= 0 && p.current->integer < p.entryCount)) return "";
            return "outside the list's entries 0.." + std::to_string(p.entryCount - 1);
        default: return "";
    }
}

}  // namespace

std::vector<OpaqueOption> applyParameterOptions(HostedEffect& effect, const Options& options, bool warnings) {
    std::string error;
    // Options are applied in the order given. The value is stored before the range check, so a
    // warning never keeps a value from being set.
    for (const std::string& s : options.values("set")) {
        auto [id, value] = parseAssignment(s, "--set", "ID=VALUE");
        if (!effect.setValue(id, value, error)) throw FxhostError(error);
        const HostParameter& p = *effect.paramSet().find(id);
        const std::string outside = outsideText(p);
        if (warnings && !outside.empty())
            warn("--set " + s + ": " + value + " is " + outside + ", what fxhost params shows for \"" + toUtf8(p.name) +
                 "\"; set all the same");
    }
    return setOpaqueOptions(options, effect, warnings);
}
