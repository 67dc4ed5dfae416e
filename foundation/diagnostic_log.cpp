/*
 * Keeps one text log file and writes time-stamped, formatted lines to it under a lock; the file,
 * clock and lock pieces are chosen per platform at compile time. The constructor makes the lock,
 * places the file with placeLog and opens it for appending or writing; the destructor closes the
 * file and frees the lock. Write gathers its arguments for WriteV, which formats the message,
 * builds the line from the clock and the writer's number, turns it into bytes and writes it. While
 * the switch is off, or when the file did not open, every line is dropped.
 */
#include "foundation/diagnostic_log.h"

#include <cstdarg>
#include <cstdio>

#include "foundation/log_format.h"

#ifdef _WIN32
#include <windows.h>

#include "foundation/win_paths.h"
#else
#include <chrono>
#include <ctime>
#include <mutex>
#endif

std::wstring DiagnosticLog::placeLog(const std::wstring& name, const std::wstring& exePath) {
    // Example: "log.txt" with "C:\App\host.exe" gives "C:\App\log.txt". "D:\x.log" (':' second)
    // and names of up to 3 characters are returned unchanged. So is any name when exePath has no
    // backslash.
    if (name.size() > 3 && name[1] != L':') {
        size_t slash = exePath.find_last_of(L'\\');
        if (slash == std::wstring::npos) return name;
        return exePath.substr(0, slash + 1) + name;
    }
    return name;
}

namespace {

#ifdef _WIN32
std::wstring hostProgramPath() { return moduleFilePath(nullptr); }
FILE* openLog(const std::wstring& path, bool append) { return _wfopen(path.c_str(), append ? L"a" : L"w"); }
LogClock localClock() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return LogClock{t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}
void* newLock() {
    auto* cs = new CRITICAL_SECTION;
    InitializeCriticalSection(cs);
    return cs;
}
void deleteLock(void* l) {
    DeleteCriticalSection(static_cast<CRITICAL_SECTION*>(l));
    delete static_cast<CRITICAL_SECTION*>(l);
}
void lock(void* l) { EnterCriticalSection(static_cast<CRITICAL_SECTION*>(l)); }
void unlock(void* l) { LeaveCriticalSection(static_cast<CRITICAL_SECTION*>(l)); }
#else
// With an empty program path, placeLog returns every name unchanged.
std::wstring hostProgramPath() { return std::wstring(); }
FILE* openLog(const std::wstring& path, bool append) {
    // Each wide character becomes one char, so only characters that fit in a char keep their
    // value.
    std::string p(path.begin(), path.end());
    return std::fopen(p.c_str(), append ? "a" : "w");
}
LogClock localClock() {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    // The milliseconds within the current second: the epoch count in milliseconds, modulo 1000.
    int ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    return LogClock{tm.tm_hour, tm.tm_min, tm.tm_sec, ms};
}
void* newLock() { return new std::mutex; }
void deleteLock(void* l) { delete static_cast<std::mutex*>(l); }
void lock(void* l) { static_cast<std::mutex*>(l)->lock(); }
void unlock(void* l) { static_cast<std::mutex*>(l)->unlock(); }
#endif

}  // namespace

DiagnosticLog::DiagnosticLog(const wchar_t* name, bool append, int32_t sizeLimit)
    : lock_(newLock()), sizeLimit_(sizeLimit) {
    // A null name is taken as an empty one.
    path_ = placeLog(name ? name : L"", hostProgramPath());
    file_ = openLog(path_, append);
}

DiagnosticLog::~DiagnosticLog() {
    if (file_) std::fclose(static_cast<FILE*>(file_));
    deleteLock(lock_);
}

void DiagnosticLog::Write(int number, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    WriteV(number, format, args);
    va_end(args);
}

void DiagnosticLog::WriteV(int number, const wchar_t* format, va_list args) {
    // Both are read without the lock: enabled_ is atomic, and file_ is set only by the
    // constructor.
    if (!enabled_ || !file_) return;
    FILE* f = static_cast<FILE*>(file_);
    lock(lock_);
    std::wstring message = formatLogMessage(format, args);
    // The clock is read while the lock is held, so the time stamps follow the order in which lines
    // reach the file.
    std::string bytes = toLogBytes(buildLogLine(localClock(), number, message));
    // Past the size limit the stream is flushed and set back to its start; the file is open for
    // appending, so lines still land at its end (the log is never truncated by the program).
    if (std::ftell(f) > long(sizeLimit_)) {
        std::fflush(f);
        std::fseek(f, 0, SEEK_SET);
    }
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    unlock(lock_);
}

void DiagnosticLog::flush() {
    if (!file_) return;
    lock(lock_);
    std::fflush(static_cast<FILE*>(file_));
    unlock(lock_);
}
