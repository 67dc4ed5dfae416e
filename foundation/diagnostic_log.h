#pragma once
// The process-wide diagnostic log of a plug-in library.
//
// DiagnosticLog appends time-stamped lines to a text file: "%02d:%02d:%02d:%03d (%02d) \t%s" with
// the local time, a small number naming the writer, and the message, each line ended by CR LF.
// A name longer than 3 characters whose second character is not ':' is placed next to the host
// program; otherwise the name is the path. Lines are written only while the log is switched on
// (setSwitch: 1 on, 2 off, 0 unchanged; off when constructed). Whole lines are serialised.
#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <string>

class DiagnosticLog {
public:
    DiagnosticLog(const wchar_t* name, bool append, int32_t sizeLimit);
    ~DiagnosticLog();
    DiagnosticLog(const DiagnosticLog&) = delete;
    DiagnosticLog& operator=(const DiagnosticLog&) = delete;

    void Write(int number, const wchar_t* format, ...);
    void WriteV(int number, const wchar_t* format, va_list args);
    void flush();  // what was written so far reaches the file
    void DumpData(int, const void*, int) {}
    void SetLevel(int) {}

    void setSwitch(int value) {
        if (value == 1) enabled_ = true;
        else if (value == 2) enabled_ = false;
    }
    bool enabled() const { return enabled_; }
    bool isOpen() const { return file_ != nullptr; }
    const std::wstring& path() const { return path_; }

    // Where a log of this name lives for a host program at `exePath` (portable rule).
    static std::wstring placeLog(const std::wstring& name, const std::wstring& exePath);

private:
    void* file_ = nullptr;  // FILE*
    void* lock_ = nullptr;  // CRITICAL_SECTION (or a mutex in the native build)
    int32_t sizeLimit_;
    std::wstring path_;
    std::atomic<bool> enabled_{false};
};
