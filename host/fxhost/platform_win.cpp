// Windows glue of fxhost: UTF-8 arguments, binary standard streams, temporary files and the
// environment.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <cstdio>

#include "host/fxhost/fxhost.h"
#include "host/utf8.h"

std::vector<std::string> commandLineArguments(int argc, char** argv) {
    std::vector<std::string> args;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) {
        for (int i = 0; i < argc; ++i) args.emplace_back(argv[i]);
        return args;
    }
    for (int i = 0; i < count; ++i) args.push_back(toUtf8(wide[i]));
    LocalFree(wide);
    return args;
}

// Frames piped through fxhost must not go through newline translation.
void setBinaryStdio() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}

std::string newTemporaryFile() {
    wchar_t folder[MAX_PATH + 1];
    wchar_t path[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, folder);
    if (n == 0 || n > MAX_PATH || GetTempFileNameW(folder, L"fxh", 0, path) == 0) return std::string();
    return toUtf8(path);
}

void setEnvironmentVariable(const char* name, const std::string& value) {
    SetEnvironmentVariableW(fromUtf8(name).c_str(), value.empty() ? nullptr : fromUtf8(value).c_str());
}
