// The editor's road to both dialogs: Korvex.fex with Filter.vdf beside it, loaded as the editor
// loads it, and ShowFilterDialog through the effects' two dialog interfaces. One process, one
// folder: the bridge discovers its neighbours once.
#include <windows.h>
#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "bridge/filters/rgb/rgb_filter.h"
#include "foundation/com_object.h"
#include "foundation/script_block.h"
#include "host/test_host.h"
#include "oldfilm/resource.h"
#include "oldfilm/settings.h"
#include "tests/dialogs/dialog_driver.h"
#include "tests/support/shipped_set.h"
#include "tests/support/win_child.h"

namespace {

// Keys that host.findEffect looks up; open takes one of them to choose which effect the suite's
// plugin creates.
constexpr const char* kOldFilmEffect = "{5B0E6D2A-3C41-4F8E-9A7D-0C2F61E84B13}";
constexpr const char* kRgbEffect = "{F33A8942-6F21-4ED6-BCFA-DDAADD56E66A}";

// Narrows each wchar_t to a char, so a path comes through unchanged only when every character in
// it is ASCII.
std::string narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// Each test gets a fresh TestHost and effect. The loaded plugin is static and shared by the whole
// suite, so the bridge discovers the modules beside it only once per process.
struct BridgeDialogs : ::testing::Test {
    static std::unique_ptr<PluginLibrary> plugin;
    // The bridge and the old-film module, as installed, in a folder of their own.
    static void SetUpTestSuite() {
        // The folder name carries the process id, so separate test processes install into separate
        // folders. CreateDirectoryW's result is not checked, so a folder left from an earlier run
        // is reused.
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        const std::wstring folder =
            std::wstring(temp) + L"fx_dialogs_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
        CreateDirectoryW(folder.c_str(), nullptr);
        ASSERT_TRUE(installSets(folder, {shipped::bridge, shipped::oldfilm}));
        std::string error;
        // The bridge is loaded from the folder where installSets placed it beside the old-film
        // module. On failure, error holds the reason.
        plugin = PluginLibrary::load(narrow(folder + L"Korvex.fex"), error);
        ASSERT_TRUE(plugin) << error;
    }
    // Releasing the plugin after the last test unloads the library once for the whole suite.
    static void TearDownTestSuite() { plugin.reset(); }

    TestHost host;
    std::unique_ptr<HostedEffect> effect;

    // Follows the editor's order: register the plugin's effects, find the key's guid, create the
    // effect, initialize it, then allocate its parameter set. Each step needs the one before it.
    void open(const char* key) {
        ASSERT_TRUE(plugin);
        ASSERT_EQ(host.registerEffects(*plugin), kFxOk);
        FxGuid guid;
        std::string error;
        ASSERT_TRUE(host.findEffect(key, guid, error)) << error;
        effect = host.createEffect(*plugin, guid, error);
        ASSERT_TRUE(effect) << error;
        ASSERT_EQ(effect->initialize(), kFxOk);
        ASSERT_EQ(effect->allocateParameterSet(), kFxOk);
    }
    // Parameter 0 holds the filter's data block. The tests read its current bytes and the calls
    // the effect made on it.
    HostParameter& filterData() { return *effect->paramSet().find(0); }
    // Returns a copy, so a value taken before the dialog still holds the old bytes after the
    // dialog changes them.
    std::vector<uint8_t> storedBlock() { return filterData().current->bytes; }

    // ShowFilterDialog through the first (four arguments) or the second dialog interface.
    bool showDialog(int which, const wchar_t* caption, const std::function<void(HWND)>& script) {
        bool result = false;
        // driveDialog runs this lambda on the test thread, where ShowFilterDialog blocks in the
        // dialog's modal loop while script works the window from the driver thread. The lambda
        // writes result before driveDialog returns.
        driveDialog(
            caption,
            [&] {
                HostWindowSource* window = &effect->windowSource();
                if (which == 1) {
                    FxRef<IFxDialog1> dialog(fxQuery<IFxDialog1>(effect->effect(), IID_FxDialog1));
                    // If the effect does not expose the queried interface, result stays false, the
                    // same as for a cancelled dialog.
                    if (dialog) result = dialog->ShowFilterDialog(&effect->paramSet(), nullptr, nullptr, window) != 0;
                } else {
                    FxRef<IFxDialog2> dialog(fxQuery<IFxDialog2>(effect->effect(), IID_FxDialog2));
                    if (dialog) result = dialog->ShowFilterDialog(&effect->paramSet(), nullptr, window) != 0;
                }
                // driveDialog's own return value is not used here; the answer comes back through
                // result.
                return 0;
            },
            script);
        return result;
    }
};
std::unique_ptr<PluginLibrary> BridgeDialogs::plugin;

}  // namespace

