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
    const char* what;                          // one line for the report
    std::string (*run)(const std::string& plugin);  // a short note on success; throws CheckFailure
    bool needsConcurrentCalls;                 // skipped for plug-ins that host filter modules
};
const std::vector<ValidateCheck>& validateChecks();
