#pragma once
// The bridge's diagnostic log. The bridge writes its lines through it everywhere, but by default
// the log writes nothing: no file, no line. Only when the environment variable KORVEX_LOG names a
// file at the moment the bridge first logs (when it is loaded and finds its modules) does every
// line go to that file, in the diagnostic log's line form, each line at once. fxhost validate uses
// it to see the faults that the bridge contains (foundation/diagnostic_channel.h); a person
// tracking down a filter can use it the same way.
#include <memory>

#include "foundation/diagnostic_channel.h"
#include "foundation/diagnostic_log.h"

class BridgeLog {
public:
    // `path`: the file to append to (placed as DiagnosticLog places names); null or empty: silent.
    explicit BridgeLog(const wchar_t* path);
    void Write(int number, const wchar_t* format, ...);
    void DumpData(int, const void*, int) {}
    void SetLevel(int) {}
    bool writes() const { return file_ != nullptr; }

private:
    std::unique_ptr<DiagnosticLog> file_;
};

BridgeLog& bridgeLog();

// The line of asterisks that sets a block of lines apart, and the block heading it frames: the
// stars, the title, the stars again.
inline constexpr const wchar_t* kLogStars = L"**************************************";
void logBanner(int number, const wchar_t* title);
