#pragma once
// Portable part of the diagnostic log: building one line within fixed buffers.
#include <cstdarg>
#include <cstddef>
#include <string>

inline constexpr size_t kLogMessageChars = 512;  // a message is formatted into this many characters
inline constexpr size_t kLogLineChars = 256;     // a whole line is built in this many characters

struct LogClock {
    int hour, minute, second, millisecond;
};

// Formats the message (printf conventions, wide; use %ls for a wide text) into at most
// kLogMessageChars - 1 characters; longer messages are cut.
std::wstring formatLogMessage(const wchar_t* format, va_list args);

// "%02d:%02d:%02d:%03d (%02d) \t%s\n", cut to kLogLineChars - 1 characters; a cut line still ends
// with its line feed.
std::wstring buildLogLine(const LogClock& clock, int number, const std::wstring& message);

// A line as it lands in the file: 8-bit characters (anything above 0xFF becomes '?').
std::string toLogBytes(const std::wstring& line);
