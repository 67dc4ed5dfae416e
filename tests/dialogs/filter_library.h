#pragma once
// A filter module library loaded by a test as a host of the filter interface would: its entry point
// called with a callback table whose addFilter keeps a copy of the definition.
#include <windows.h>

#include <string>

#include "bridge/vdub_filter_interface.h"

// The entry point every filter module exports.
inline constexpr const char* kModuleEntryPoint = "VirtualdubFilterModuleInit2";

class FilterLibrary {
public:
    // Loads `file` from the test program's folder and calls its entry point, the export named
    // `entryPoint` (kModuleEntryPoint for a filter module).
    FilterLibrary(const wchar_t* file, const char* entryPoint);
    bool ok() const { return definition_ != nullptr; }
    const std::string& error() const { return error_; }
    FilterDefinition& definition() { return copy_; }
    HMODULE library() const { return library_; }
    int initResult() const { return initResult_; }
    int version() const { return version_; }
    int compatibleVersion() const { return compatible_; }
    FilterModuleInitProc entryPoint() const { return init_; }

private:
    HMODULE library_ = nullptr;
    FilterModuleInitProc init_ = nullptr;
    FilterModule module_{};
    FilterDefinition copy_{};
    FilterDefinition* definition_ = nullptr;
    int initResult_ = -1, version_ = 0, compatible_ = 0;
    std::string error_;
};

// The callback table the tests hand to filters: addFilter copies into the FilterLibrary being set up.
const FilterFunctions* testFilterFunctions();
