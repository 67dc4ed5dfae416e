/*
 * Checks the parts of a log line. fmt hands its arguments to formatLogMessage as a va_list.
 * buildLogLine puts a zero-padded time, the level in brackets and a tab before the message, and
 * ends the line with LF. toLogBytes narrows the line to one byte per character. The tests also
 * cover where placeLog puts a log file and how GUIDs are parsed and written.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

#include "foundation/diagnostic_log.h"
#include "foundation/guid.h"
#include "foundation/log_format.h"

namespace {
// formatLogMessage takes its arguments only as a va_list, so the variable arguments are packed
// here and released after the one call.
std::wstring fmt(const wchar_t* f, ...) {
    va_list a;
    va_start(a, f);
    std::wstring s = formatLogMessage(f, a);
    va_end(a);
    return s;
}
}  // namespace

TEST(LogFormat, LineLayout) {
    EXPECT_EQ(buildLogLine({9, 5, 3, 7}, 0, L"hello"), L"09:05:03:007 (00) \thello\n");
    EXPECT_EQ(buildLogLine({23, 59, 59, 999}, 7, L""), L"23:59:59:999 (07) \t\n");
    // A level past two digits widens the brackets instead of being cut.
    EXPECT_EQ(buildLogLine({0, 0, 0, 0}, 123, L"x"), L"00:00:00:000 (123) \tx\n");
}

TEST(LogFormat, MessageArguments) {
    EXPECT_EQ(fmt(L"n=%d s=%ls", 42, L"abc"), L"n=42 s=abc");
    EXPECT_EQ(fmt(L"%8.2f sec", 2.0), L"    2.00 sec");
}

TEST(LogFormat, LongMessagesAndLinesAreCutInsideTheirBuffers) {
    std::wstring big(2000, L'x');
    std::wstring msg = fmt(L"%ls", big.c_str());
    EXPECT_LE(msg.size(), kLogMessageChars - 1);
    EXPECT_EQ(msg.find_first_not_of(L'x'), std::wstring::npos);

    std::wstring line = buildLogLine({1, 2, 3, 4}, 0, big);
    // The line is cut to one character short of its buffer, yet it still ends in LF and keeps the
    // full 19-character head.
    EXPECT_EQ(line.size(), kLogLineChars - 1);
    EXPECT_EQ(line.back(), L'\n');
    EXPECT_EQ(line.substr(0, 19), L"01:02:03:004 (00) \t");
}

// U+00E9 fits in one byte and is kept as 0xE9; U+4E00 does not fit and becomes '?'.
TEST(LogFormat, BytesOfALine) { EXPECT_EQ(toLogBytes(L"a\u00e9\u4e00"), std::string("a\xe9?")); }

TEST(LogPlacement, NextToHostProgramOrAsGiven) {
    const std::wstring exe = L"C:\\Editor\\bin\\editor.exe";
    // A bare name goes into the folder of the program path, up to its last backslash. With no
    // backslash, as in the last case, the name is returned unchanged.
    EXPECT_EQ(DiagnosticLog::placeLog(L"_Logfile.txt", exe), L"C:\\Editor\\bin\\_Logfile.txt");
    EXPECT_EQ(DiagnosticLog::placeLog(L"D:\\logs\\x.txt", exe), L"D:\\logs\\x.txt");      // drive letter
    EXPECT_EQ(DiagnosticLog::placeLog(L"a.t", exe), L"a.t");                              // 3 characters
    EXPECT_EQ(DiagnosticLog::placeLog(L"_Logfile.txt", L"editor.exe"), L"_Logfile.txt");  // no backslash
}

TEST(Guid, ParseAndFormat) {
    FxGuid g;
    // Lowercase hex digits parse, and formatGuid writes them back in uppercase.
    ASSERT_TRUE(parseGuid(std::wstring(L"{0F1E2D3C-4B5A-6978-8796-a5b4c3d2e1f0}"), g));
    EXPECT_EQ(g.data1, 0x0F1E2D3Cu);
    EXPECT_EQ(g.data2, 0x4B5A);
    EXPECT_EQ(g.data3, 0x6978);
    EXPECT_EQ(g.data4[0], 0x87);
    EXPECT_EQ(g.data4[7], 0xF0);
    EXPECT_EQ(formatGuid(g), L"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}");
    // The refused forms are empty braces, no braces, a non-hex G, a dash replaced by 0, and a
    // trailing blank.
    for (const wchar_t* bad :
         {L"{}", L"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0", L"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1FG}",
          L"{0F1E2D3C-4B5A-6978-87960A5B4C3D2E1F0}", L"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0} "})
        EXPECT_FALSE(parseGuid(std::wstring(bad), g)) << bad;
}
