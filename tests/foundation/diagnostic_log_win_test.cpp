// The working log on Windows: file next to the test program, CR LF lines, switch, threads.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/diagnostic_log.h"
#include "tests/support/win_child.h"

namespace {
// Each test writes through a DiagnosticLog inside an inner block, so the log is destroyed before
// readAll loads the file. readAll opens the file in binary mode, so the CR LF line ends reach the
// checks untranslated. Each log file sits in the test program's folder and is deleted before and
// after its test. Together the tests pin down the on/off switch, the 256-character cut of each
// line, appending past the size limit, and whole lines from two concurrent writers.
std::string readAll(const std::wstring& path) {
    std::ifstream f(path.c_str(), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}
}  // namespace

TEST(DiagnosticLogWin, PlacedNextToProgramAndWritesOnlyWhenSwitchedOn) {
    const std::wstring name = L"_logtest_place.txt";
    const std::wstring path = testProgramDir() + name;
    DeleteFileW(path.c_str());
    {
        // A bare file name is placed in the test program's folder, as the path check below
        // confirms.
        DiagnosticLog log(name.c_str(), true, 4096);
        EXPECT_EQ(log.path(), path);
        EXPECT_TRUE(log.isOpen());
        log.Write(0, L"before");  // off at construction: nothing written
        log.setSwitch(1);
        log.Write(7, L"value %d", 5);
        log.setSwitch(0);  // unchanged: still on
        log.Write(0, L"still");
        // Switch value 2 turns writing off, so "after" never reaches the file, while the lines
        // written between switch values 1 and 2 do.
        log.setSwitch(2);
        log.Write(0, L"after");
    }
    std::string text = readAll(path);
    EXPECT_EQ(text.find("before"), std::string::npos);
    EXPECT_EQ(text.find("after"), std::string::npos);
    // The level given to Write is printed as two digits in brackets, then a blank and a tab before
    // the message. ASSERT stops the test here and prints the whole file if this line is missing.
    ASSERT_NE(text.find("(07) \tvalue 5\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("(00) \tstill\r\n"), std::string::npos);
    DeleteFileW(path.c_str());
}

TEST(DiagnosticLogWin, AppendsPastTheSizeLimitAndCutsLongMessages) {
    const std::wstring path = testProgramDir() + L"_logtest_limit.txt";
    DeleteFileW(path.c_str());
    std::wstring big(2000, L'y');
    {
        DiagnosticLog log(path.c_str(), true, 4096);  // a path with a drive letter is used as given
        log.setSwitch(1);
        // These are 40 messages of 2000 characters, 80000 in all, far past the 4096 given to the
        // constructor. Each is cut to one 256-byte line, so 40 * 256 = 10240 bytes precede the
        // last line.
        for (int i = 0; i < 40; ++i) log.Write(0, L"%ls", big.c_str());
        log.Write(0, L"last line");
    }
    std::string text = readAll(path);
    // Every line is cut to the 256-character line buffer (255 characters plus CR), none is lost.
    size_t lines = 0, pos = 0;
    while ((pos = text.find("\r\n", pos)) != std::string::npos) {
        ++lines;
        pos += 2;
    }
    EXPECT_EQ(lines, 41u);
    // The real time stamp has the same 12-character width as the zero stamp, so the last line is
    // 30 bytes and the file is 10240 + 30 = 10270 bytes.
    EXPECT_EQ(text.size(), 40u * 256u + std::string("00:00:00:000 (00) \tlast line\r\n").size());
    EXPECT_EQ(text.rfind("last line\r\n"), text.size() - 11);  // appended at the end, never overwritten
    DeleteFileW(path.c_str());
}

TEST(DiagnosticLogWin, LinesFromTwoThreadsStayWhole) {
    const std::wstring path = testProgramDir() + L"_logtest_threads.txt";
    DeleteFileW(path.c_str());
    {
        DiagnosticLog log(path.c_str(), true, 1 << 30);
        log.setSwitch(1);
        auto writer = [&log](wchar_t ch) {
            std::wstring body(200, ch);
            for (int i = 0; i < 300; ++i) log.Write(1, L"%ls", body.c_str());
        };
        std::thread a(writer, L'a'), b(writer, L'b');
        a.join();
        b.join();
    }
    std::string text = readAll(path);
    std::istringstream in(text);
    std::string line;
    int count = 0;
    // getline splits at LF and leaves the CR on each line, hence the extra 1. The 19-byte head is
    // the time stamp, "(01) " and the tab, so a line mixed by the two threads would change its
    // length or its letters.
    while (std::getline(in, line)) {
        ++count;
        ASSERT_EQ(line.size(), 19u + 200u + 1u) << "line " << count;  // head, body, CR
        std::string body = line.substr(19, 200);
        EXPECT_TRUE(body == std::string(200, 'a') || body == std::string(200, 'b')) << body;
    }
    EXPECT_EQ(count, 600);
    DeleteFileW(path.c_str());
}
