// fxhost validate PLUGIN [--json] [--timeout SECONDS]: runs every check of validate_checks.cpp on a
// plug-in, each in a child process (fxhost's hidden "validate-check" command), so that a plug-in
// that crashes or hangs is reported as a failure of that check and the run goes on. Each child runs
// with the plug-in's diagnostic log switched on (foundation/diagnostic_channel.h), so that a fault
// of a filter that the plug-in contained fails the check too.
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/diagnostic_channel.h"
#include "host/frame_io.h"
#include "host/fxhost/validate.h"

namespace {

constexpr int kSkipped = 77;  // the child's exit code for a check that does not apply

// When the session check fails, the same session through one instance alone tells whether the
// effect keeps state for the whole module (a buffer or table that one instance's start sizes for
// all of them), which a second instance of another size disturbs: an editor runs a preview instance
// beside the render instance, the reference host of filter modules never does.
const ValidateCheck kSessionAlone{"session-alone", "the session through one instance alone", checkSessionAlone,
                                  false};
constexpr const char* kKeepsModuleState =
    "; through one instance alone the session passes: the effect keeps state for the whole module (a buffer or "
    "table that one instance sizes for all), which two instances of different sizes side by side disturb";

struct Outcome {
    const ValidateCheck* check;
    std::string result;  // "pass", "fail" or "skip"
    std::string detail;
};

std::string lastLine(const std::string& output, std::string& tag) {
    std::string text = output;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    size_t from = 0;
    for (size_t p = text.size(); p-- > 0;)
        if (text[p] == '\n') {
            from = p + 1;
            break;
        }
    std::string line = text.substr(from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    tag = line.substr(0, 5);
    return line.size() > 5 ? line.substr(5) : "";
}

// The first line of a diagnostic log that reports a filter's fault, from its mark on; "" when none.
std::string firstFaultLine(const std::string& log) {
    const size_t at = log.find(kFilterFaultMark);
    if (at == std::string::npos) return "";
    const size_t end = log.find_first_of("\r\n", at);
    return log.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

Outcome runCheck(const ValidateCheck& check, const std::string& plugin, unsigned timeoutMs) {
    Outcome o{&check, "fail", ""};
    const std::string log = newTemporaryFile();
    setEnvironmentVariable(kDiagnosticLogVariable, log);
    ChildResult child = runSelf({"validate-check", plugin, check.name}, timeoutMs);
    setEnvironmentVariable(kDiagnosticLogVariable, "");
    std::vector<uint8_t> bytes;
    std::string unread;
    const std::string fault = !log.empty() && readWholeFile(log, bytes, unread)
                                  ? firstFaultLine(std::string(bytes.begin(), bytes.end()))
                                  : "";
    if (!log.empty()) removeFile(log);
    std::string tag;
    std::string line = lastLine(child.output, tag);
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", unsigned(child.exitCode));
    if (!child.started) {
        o.detail = child.output;
    } else if (child.timedOut) {
        o.detail = "did not finish within " + std::to_string(timeoutMs / 1000) + " s";
    } else if (child.exitCode == 0 && tag == "PASS " && !fault.empty()) {
        o.detail = "a filter faulted and the plug-in went on: \"" + fault + "\"";
    } else if (child.exitCode == 0 && tag == "PASS ") {
        o.result = "pass";
        o.detail = line;
    } else if (child.exitCode == kSkipped && tag == "SKIP ") {
        o.result = "skip";
        o.detail = line;
    } else if (tag == "FAIL ") {
        o.detail = line;
    } else if (child.exitCode >= 0xC0000000u || child.exitCode == 0xE06D7363u) {
        o.detail = std::string("the plug-in crashed (exception ") + code + ")";
    } else {
        o.detail = std::string("the check ended with exit code ") + std::to_string(child.exitCode) +
                   (line.empty() ? "" : ": " + line);
    }
    return o;
}

}  // namespace

int runValidate(const std::vector<std::string>& args) {
    Options options(args, 1, {"timeout"}, {"json"}, "fxhost validate PLUGIN [--json] [--timeout SECONDS]");
    const std::string& plugin = options.positional(0);
    unsigned timeoutMs = unsigned(parseInteger(options.value("timeout", "120"), 1, 3600, "--timeout")) * 1000;
    bool json = options.has("json");
    std::vector<Outcome> outcomes;
    int passed = 0, failed = 0, skipped = 0;
    if (!json) std::printf("fxhost validate %s\n", plugin.c_str());
    for (const ValidateCheck& check : validateChecks()) {
        if (!json) std::fflush(stdout);
        Outcome o = runCheck(check, plugin, timeoutMs);
        if (o.result == "fail" && std::string(check.name) == "session" &&
            runCheck(kSessionAlone, plugin, timeoutMs).result == "pass")
            o.detail += kKeepsModuleState;
        (o.result == "pass" ? passed : o.result == "skip" ? skipped : failed)++;
        if (!json)
            std::printf("%-4s  %-16s %s: %s\n", o.result == "fail" ? "FAIL" : o.result.c_str(), check.name, check.what,
                        o.detail.c_str());
        outcomes.push_back(o);
    }
    int total = int(outcomes.size());
    if (json) {
        std::printf("{\"plugin\": %s, \"checks\": [", jsonString(plugin).c_str());
        for (size_t i = 0; i < outcomes.size(); ++i)
            std::printf("%s\n  {\"name\": %s, \"what\": %s, \"result\": \"%s\", \"detail\": %s}", i ? "," : "",
                        jsonString(outcomes[i].check->name).c_str(), jsonString(outcomes[i].check->what).c_str(),
                        outcomes[i].result.c_str(), jsonString(outcomes[i].detail).c_str());
        std::printf("\n], \"passed\": %d, \"failed\": %d, \"skipped\": %d}\n", passed, failed, skipped);
    } else {
        std::printf("%d checks: %d passed, %d failed, %d skipped\n", total, passed, failed, skipped);
    }
    std::fflush(stdout);
    return failed ? 1 : 0;
}

// fxhost validate-check PLUGIN CHECK: one check, in the child process. Prints one last line
// "PASS note", "FAIL reason" or "SKIP reason"; exits 0, 1 or 77.
int runValidateCheck(const std::vector<std::string>& args) {
    prepareChildProcess();
    Options options(args, 2, {}, {}, "fxhost validate-check PLUGIN CHECK");
    const std::string& plugin = options.positional(0);
    std::vector<ValidateCheck> checks = validateChecks();
    checks.push_back(kSessionAlone);
    for (const ValidateCheck& check : checks) {
        if (options.positional(1) != check.name) continue;
        if (check.needsConcurrentCalls && libraryExports(plugin, "VirtualdubFilterModuleInit2")) {
            std::printf("\nSKIP the plug-in hosts filter modules, which expect one call at a time\n");
            return kSkipped;
        }
        try {
            std::string note = check.run(plugin);
            std::fflush(stdout);
            std::printf("\nPASS %s\n", note.c_str());
            return 0;
        } catch (const std::exception& e) {
            std::fflush(stdout);
            std::printf("\nFAIL %s\n", e.what());
            return 1;
        }
    }
    throw FxhostError("no check named \"" + options.positional(1) + "\"", 2);
}
