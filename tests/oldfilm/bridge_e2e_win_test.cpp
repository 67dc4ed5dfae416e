// End to end: Filter.vdf beside Korvex.fex, rendered by fxhost through the bridge, gives the portable
// renderer's picture with the source's alpha. One fxhost process per run, in a folder of its own.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "film_test_support.h"
#include "oldfilm/renderer.h"
#include "tests/support/shipped_set.h"
#include "tests/support/win_child.h"

namespace {

constexpr int kW = 64, kH = 48, kFrames = 6;
const wchar_t* const kEffect = L"{5B0E6D2A-3C41-4F8E-9A7D-0C2F61E84B13}";

// The file's whole pixels (a trailing part of one is left out).
std::vector<uint32_t> readPixels(const std::wstring& path) {
    const std::vector<uint8_t> bytes = readWholeFile(path);
    std::vector<uint32_t> pixels(bytes.size() / 4);
    if (!pixels.empty()) std::memcpy(pixels.data(), bytes.data(), pixels.size() * 4);
    return pixels;
}

// The clip, with an alpha channel of its own, in the raw layout (rows from the top, frame after frame).
std::vector<Picture> clip() {
    std::vector<Picture> frames;
    for (int f = 0; f < kFrames; ++f) {
        Picture p = makeClipFrame(kW, kH, f);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                p.at(x, y) = (p.at(x, y) & 0x00FFFFFFu) | uint32_t((x * 3 + y + f) & 0xFF) << 24;
        frames.push_back(p);
    }
    return frames;
}

// The renderer on the same frames, on a fresh thread (its generator starts at 1) with fresh state.
std::vector<Picture> expected(std::vector<Picture>& frames, OldFilmSettings settings) {
    std::vector<Picture> out;
    std::thread([&] {
        OldFilmState state;
        Picture dst(kW, kH);
        for (Picture& src : frames) {
            renderOldFilm(state, src.data(), src.pitchBytes(), dst.data(), dst.pitchBytes(), kW, kH, settings);
            out.push_back(dst);
        }
    }).join();
    return out;
}

struct OldFilmThroughTheBridge : ::testing::Test {
    std::wstring folder;
    std::wstring bin = testProgramDir();

    void SetUp() override {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        folder = std::wstring(temp) + L"oldfilm-e2e-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
        ASSERT_TRUE(installSets(folder, {shipped::bridge, shipped::oldfilm}));
    }
    void TearDown() override {
        removeSets(folder, {shipped::bridge, shipped::oldfilm});
        for (const wchar_t* name : {L"in.bgra", L"out.bgra", L"settings.bin"}) DeleteFileW((folder + name).c_str());
        RemoveDirectoryW(folder.c_str());
    }

    // Renders the clip through fxhost; an empty result when fxhost fails.
    std::vector<uint32_t> render(std::vector<Picture>& frames, const OldFilmSettings* opaque) {
        std::vector<uint32_t> raw;
        for (Picture& p : frames) raw.insert(raw.end(), p.pixels.begin(), p.pixels.end());
        EXPECT_TRUE(writeWholeFile(folder + L"in.bgra", raw.data(), raw.size() * 4));
        std::wstring command = L"\"" + bin + L"fxhost.exe\" render \"" + folder + L"Korvex.fex\" " + kEffect +
                               L" --size 64x48 --frames 6 --origin top --in \"" + folder + L"in.bgra\" --out \"" +
                               folder + L"out.bgra\"";
        if (opaque != nullptr) {
            EXPECT_TRUE(writeWholeFile(folder + L"settings.bin", opaque, sizeof *opaque));
            command += L" --opaque 0=\"" + folder + L"settings.bin\"";
        }
        const DWORD code = runToEnd(command);
        EXPECT_EQ(code, 0u);
        return code == 0 ? readPixels(folder + L"out.bgra") : std::vector<uint32_t>{};
    }

    // Colour as the renderer makes it in rows [firstRow, lastRow], alpha from the source everywhere.
    void compare(const std::vector<uint32_t>& got, std::vector<Picture>& src, std::vector<Picture>& want, int firstRow,
                 int lastRow) {
        ASSERT_EQ(got.size(), size_t(kW) * kH * kFrames);
        for (int f = 0; f < kFrames; ++f)
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    const uint32_t v = got[(size_t(f) * kH + y) * kW + x];
                    ASSERT_EQ(v >> 24, src[f].at(x, y) >> 24) << "alpha, frame " << f << " at " << x << "," << y;
                    if (y >= firstRow && y <= lastRow) {
                        ASSERT_EQ(v & 0xFFFFFFu, want[f].at(x, y) & 0xFFFFFFu)
                            << "frame " << f << " at " << x << "," << y;
                    }
                }
    }
};

// A new effect starts from the descriptor's Init block: "Real old cinema" on the first-configuration
// defaults. Shivering leaves the destination's own content in the row it uncovers, so the first and
// last rows are compared for alpha only.
TEST_F(OldFilmThroughTheBridge, NewEffectShowsRealOldCinema) {
    std::vector<Picture> frames = clip();
    std::vector<Picture> want = expected(frames, presetSettings(1));
    compare(render(frames, nullptr), frames, want, 1, kH - 2);
}

// A settings record given as the opaque parameter is the filter's record.
TEST_F(OldFilmThroughTheBridge, OpaqueSettingsRecordDrivesTheFilter) {
    OldFilmSettings settings = presetSettings(7);
    settings.shiverOn = 0;  // every row determined by the renderer
    std::vector<Picture> frames = clip();
    std::vector<Picture> want = expected(frames, settings);
    compare(render(frames, &settings), frames, want, 0, kH - 1);
}

}  // namespace
