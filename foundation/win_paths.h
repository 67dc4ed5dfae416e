#pragma once
// Paths from Windows calls, each in a buffer of the longest path Windows takes (Windows builds only).
#include <windows.h>

#include <string>
#include <vector>

inline constexpr size_t kLongestPathChars = 32767;

// The file a loaded module was loaded from (the program's own for null); empty when Windows cannot
// say, or the path does not fit.
inline std::wstring moduleFilePath(HMODULE module) {
    std::vector<wchar_t> buffer(kLongestPathChars + 1);
    const DWORD n = GetModuleFileNameW(module, buffer.data(), DWORD(buffer.size()));
    if (n == 0 || n >= buffer.size()) return std::wstring();
    return std::wstring(buffer.data(), n);
}

// `named` made whole against the current folder; `named` itself when Windows cannot do so.
inline std::wstring fullPathOf(const std::wstring& named) {
    std::vector<wchar_t> buffer(kLongestPathChars + 1);
    const DWORD n = GetFullPathNameW(named.c_str(), DWORD(buffer.size()), buffer.data(), nullptr);
    return n > 0 && n < buffer.size() ? std::wstring(buffer.data(), n) : named;
}