TEST_F(BridgeDialogs, OldFilmOkStoresTheWholeBlockAndMarksTheParametersChanged) {
    open(kOldFilmEffect);
    const std::vector<uint8_t> seeded = storedBlock();
    ASSERT_EQ(seeded.size(), sizeof(OldFilmSettings));
    // Calls on the parameter are counted from here, so only the calls the dialog makes are
    // checked.
    const size_t callsBefore = filterData().calls.size();
    const bool accepted = showDialog(2, L"Quarrelwood Old cinema", [&](HWND dialog) {
        // The dialog opens on the block the host holds (the descriptor's seed: "Real old cinema").
        EXPECT_EQ(listSelection(dialog, IDC_OF_PRESET), 1);
        selectListEntry(dialog, IDC_OF_PRESET, 9);  // "Optimal noise with Half FPS"
        moveSlider(dialog, IDC_OF_TRACK_COUNT, 123);
        EXPECT_EQ(saveScreenshot(dialog, "bridge-oldfilm"), "");
        clickButton(dialog, IDOK);
    });
    EXPECT_TRUE(accepted);
    // The effect asked the host's window source for a parent window at least once.
    EXPECT_GE(effect->windowSource().calls, 1);
    const std::vector<uint8_t> stored = storedBlock();
    ASSERT_EQ(stored.size(), sizeof(OldFilmSettings));
    OldFilmSettings s;
    std::memcpy(&s, stored.data(), sizeof(s));
    EXPECT_EQ(s.presetChoice, 9);
    // The script never set fpsMode or lineChance directly, so these values are expected to come
    // from preset 9. The slider move after the preset overrides trackCount.
    EXPECT_EQ(s.fpsMode, 1);
    EXPECT_EQ(s.trackCount, 123);
    EXPECT_EQ(s.lineChance, 11);
    // OK gives exactly one call on the parameter: a single Set of the whole block.
    ASSERT_EQ(filterData().calls.size(), callsBefore + 1);
    EXPECT_EQ(filterData().calls.back(), "current.Set(84)");

    // The next frame runs with the stored block: rendering works and the host keeps it.
    effect->setTiming({25, 1, 0, 1});
    HostImage* source = host.makeImage(ImageSpec{.width = 16, .height = 8});
    source->fill(0xFF808080u);
    FrameResult r = effect->renderFrame(source, 0);
    EXPECT_TRUE(r.ok) << r.error;
    // Rendering a frame must leave the block the host stores untouched.
    EXPECT_EQ(storedBlock(), stored);
}

TEST_F(BridgeDialogs, OldFilmCancelChangesNothingInTheHost) {
    open(kOldFilmEffect);
    const std::vector<uint8_t> seeded = storedBlock();
    const size_t callsBefore = filterData().calls.size();
    // This test uses the first dialog interface. After the preset and slider changes, Cancel must
    // leave both the block and the call log as they were.
    const bool accepted = showDialog(1, L"Quarrelwood Old cinema", [&](HWND dialog) {
        moveSlider(dialog, IDC_OF_LINE_COUNT, 9);
        selectListEntry(dialog, IDC_OF_PRESET, 0);
        clickButton(dialog, IDCANCEL);
    });
    EXPECT_FALSE(accepted);
    EXPECT_EQ(storedBlock(), seeded);
    EXPECT_EQ(filterData().calls.size(), callsBefore);
}

TEST_F(BridgeDialogs, InternalFilterIsACustomUIEffectWhoseDialogDrivesTheNextFrame) {
    open(kRgbEffect);
    const bool accepted = showDialog(2, L"filter: red/green/blue adjust", [&](HWND dialog) {
        EXPECT_EQ(sliderPosition(dialog, IDC_RGB_RED_SLIDER), 100);  // initProc set 0, 0, 0
        moveSlider(dialog, IDC_RGB_RED_SLIDER, 200);                 // red doubled
        moveSlider(dialog, IDC_RGB_BLUE_SLIDER, 0);                  // blue removed
        EXPECT_EQ(saveScreenshot(dialog, "bridge-rgb"), "");
        clickButton(dialog, IDOK);
    });
    EXPECT_TRUE(accepted);
    // The host keeps the filter's settings as the script call the filter writes.
    const std::vector<uint8_t> stored = storedBlock();
    // The settings are stored as text: the script mark, the filter's Config call, then a
    // terminating NUL that counts as part of the block.
    EXPECT_EQ(std::string(stored.begin(), stored.end()),
              std::string(kScriptBlockMark) + "Config(100, 0, -100)" + std::string(1, '\0'));

    effect->setTiming({25, 1, 0, 1});
    HostImage* source = host.makeImage(ImageSpec{.width = 4, .height = 2});
    source->fill(0x7F604020u);
    FrameResult r = effect->renderFrame(source, 0);
    ASSERT_TRUE(r.ok) << r.error;
    // Source 0x7F604020 has red 0x60, green 0x40 and blue 0x20. Red doubled gives 0xC0, green
    // stays 0x40 and blue becomes 0, giving 0x7FC04000 with alpha 0x7F kept.
    EXPECT_EQ(r.output->pixel(0, 0), 0x7FC04000u);
    // The opposite corner must match too, so the whole frame was filtered and not only its first
    // pixel.
    EXPECT_EQ(r.output->pixel(3, 1), 0x7FC04000u);
}
