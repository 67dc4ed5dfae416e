/*
 * Keeps the bridge's diagnostic file, opened once from the path the environment variable names,
 * and writes each line to it with a flush. bridgeLog builds the one log on first use. When the
 * path is empty or the file does not open, every Write returns at once.
 */
#include "bridge/bridge_log.h"

#include <cstdarg>
#include <cstdint>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdlib>
#endif

namespace {

std::wstring environmentPath() {
#ifdef _WIN32
    wchar_t buffer[1024];
    const DWORD n = GetEnvironmentVariableW(kDiagnosticLogVariableW, buffer, DWORD(sizeof buffer / sizeof buffer[0]));
    // A value of 1024 or more wide characters makes the call report the size it needs instead of
    // the text, so it is treated like an unset variable.
    return n > 0 && n < sizeof buffer / sizeof buffer[0] ? std::wstring(buffer, n) : std::wstring();
#else
    const char* value = std::getenv(kDiagnosticLogVariable);
    // Each byte of the value becomes one wide character of the same number.
    return value ? std::wstring(value, value + std::char_traits<char>::length(value)) : std::wstring();
#endif
}

}  // namespace

BridgeLog::BridgeLog(const wchar_t* path) {
    if (path == nullptr || *path == L'\0') return;
    file_ = std::make_unique<DiagnosticLog>(path, true, INT32_MAX);
    if (!file_->isOpen()) {
        file_.reset();
        return;
    }
    file_->setSwitch(1);
}

void BridgeLog::Write(int number, const wchar_t* format, ...) {
    if (!file_) return;
    va_list args;
    va_start(args, format);
    file_->WriteV(number, format, args);
    va_end(args);
    file_->flush();  // each line reaches the file at once: it survives a crash that follows
}

BridgeLog& bridgeLog() {
    // The path is read only here, on the first call, so setting the variable later has no effect.
    static BridgeLog log(environmentPath().c_str());
    return log;
}

void logBanner(int number, const wchar_t* title) {
    BridgeLog& log = bridgeLog();
    log.Write(number, kLogStars);
    log.Write(number, title);
    log.Write(number, kLogStars);
}
