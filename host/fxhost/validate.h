#pragma once
// The checks of `fxhost validate`, each run in a child process of its own.
#include <stdexcept>
#include <string>
#include <vector>

#include "host/fxhost/fxhost.h"

struct CheckFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ValidateCheck {
    const char* name;
    const char* what;                               // one line for the report
    std::string (*run)(const std::string& plugin);  // a short note on success; throws CheckFailure
    bool needsConcurrentCalls;                      // skipped for plug-ins that host filter modules
};
const std::vector<ValidateCheck>& validateChecks();

// --- what the checks share (validate_checks.cpp) -------------------------------------------------
[[noreturn]] void fail(const std::string& message);  // throws CheckFailure
void require(bool condition, const std::string& message);
std::string guidText(const FxGuid& g);

// The plug-in loaded and registered, with the GUIDs of its effects.
struct Loaded {
    TestHost host;
    std::unique_ptr<PluginLibrary> plugin;
    std::vector<FxGuid> guids;
};
std::unique_ptr<Loaded> load(const std::string& path);
std::unique_ptr<HostedEffect> start(Loaded& l, const FxGuid& guid);  // created, initialised, parameters made
void requireCleanReferences(TestHost& host);
void fillPattern(HostImage& image, int32_t seed);
std::string sizeText(const ImageSpec& s);
ImageSpec specOf(int32_t width, int32_t height, int32_t pad = 0, int32_t origin = kTopLeft, int32_t bits = 32);

// The session check (validate_session.cpp), and the same session through one instance alone, which
// runs when the session check fails.
std::string checkSession(const std::string& plugin);
std::string checkSessionAlone(const std::string& plugin);
