#pragma once
// For Windows tests: shipped sets put into a folder as users install them, from beside the test
// program (the build's out/). The sets are named once, in the top-level CMakeLists.txt, which
// generates shipped::bridge, shipped::oldfilm, ... (a test takes them through fx_test_uses_sets).
#include <windows.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <span>
#include <string>

#include "generated/shipped_sets.h"
#include "tests/support/win_child.h"

using ShippedSet = std::span<const wchar_t* const>;

namespace shipped_detail {
inline std::wstring withSeparator(const std::wstring& folder) {
    return folder.empty() || folder.back() == L'\\' || folder.back() == L'/' ? folder : folder + L"\\";
}
}  // namespace shipped_detail

// Copies every file of the sets into FOLDER; fails naming the first file that cannot be copied.
inline ::testing::AssertionResult installSets(const std::wstring& folder, std::initializer_list<ShippedSet> sets) {
    const std::wstring from = testProgramDir(), to = shipped_detail::withSeparator(folder);
    for (ShippedSet set : sets)
        for (const wchar_t* name : set)
            if (!CopyFileW((from + name).c_str(), (to + name).c_str(), FALSE)) {
                const std::wstring path = from + name;
                return ::testing::AssertionFailure()
                       << "the shipped file " << std::string(path.begin(), path.end()) << " cannot be copied into "
                       << std::string(to.begin(), to.end()) << " (error " << GetLastError() << ")";
            }
    return ::testing::AssertionSuccess();
}

// Removes the sets' files from FOLDER.
inline void removeSets(const std::wstring& folder, std::initializer_list<ShippedSet> sets) {
    const std::wstring to = shipped_detail::withSeparator(folder);
    for (ShippedSet set : sets)
        for (const wchar_t* name : set) DeleteFileW((to + name).c_str());
}
