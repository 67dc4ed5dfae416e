// The shipped 32-bit files and the 64-bit build of the same sources render the same clips to the
// same bytes: the old film at several presets, the bridge's red/green/blue filter with a settings
// block and the overlay with a fixed clock, each with both image origins.
//
// The same program is built in both builds. The 64-bit one renders every clip and keeps the results
// in its output folder (build/win64/out/builds-agree/); the 32-bit one renders the same clips and
// requires the 64-bit results, made after the 64-bit plug-ins were last built, byte for byte. So the
// 64-bit build's test runs first (./dev test runs the 64-bit lane before the 32-bit one).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "oldfilm/settings.h"
#include "tests/support/shipped_set.h"
#include "tests/support/win_child.h"

namespace {

constexpr int kW = 97, kH = 61, kFrames = 5;  // odd sizes: no row or column lines up with a vector width
const wchar_t* const kOldFilm = L"{5B0E6D2A-3C41-4F8E-9A7D-0C2F61E84B13}";
const wchar_t* const kRgb = L"{F33A8942-6F21-4ED6-BCFA-DDAADD56E66A}";

// A clip with detail in every channel, alpha included, changing from frame to frame.
std::vector<uint8_t> inputClip() {
    std::vector<uint8_t> raw(size_t(kW) * kH * 4 * kFrames);
    uint32_t v = 12345;
    for (uint8_t& b : raw) {
        v = v * 1664525u + 1013904223u;
        b = uint8_t(v >> 24);
    }
    return raw;
}

// The old film's 84-byte settings record: a preset over the first-configuration defaults.
std::vector<uint8_t> oldFilmBlock(int preset) {
    OldFilmSettings s{};
    applyFirstConfigurationDefaults(s);
    applyPreset(s, preset);
    std::vector<uint8_t> bytes(sizeof s);
    std::memcpy(bytes.data(), &s, sizeof s);
    return bytes;
}

struct Case {
    const char* name;
    const wchar_t* plugin;  // in the build's folder of shipped files
    const wchar_t* effect;
    std::wstring options;
    int oldFilmPreset = -1;  // a settings record for the old film; -1: none (the descriptor's Init block)
    bool rgb = false;        // a settings block for the red/green/blue filter
};

std::vector<Case> cases() {
    std::vector<Case> list;
    for (const wchar_t* origin : {L"top", L"bottom"}) {
        const std::wstring o = std::wstring(L" --origin ") + origin;
        list.push_back({"old film, the descriptor's Init block", L"Korvex.fex", kOldFilm, o});
        for (int preset : {0, 2, 5, 6, 9}) list.push_back({"old film, a preset", L"Korvex.fex", kOldFilm, o, preset});
        list.push_back({"red/green/blue with a settings block", L"Korvex.fex", kRgb, o, -1, true});
        list.push_back({"overlay, defaults", L"Orlenta.fex", L"0", o + L" --first-frame 1234 --rate 30000/1001"});
        list.push_back(
            {"overlay, background, large digits, date style 4, milliseconds, offset", L"Orlenta.fex", L"0",
             o + L" --first-frame 86399 --rate 25/1 --set 9=1 --set 10=250 --set 11=4 --set 18=1 --set 19=3599"});
    }
    return list;
}

std::wstring caseFile(size_t index) { return L"case-" + std::to_wstring(index) + L".bgra"; }

// The 64-bit build's folder of results, seen from either build's output folder.
std::wstring referenceFolder() {
#ifdef _WIN64
    return testProgramDir() + L"builds-agree\\";
#else
    return testProgramDir() + L"..\\..\\win64\\out\\builds-agree\\";
#endif
}

#ifndef _WIN64
ULONGLONG lastWritten(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (ULONGLONG(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
}
#endif

// The shipped sets the cases render, alone in a folder (fxhost runs from beside the test program).
const std::initializer_list<ShippedSet> kShipped = {shipped::bridge, shipped::oldfilm, shipped::overlay};

class BuildsAgree : public ::testing::Test {
protected:
    std::wstring bin = testProgramDir();
    std::wstring work;  // this build's shipped files alone in a folder, the input clip, the results

    void SetUp() override {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        work = std::wstring(temp) + L"builds-agree-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
        ASSERT_TRUE(CreateDirectoryW(work.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
        ASSERT_TRUE(installSets(work, kShipped));
        const std::vector<uint8_t> clip = inputClip();
        ASSERT_TRUE(writeWholeFile(work + L"in.bgra", clip.data(), clip.size()));
    }

    void TearDown() override {
        removeSets(work, kShipped);
        for (const wchar_t* name : {L"in.bgra", L"out.bgra", L"block.bin"}) DeleteFileW((work + name).c_str());
        RemoveDirectoryW(work.c_str());
    }

    // One render through this build's fxhost; empty when fxhost failed.
    std::vector<uint8_t> render(const Case& c) {
        std::wstring command = L"\"" + bin + L"fxhost.exe\" render \"" + work + c.plugin + L"\" " + c.effect +
                               L" --size " + std::to_wstring(kW) + L"x" + std::to_wstring(kH) + L" --frames " +
                               std::to_wstring(kFrames) + L" --in \"" + work + L"in.bgra\" --out \"" + work +
                               L"out.bgra\" --clock \"2024-02-29 23:59:58\"" + c.options;
        if (c.oldFilmPreset >= 0) {
            const std::vector<uint8_t> block = oldFilmBlock(c.oldFilmPreset);
            EXPECT_TRUE(writeWholeFile(work + L"block.bin", block.data(), block.size()));
        }
        if (c.rgb) {  // as each build lays it out: fxhost writes it
            EXPECT_EQ(runToEnd(L"\"" + bin + L"fxhost.exe\" rgb-block 20 -35 150 --out \"" + work + L"block.bin\""),
                      0u);
        }
        if (c.oldFilmPreset >= 0 || c.rgb) command += L" --opaque 0=\"" + work + L"block.bin\"";
        DeleteFileW((work + L"out.bgra").c_str());
        const DWORD code = runToEnd(command);
        EXPECT_EQ(code, 0u);
        return code == 0 ? readWholeFile(work + L"out.bgra") : std::vector<uint8_t>{};
    }
};

TEST_F(BuildsAgree, EveryClipRendersToTheSameBytes) {
    const std::vector<uint8_t> input = inputClip();
    const std::wstring references = referenceFolder();
#ifdef _WIN64
    ASSERT_TRUE(CreateDirectoryW(references.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
#else
    // The 64-bit results must be newer than the 64-bit files that made them.
    ULONGLONG built = lastWritten(references + L"..\\fxhost.exe");
    for (ShippedSet set : kShipped)
        for (const wchar_t* name : set) built = std::max(built, lastWritten(references + L"..\\" + name));
    ASSERT_NE(built, 0u) << "no 64-bit build beside this one (build/win64/out): ./dev test builds it";
#endif
    const std::vector<Case> list = cases();
    for (size_t i = 0; i < list.size(); ++i) {
        const Case& c = list[i];
        std::ostringstream what;
        what << "case " << i << ": " << c.name;
        if (c.oldFilmPreset >= 0) what << " " << c.oldFilmPreset;
        for (wchar_t ch : c.options) what << char(ch);
        SCOPED_TRACE(what.str());
        const std::vector<uint8_t> out = render(c);
        ASSERT_EQ(out.size(), input.size());
        EXPECT_NE(out, input) << "the effect left the clip unchanged";
#ifdef _WIN64
        ASSERT_TRUE(writeWholeFile(references + caseFile(i), out.data(), out.size()));
#else
        ASSERT_GE(lastWritten(references + caseFile(i)), built)
            << "no result of the 64-bit build, or an older one than its plug-ins: its test "
               "(packaging_builds_agree_win_tests in build/win64) runs first";
        const std::vector<uint8_t> reference = readWholeFile(references + caseFile(i));
        ASSERT_EQ(reference.size(), out.size());
        size_t first = 0;
        while (first < out.size() && out[first] == reference[first]) ++first;
        EXPECT_EQ(first, out.size()) << "the 32-bit and the 64-bit build differ first at frame "
                                     << first / (size_t(kW) * kH * 4) << ", byte " << first % (size_t(kW) * kH * 4);
#endif
    }
}

}  // namespace
