#pragma once
// For Windows tests: the test program's path and folder (where the build puts the plug-ins and
// fixtures beside it), whole files written and read, and a command line run to its end.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The running test program's full path.
inline std::wstring testProgramPath() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::wstring(path, n);
}

// The folder of the running test program, with its trailing separator.
inline std::wstring testProgramDir() {
    std::wstring dir = testProgramPath();
    dir.resize(dir.find_last_of(L"\\/") + 1);
    return dir;
}

inline bool writeWholeFile(const std::wstring& path, const void* data, size_t size) {
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

// The file's bytes; none when it cannot be read.
inline std::vector<uint8_t> readWholeFile(const std::wstring& path) {
    std::vector<uint8_t> bytes;
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (f == nullptr) return bytes;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    return bytes;
}

// Runs the command line, waits for its end and returns its exit code (0xFFFFFFFF: it did not start).
inline DWORD runToEnd(std::wstring commandLine) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return 0xFFFFFFFF;
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0xFFFFFFFF;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code;
}
