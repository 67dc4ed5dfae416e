// The bridge library itself, loaded like the editor loads it: a folder with the bridge as installed,
// the probe filter module and its descriptor; registration through the exports and a frame rendered
// through the bridge equal to the filter's own result with the source's alpha; the same for the
// bridge's own red/green/blue filter (from a folder of its own: the library discovers once per
// folder), with the settings block fxhost rgb-block writes.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bridge/filters/rgb/rgb_filter.h"
#include "host/test_host.h"
#include "tests/support/shipped_set.h"
#include "tests/support/win_child.h"

namespace {

std::string narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

TEST(KorvexLibrary, RegistersTheProbeAndRendersItsPictureWithTheSourceAlpha) {
    const std::wstring from = testProgramDir();
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"fx_korvex_" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    ASSERT_TRUE(installSets(folder, {shipped::bridge}));
    ASSERT_TRUE(CopyFileW((from + L"probe.vdf").c_str(), (folder + L"\\probe_custom.vdf").c_str(), FALSE));
    ASSERT_TRUE(CopyFileW((from + L"effects_fixtures\\probe_custom.XML").c_str(),
                          (folder + L"\\probe_custom.XML").c_str(), FALSE));

    std::string error;
    auto plugin = PluginLibrary::load(narrow(folder + L"\\Korvex.fex"), error);
    ASSERT_TRUE(plugin) << error;
    {
        TestHost host;
        ASSERT_EQ(host.registerEffects(*plugin), kFxOk);
        ASSERT_FALSE(host.effects().empty());
        const RegisteredEffect& last = host.effects().back();
        EXPECT_EQ(last.name, L"ProbeKorvex (V3.1.1)");
        EXPECT_EQ(last.description, L"Records what the bridge calls.");

        FxGuid guid;
        ASSERT_TRUE(host.findEffect("ProbeKorvex (V3.1.1)", guid, error)) << error;
        auto effect = host.createEffect(*plugin, guid, error);
        ASSERT_TRUE(effect) << error;
        ASSERT_EQ(effect->initialize(), kFxOk);
        ASSERT_EQ(effect->allocateParameterSet(), kFxOk);
        effect->setTiming({25, 1, 0, 2});
        ASSERT_EQ(effect->startSequence(), kFxOk);
        HostImage* source = host.makeImage(ImageSpec{.width = 33, .height = 7, .pitch = 160, .origin = kBottomLeft});
        for (int32_t line = 0; line < 7; ++line)
            for (int32_t x = 0; x < 33; ++x)
                source->setPixel(x, line, (uint32_t(line * 30) << 24) | uint32_t(x * 7919));
        for (int64_t frame = 0; frame < 2; ++frame) {
            FrameResult r = effect->renderFrame(source, frame);
            ASSERT_TRUE(r.ok) << r.error;
            for (int32_t line = 0; line < 7; ++line)
                for (int32_t x = 0; x < 33; ++x) {
                    const uint32_t s = source->pixel(x, line);
                    ASSERT_EQ(r.output->pixel(x, line), (s & 0xFF000000u) | (~s & 0x00FFFFFFu)) << x << "," << line;
                }
        }
        EXPECT_EQ(effect->endSequence(), kFxOk);
        effect.reset();
        EXPECT_EQ(host.referenceReport(), "");
    }
}

// The bridge's own filter writes the source's alpha itself, and the write-back leaves it so: the
// output is the kernel's colour with the source's alpha, also over an output whose memory still holds
// an earlier frame (the host reuses it), for both origins.
TEST(KorvexLibrary, OwnRgbFilterRendersItsPictureWithTheSourceAlpha) {
    const std::wstring from = testProgramDir();
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"fx_korvex_rgb_" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    ASSERT_TRUE(installSets(folder, {shipped::bridge}));

    std::string error;
    auto plugin = PluginLibrary::load(narrow(folder + L"\\Korvex.fex"), error);
    ASSERT_TRUE(plugin) << error;
    TestHost host;
    ASSERT_EQ(host.registerEffects(*plugin), kFxOk);
    FxGuid guid;
    ASSERT_TRUE(host.findEffect("{F33A8942-6F21-4ED6-BCFA-DDAADD56E66A}", guid, error)) << error;
    // The block as fxhost writes it (for the demo, the bench and the identity test): the filter's record.
    const std::wstring blockFile = folder + L"\\rgb.bin";
    ASSERT_EQ(runToEnd(L"\"" + from + L"\\fxhost.exe\" rgb-block 20 5 -40 --out \"" + blockFile + L"\""), 0u);
    const std::vector<uint8_t> block = readWholeFile(blockFile);
    RgbAdjustData settings;
    std::memset(&settings, 0, sizeof settings);
    settings.red = 20;
    settings.green = 5;
    settings.blue = -40;
    ASSERT_EQ(block.size(), sizeof settings);
    EXPECT_EQ(std::memcmp(block.data(), &settings, sizeof settings), 0);
    for (int32_t origin : {kTopLeft, kBottomLeft}) {
        SCOPED_TRACE(origin == kTopLeft ? "top-left" : "bottom-left");
        auto effect = host.createEffect(*plugin, guid, error);
        ASSERT_TRUE(effect) << error;
        ASSERT_EQ(effect->initialize(), kFxOk);
        ASSERT_EQ(effect->allocateParameterSet(), kFxOk);
        ASSERT_TRUE(effect->setOpaque(0, block, error)) << error;
        effect->setTiming({25, 1, 0, 3});
        ASSERT_EQ(effect->startSequence(), kFxOk);
        HostImage* source = host.makeImage(ImageSpec{.width = 33, .height = 7, .pitch = 160, .origin = origin});
        for (int64_t frame = 0; frame < 3; ++frame) {
            for (int32_t line = 0; line < 7; ++line)
                for (int32_t x = 0; x < 33; ++x)
                    source->setPixel(x, line,
                                     uint32_t(line * 30 + frame * 7) << 24 | uint32_t(x * 7919 + frame * 40503));
            FrameResult r = effect->renderFrame(source, frame);
            ASSERT_TRUE(r.ok) << r.error;
            for (int32_t line = 0; line < 7; ++line) {
                uint32_t want[33];
                rgbAdjustPixels(source->pictureRow(line), 0, reinterpret_cast<uint8_t*>(want), 0, 33, 1, 20, 5, -40);
                for (int32_t x = 0; x < 33; ++x) {
                    ASSERT_EQ(r.output->pixel(x, line) >> 24, source->pixel(x, line) >> 24) << x << "," << line;
                    ASSERT_EQ(r.output->pixel(x, line), want[x]) << "frame " << frame << " at " << x << "," << line;
                }
            }
        }
        EXPECT_EQ(effect->endSequence(), kFxOk);
    }
    EXPECT_EQ(host.referenceReport(), "");
}

}  // namespace
