// The shipped Orlenta.fex loaded as the editor loads it: registration, parameters, a frame, and
// four instances drawing on four threads at once while the library's log lists every frame.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <latch>
#include <regex>
#include <sstream>
#include <thread>

#include "host/utf8.h"
#include "tests/overlay/golden_frames.h"
#include "tests/overlay/hosted_overlay.h"
#include "tests/support/win_child.h"

namespace {

// Files are looked for in the directory of the test program.
std::string besideProgram(const std::string& name) { return toUtf8(testProgramDir()) + name; }

// A failed load is recorded as a test failure and a null library is returned; callers stop on it.
std::unique_ptr<PluginLibrary> loadOverlay() {
    std::string error;
    auto plugin = PluginLibrary::load(besideProgram("Orlenta.fex"), error);
    EXPECT_TRUE(plugin) << error;
    return plugin;
}

// The GUID is found by the name "Orlenta" among the effects the loaded library registered.
// Initialize and parameter allocation run only when creation succeeded; otherwise null is
// returned.
std::unique_ptr<HostedEffect> makeEffect(TestHost& host, const PluginLibrary& plugin) {
    std::string error;
    EXPECT_EQ(host.registerEffects(plugin), kFxOk);
    FxGuid guid{};
    EXPECT_TRUE(host.findEffect("Orlenta", guid, error)) << error;
    auto effect = host.createEffect(plugin, guid, error);
    EXPECT_TRUE(effect) << error;
    if (effect) {
        effect->initialize();
        effect->allocateParameterSet();
    }
    return effect;
}

TEST(OrlentaLibrary, RegistersCreatesAndDrawsAFrame) {
    auto plugin = loadOverlay();
    ASSERT_TRUE(plugin);
    TestHost host;
    auto effect = makeEffect(host, *plugin);
    ASSERT_TRUE(effect);
    ASSERT_EQ(host.effects().size(), 1u);
    EXPECT_EQ(host.effects()[0].name, L"Orlenta");
    EXPECT_EQ(effect->paramSet().parameters().size(), size_t(kOverlayParamCount));

    OverlayParamValues v = overlayDefaults();
    v[kParamShowCurrentTime] = 0;  // the library reads the computer's clock
    std::string error;
    ASSERT_TRUE(setParameters(*effect, v, error)) << error;
    effect->setTiming(RunTiming{25, 1, 0, 1300});
    Picture source(720, 576);
    FrameResult r = effect->renderFrame(hostPicture(host, source, kBottomLeft), 1234);
    ASSERT_TRUE(r.ok) << r.error;
    Picture got = pictureOf(r.output);
    // The current time is not shown, so the clock passed plays no part. The time has the same form
    // golden_test uses, here for frame 1234.
    EXPECT_TRUE(got == expectedFrame(source, v, 1234, HostTime(1234000, 25000, 1000), LocalDateTime{}));
    EXPECT_EQ(inkBox(got, 0xFFFFFFFFu, Box{0, 288, 0, 200}), (Box{275, 284, 134, 147}));
    effect.reset();
    EXPECT_EQ(host.referenceReport(), "");
}

// Four threads each make their own host and effect from the one loaded library. Each uses its own
// position, colour, background, milliseconds, width and origin, with the log on. Every thread
// writes only its own result slot. The log must then hold 3 listings per thread: 12 titles and 12
// × kOverlayParamCount parameter lines.
TEST(OrlentaLibrary, FourInstancesOnFourThreads) {
    const std::string logPath = besideProgram("_Logfile.txt");
    DeleteFileA(logPath.c_str());
    constexpr int kThreads = 4, kFrames = 3;
    struct Result {
        std::vector<bool> matched;
        std::string error;
    } results[kThreads];
    {
        auto plugin = loadOverlay();
        ASSERT_TRUE(plugin);
        std::vector<std::thread> threads;
        std::latch ready(kThreads);  // all four draw at the same time
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                TestHost host;
                auto effect = makeEffect(host, *plugin);
                // Every thread arrives before checking its effect, so a failed thread cannot leave
                // the others waiting at the latch.
                ready.arrive_and_wait();
                if (!effect) return;
                OverlayParamValues v = overlayDefaults();
                v[kParamShowCurrentTime] = 0;
                v[kParamLogfile] = 1;
                v[kParamFrameNumberX] = -300 + 150 * t;
                v[kParamTextRed] = 60 * t;
                v[kParamWithBackground] = t % 2;
                v[kParamShowMs] = t / 2;
                if (!setParameters(*effect, v, results[t].error)) return;
                effect->setTiming(RunTiming{25, 1, 0, 1000});
                for (int k = 0; k < kFrames; ++k) {
                    // Frames 100t + 7k keep each thread's frame numbers apart: thread 1 draws 100,
                    // 107 and 114.
                    const int64_t frame = 100 * t + 7 * k;
                    Picture source = gradientPicture(320 + 16 * t, 240);
                    FrameResult r =
                        effect->renderFrame(hostPicture(host, source, t % 2 ? kBottomLeft : kTopLeft), frame);
                    if (!r.ok) {
                        results[t].error = r.error;
                        return;
                    }
                    HostTime now = HostTime::from(&effect->paramSet().currentTime);
                    results[t].matched.push_back(pictureOf(r.output) ==
                                                 expectedFrame(source, v, int32_t(frame), now, LocalDateTime{}));
                }
                effect.reset();
                // Read after the effect is gone, so a non-empty report means the host still holds
                // something of it.
                if (!host.referenceReport().empty()) results[t].error = host.referenceReport();
            });
        for (std::thread& th : threads) th.join();
    }  // unloading the library closes its log
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(results[t].error, "") << t;
        EXPECT_EQ(results[t].matched, std::vector<bool>(kFrames, true)) << t;
    }

    std::ifstream f(logPath, std::ios::binary);
    std::stringstream text;
    text << f.rdbuf();
    // Each line must end in CR, since the library writes CR LF. The message must be a blank, 51
    // asterisks, the title, a parameter with two decimals, or a 40-character label followed by a
    // colon and a value.
    const std::regex whole(
        R"(\d\d:\d\d:\d\d:\d\d\d \(00\) \t( |\*{51}|RTFX-Process Orlenta|Parameter - [A-Za-z ]+= +-?\d+\.\d\d|[A-Za-z( )-]{40}: [^\r\n]+)\r)");
    std::string line;
    int lines = 0, titles = 0, parameters = 0;
    while (std::getline(text, line)) {
        ++lines;
        EXPECT_TRUE(std::regex_match(line, whole)) << line;
        if (line.find("\tRTFX-Process Orlenta\r") != std::string::npos) ++titles;
        if (line.find("\tParameter - ") != std::string::npos) ++parameters;
    }
    EXPECT_EQ(titles, kThreads * kFrames);
    EXPECT_EQ(parameters, kThreads * kFrames * kOverlayParamCount);
    EXPECT_GT(lines, titles * 80);
    // Closed before deleting so the file is no longer open when it is removed.
    f.close();
    DeleteFileA(logPath.c_str());
}

}  // namespace
