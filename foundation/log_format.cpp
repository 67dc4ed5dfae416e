#include "foundation/log_format.h"

#include <cwchar>

std::wstring formatLogMessage(const wchar_t* format, va_list args) {
    wchar_t buf[kLogMessageChars];
    buf[0] = 0;
    if (format) {
        int n = std::vswprintf(buf, kLogMessageChars, format, args);
        // On overflow vswprintf reports failure; what it wrote is still terminated inside the
        // buffer on every runtime we build for, so keep that and make sure of the terminator.
        if (n < 0) buf[kLogMessageChars - 1] = 0;
    }
    return std::wstring(buf);
}

std::wstring buildLogLine(const LogClock& c, int number, const std::wstring& message) {
    wchar_t head[64];
    std::swprintf(head, 64, L"%02d:%02d:%02d:%03d (%02d) \t", c.hour, c.minute, c.second, c.millisecond, number);
    std::wstring line(head);
    const size_t room = kLogLineChars - 1 - 1;  // keep space for the line feed and the terminator
    if (line.size() > room) line.resize(room);
    size_t left = room - line.size();
    line.append(message, 0, message.size() < left ? message.size() : left);
    line.push_back(L'\n');
    return line;
}

std::string toLogBytes(const std::wstring& line) {
    std::string out;
    out.reserve(line.size());
    for (wchar_t ch : line) out.push_back(static_cast<unsigned>(ch) <= 0xFF ? char(ch) : '?');
    return out;
}
