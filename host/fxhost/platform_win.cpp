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

// Frames piped through fxhost must not go through newline translation; its lines on standard error
// end as a Linux terminal and the launcher's own lines do.
void setBinaryStdio() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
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

namespace {

HANDLE openForQuery(const std::string& path) {
    // No read or write access: a named pipe opened so does not wait for its other end.
    return CreateFileW(fromUtf8(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

std::wstring folderOfFile(const std::string& file) {
    std::wstring wide = fromUtf8(file);
    const size_t slash = wide.find_last_of(L"/\\");
    return slash == std::wstring::npos ? L"." : slash == 0 ? wide.substr(0, 1) : wide.substr(0, slash);
}

volatile LONG g_interrupted = 0;

BOOL WINAPI onControl(DWORD type) {
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT && type != CTRL_CLOSE_EVENT) return FALSE;
    InterlockedExchange(&g_interrupted, 1);
    return TRUE;
}

}  // namespace

FileKind fileKind(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(fromUtf8(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::Folder : FileKind::Regular;
    // Wine gives a named pipe or a device no attributes, but lists it. It is not opened to be told
    // apart: a reader that comes and goes would let the pipe's writer start and then break.
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(fromUtf8(path).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return FileKind::Missing;
    FindClose(search);
    return FileKind::Stream;
}

bool fileIdentity(const std::string& path, FileIdentity& identity) {
    if (fileKind(path) != FileKind::Regular) return false;
    HANDLE h = openForQuery(path);
    if (h == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    identity.volume = info.dwVolumeSerialNumber;
    identity.index = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return ok;
}

std::string outputKey(const std::string& path) {
    const FileKind kind = fileKind(path);
    if (kind == FileKind::Stream) return "";
    FileIdentity identity;
    if (fileIdentity(path, identity)) return "file " + std::to_string(identity.volume) + ":" + std::to_string(identity.index);
    std::wstring full(32768, L'\0');
    wchar_t* leaf = nullptr;
    const DWORD n = GetFullPathNameW(fromUtf8(path).c_str(), DWORD(full.size()), full.data(), &leaf);
    if (n == 0 || n >= full.size()) return "name " + path;
    std::wstring name = leaf ? std::wstring(leaf) : std::wstring();
    full.resize(leaf ? size_t(leaf - full.data()) : n);
    CharLowerBuffW(name.data(), DWORD(name.size()));
    // The folder by its identity, so that a link to it or another spelling of it is the same folder.
    HANDLE h = openForQuery(toUtf8(full));
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h, &info) != 0;
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    if (!known) {
        CharLowerBuffW(full.data(), DWORD(full.size()));
        return "name " + toUtf8(full + name);
    }
    const uint64_t index = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return "in " + std::to_string(info.dwVolumeSerialNumber) + ":" + std::to_string(index) + " " + toUtf8(name);
}

std::string folderProblem(const std::string& file) {
    const std::wstring folder = folderOfFile(file);
    const std::string named = toUtf8(folder);
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return "the folder " + named + " does not exist";
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return named + " is not a folder";
    // A file made and removed at once tells what the folder allows.
    const std::wstring probe = folder + L"\\.fxhost-probe-" + std::to_wstring(GetCurrentProcessId());
    HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        return "";
    }
    switch (GetLastError()) {
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT: return "the folder " + named + " is read-only";
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return "no space left on device";
        case ERROR_FILE_EXISTS: return "";
        default: return "the folder " + named + " cannot take new files (error " + std::to_string(GetLastError()) + ")";
    }
}

int64_t freeBytes(const std::string& file) {
    ULARGE_INTEGER available{};
    std::wstring folder = folderOfFile(file) + L"\\";
    if (!GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr)) return -1;
    return available.QuadPart > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(available.QuadPart);
}

void watchInterruptions() { SetConsoleCtrlHandler(onControl, TRUE); }

bool interrupted() { return g_interrupted != 0; }
