// Windows glue of fxhost: runs fxhost itself as a child process (for checks that may crash) and
// reports how the child ended.
#include <windows.h>

#include <algorithm>

#include "foundation/win_paths.h"
#include "host/fxhost/fxhost.h"
#include "host/utf8.h"

namespace {

// A command-line argument quoted so that the child's CommandLineToArgvW gives it back unchanged.
std::wstring quoted(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

// An exception nobody handles ends the process at once with the exception's code, without the
// system's crash dialog or debugger, so that the parent can report it.
LONG WINAPI endWithExceptionCode(EXCEPTION_POINTERS* info) {
    TerminateProcess(GetCurrentProcess(), info->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void prepareChildProcess() {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(endWithExceptionCode);
}

ChildResult runSelf(const std::vector<std::string>& args, unsigned timeoutMs) {
    ChildResult result;
    const std::wstring self = moduleFilePath(nullptr);
    if (self.empty()) {
        result.output = "cannot find fxhost's own program file";
        return result;
    }
    std::wstring commandLine = quoted(self);
    for (const std::string& a : args) commandLine += L" " + quoted(fromUtf8(a));

    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
        result.output = "cannot make a pipe";
        return result;
    }
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    HANDLE nul =
        CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION process{};
    std::vector<wchar_t> mutableLine(commandLine.begin(), commandLine.end());
    mutableLine.push_back(0);
    // A system under heavy load can refuse a start for a moment (Wine then says error 1359): a few
    // more tries before the check is failed for it.
    BOOL started = FALSE;
    DWORD startError = 0;
    for (int attempt = 0; attempt < 4 && !started; ++attempt) {
        if (attempt > 0) Sleep(250);
        started = CreateProcessW(self.c_str(), mutableLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                 nullptr, &startup, &process);
        if (!started) startError = GetLastError();
    }
    CloseHandle(writeEnd);
    if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
    if (!started) {
        CloseHandle(readEnd);
        result.output = "cannot start a child process (error " + std::to_string(startError) + ")";
        return result;
    }
    result.started = true;
    // The output is drained while the child runs and once more when it has ended. End of file is not
    // awaited: a process that the child starts (Wine starts its desktop process that way) may inherit
    // the pipe and keep it open long after the child is gone.
    auto drain = [&] {
        DWORD available = 0;
        char buffer[4096];
        while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
            DWORD got = 0;
            if (!ReadFile(readEnd, buffer, std::min<DWORD>(available, sizeof buffer), &got, nullptr) || got == 0) break;
            result.output.append(buffer, got);
        }
    };
    ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        drain();
        if (WaitForSingleObject(process.hProcess, 10) == WAIT_OBJECT_0) break;
        if (GetTickCount64() >= deadline) {
            result.timedOut = true;
            TerminateProcess(process.hProcess, 1);
            WaitForSingleObject(process.hProcess, INFINITE);
            break;
        }
    }
    drain();
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    result.exitCode = code;
    CloseHandle(readEnd);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return result;
}

bool libraryExports(const std::string& path, const char* name) {
    // Mapped without its start-up code: a bridge would discover its modules, and they would stay
    // loaded after it, for a bridge loaded again in this process to find.
    HMODULE module = LoadLibraryExW(fromUtf8(path).c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    if (!module) return false;
    bool found = GetProcAddress(module, name) != nullptr;
    FreeLibrary(module);
    return found;
}
