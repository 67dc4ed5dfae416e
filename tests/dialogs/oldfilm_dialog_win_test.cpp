// The old-film configuration dialog: Filter.vdf loaded as a filter module, its configuration
// procedure run for real and the dialog driven with window messages under Wine.
//
// The tests share one process, as the module's instances share its module-wide state: the first
// test is the first dialog of the process (the first-configuration defaults), and the noise-point
// text carries over from one dialog to the next.
#include <windows.h>
#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstring>
#include <functional>

#include "oldfilm/dialog_model.h"
#include "oldfilm/resource.h"
#include "oldfilm/settings.h"
#include "tests/dialogs/filter_dialog_test.h"

namespace {

constexpr const wchar_t* kCaption = L"Quarrelwood Old cinema";

// Sets the flag on a match and then returns FALSE, which stops EnumChildWindows.
BOOL CALLBACK matchChildText(HWND child, LPARAM param) {
    auto* wanted = reinterpret_cast<std::pair<const wchar_t*, bool>*>(param);
    if (windowText(child) == wanted->first) wanted->second = true;
    return !wanted->second;
}
// True when any child of the window, such as a message box's text, has exactly this text.
bool showsText(HWND window, const wchar_t* text) {
    std::pair<const wchar_t*, bool> wanted{text, false};
    EnumChildWindows(window, matchChildText, reinterpret_cast<LPARAM>(&wanted));
    return wanted.second;
}

struct OldFilmDialog : FilterDialogTest {
    OldFilmSettings record{};
    // The record is a member and its address is handed to the base. Each test's dialog therefore
    // edits this record directly.
    OldFilmDialog() : FilterDialogTest(L"Filter.vdf", kModuleEntryPoint, &record, kCaption) {}

    // Presses "OK" when a message box may follow: returns that box (null when the dialog closed).
    static HWND pressOkExpectingBox(HWND dialog, const wchar_t* boxCaption) {
        // OK is posted, not sent, because a refusing dialog shows a modal box and would not finish
        // handling the command until the box closed. The 5 s wait then looks for the box on the
        // dialog's thread and gives null if the dialog simply closed.
        postCommand(dialog, IDOK);
        return waitForWindow(GetWindowThreadProcessId(dialog, nullptr), boxCaption, 5000);
    }
    static void closeBox(HWND box) {
        // Posting IDOK to the box closes it. The script waits until it is gone before it goes on.
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(waitUntilClosed(box));
    }
};

}  // namespace

TEST_F(OldFilmDialog, FirstOpeningAppliesTheDefaultsAndASecondOpeningDoesNot) {
    const int first = configure([&](HWND dialog) {
        EXPECT_TRUE(isChecked(dialog, IDC_OF_SHIVER_ON));
        EXPECT_TRUE(isChecked(dialog, IDC_OF_SPOTS_ON));
        EXPECT_EQ(sliderPosition(dialog, IDC_OF_TINT_RED), 247);
        EXPECT_EQ(itemText(dialog, IDC_OF_TINT_GREEN_BOX), L"223");
        EXPECT_EQ(sliderPosition(dialog, IDC_OF_LINE_CHANCE), 50);
        EXPECT_EQ(itemText(dialog, IDC_OF_TRACK_COUNT_BOX), L"70");
        EXPECT_EQ(itemText(dialog, IDC_OF_NOISE_POINTS), L"1000");
        ASSERT_EQ(listCount(dialog, IDC_OF_PRESET), kPresetCount);
        EXPECT_EQ(listEntry(dialog, IDC_OF_PRESET, 5), L"Cimena with optimal noise");
        EXPECT_EQ(listSelection(dialog, IDC_OF_PRESET), 0);
        ASSERT_EQ(listCount(dialog, IDC_OF_FPS), 4);
        EXPECT_EQ(listEntry(dialog, IDC_OF_FPS, 2), L"Low FPS (5/12 FPS)");
        EXPECT_EQ(listSelection(dialog, IDC_OF_FPS), 0);
        EXPECT_EQ(preview.button, GetDlgItem(dialog, IDC_OF_PREVIEW));
        EXPECT_GE(preview.redraws, 1);
        EXPECT_EQ(saveScreenshot(dialog, "dialog-oldfilm"), "");
        clickButton(dialog, IDOK);
    });
    EXPECT_EQ(first, 0);
    // The preview field holds the address of the preview recorder, passed in as fa.ifp, cut to 32
    // bits.
    EXPECT_EQ(record.preview, uint32_t(reinterpret_cast<uintptr_t>(&preview)));
    EXPECT_EQ(record.shiverOn + record.lampOn + record.noisePointsOn + record.spotsOn, 4);
    EXPECT_EQ(record.spareFlag, 0);
    EXPECT_EQ(record.tintRed, 247.0f);
    EXPECT_EQ(record.tintGreen, 223.0f);
    EXPECT_EQ(record.tintBlue, 181.0f);
    EXPECT_EQ(record.noisePointCount, 1000.0f);
    // Expected values in the same order as the actual array below. They are compared pairwise so a
    // failure names the field index.
    const int32_t expected[] = {3, 10, 10, 50, 30, 10, 12, 30, 70, 15, 12, 0};
    const int32_t actual[] = {record.lineCount,  record.spotCount,      record.lineFrames,  record.lineChance,
                              record.spotChance, record.noiseAmplitude, record.spotClarity, record.lineClearness,
                              record.trackCount, record.trackClarity,   record.spareValue,  record.frameCounter};
    for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(actual[i], expected[i]) << "field " << i;

    // A second, unconfigured instance: no defaults, its sliders show zeros.
    OldFilmSettings second{};
    // Pointing fa at a fresh zeroed record gives a second instance. Its dialog shows the zeros
    // because the defaults are applied only once. The noise-point box still starts from the
    // module-wide text "1000", which fills noisePointCount on OK.
    fa.filter_data = &second;
    const int again = configure([&](HWND dialog) {
        EXPECT_FALSE(isChecked(dialog, IDC_OF_SHIVER_ON));
        EXPECT_EQ(sliderPosition(dialog, IDC_OF_TINT_RED), 0);
        EXPECT_EQ(itemText(dialog, IDC_OF_SPOT_COUNT_BOX), L"0");
        clickButton(dialog, IDOK);
    });
    EXPECT_EQ(again, 0);
    EXPECT_EQ(second.shiverOn, 0);
    EXPECT_EQ(second.spotCount, 0);
    EXPECT_EQ(second.tintRed, 0.0f);
    EXPECT_EQ(second.noisePointCount, 1000.0f);  // the box starts with the module-wide text
}

TEST_F(OldFilmDialog, PresetSetsFieldsListsAndBoxesAndRestartsTheCycle) {
    // The counter at 3 and the lamp off are set beforehand, so the preset is seen to reset the
    // counter and switch the lamp on.
    record.frameCounter = 3;
    record.lampOn = 0;
    const int result = configure([&](HWND dialog) {
        const int before = preview.redraws;
        selectListEntry(dialog, IDC_OF_PRESET, 2);  // "Real old cinema with Half FPS"
        // A preset choice stores into the record and redraws the preview at once, before OK.
        EXPECT_GT(preview.redraws, before);
        EXPECT_EQ(record.presetChoice, 2);
        EXPECT_EQ(record.fpsMode, 1);
        EXPECT_EQ(record.fpsChoice, 1);
        EXPECT_EQ(record.frameCounter, 0);
        EXPECT_EQ(record.grainLevel, 1);
        EXPECT_EQ(listSelection(dialog, IDC_OF_FPS), 1);
        EXPECT_EQ(itemText(dialog, IDC_OF_FPS), L"Half FPS (1/2 FPS)");
        EXPECT_TRUE(isChecked(dialog, IDC_OF_LAMP_ON));
        EXPECT_EQ(sliderPosition(dialog, IDC_OF_TINT_BLUE), 181);
        EXPECT_EQ(sliderPosition(dialog, IDC_OF_TRACK_COUNT), 70);
        EXPECT_EQ(itemText(dialog, IDC_OF_SPOT_CHANCE_BOX), L"40");
        EXPECT_EQ(itemText(dialog, IDC_OF_NOISE_POINTS), L"1000");

        // Preset 5 also replaces the noise-point text, and the count follows the text; this preset
        // turns the lamp off again.
        selectListEntry(dialog, IDC_OF_PRESET, 5);  // "Cimena with optimal noise": text "2000"
        EXPECT_EQ(itemText(dialog, IDC_OF_NOISE_POINTS), L"2000");
        EXPECT_EQ(record.noisePointCount, 2000.0f);
        EXPECT_FALSE(isChecked(dialog, IDC_OF_LAMP_ON));
        EXPECT_EQ(sliderPosition(dialog, IDC_OF_NOISE_AMPLITUDE), 8);
        clickButton(dialog, IDOK);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(record.presetChoice, 5);
    EXPECT_EQ(record.noisePointCount, 2000.0f);

    // The text became the module-wide one: the next dialog starts with it.
    OldFilmSettings other{};
    fa.filter_data = &other;
    configure([&](HWND dialog) {
        EXPECT_EQ(itemText(dialog, IDC_OF_NOISE_POINTS), L"2000");
        // Setting the text back to "1000" before cancelling leaves the module-wide text as the
        // following tests expect, since Cancel does not restore it.
        setItemText(dialog, IDC_OF_NOISE_POINTS, L"1000");
        clickButton(dialog, IDCANCEL);
    });
}

TEST_F(OldFilmDialog, SlidersListsAndBoxesStoreAndRedrawOnlyOnChange) {
    const int result = configure([&](HWND dialog) {
        int redraws = preview.redraws;
        // Reports whether the redraw count rose since the last call, and takes the new count as
        // the base for the next call.
        auto redrew = [&] {
            const bool more = preview.redraws > redraws;
            redraws = preview.redraws;
            return more;
        };
        moveSlider(dialog, IDC_OF_NOISE_AMPLITUDE, 7);  // "Amplitude noise" checks "Random spot on screen"
        EXPECT_EQ(record.noiseAmplitude, 7);
        EXPECT_EQ(record.noisePointsOn, 1);
        EXPECT_TRUE(isChecked(dialog, IDC_OF_NOISE_POINTS_ON));
        EXPECT_EQ(itemText(dialog, IDC_OF_NOISE_AMPLITUDE_BOX), L"7");
        EXPECT_TRUE(redrew());

        moveSlider(dialog, IDC_OF_SPOT_CLARITY, 5);  // "Clarity spot" checks "Show noise"
        EXPECT_EQ(record.spotClarity, 5);
        EXPECT_EQ(record.spotsOn, 1);
        EXPECT_TRUE(isChecked(dialog, IDC_OF_SPOTS_ON));
        EXPECT_TRUE(redrew());

        moveSlider(dialog, IDC_OF_TINT_RED, 255);  // 255 is accepted later
        EXPECT_EQ(record.tintRed, 255.0f);
        EXPECT_TRUE(redrew());

        // A scroll message that leaves the slider where it was stores nothing and redraws nothing.
        record.lineChance = 0;  // what the slider shows
        const OldFilmSettings before = record;
        scrollWithoutMove(dialog, IDC_OF_LINE_CHANCE);
        scrollWithoutMove(dialog, IDC_OF_TINT_RED);
        EXPECT_FALSE(redrew());
        EXPECT_EQ(std::memcmp(&before, &record, sizeof(record)), 0);

        // The check box toggles on each click, and each toggle is stored and redraws the preview.
        clickButton(dialog, IDC_OF_SHIVER_ON);
        EXPECT_EQ(record.shiverOn, 1);
        EXPECT_TRUE(redrew());
        clickButton(dialog, IDC_OF_SHIVER_ON);
        EXPECT_EQ(record.shiverOn, 0);
        EXPECT_TRUE(redrew());

        // A counter of 2 shows that changing the FPS list restarts the cycle, as a preset does.
        record.frameCounter = 2;
        selectListEntry(dialog, IDC_OF_FPS, 3);
        EXPECT_EQ(record.fpsMode, 3);
        EXPECT_EQ(record.fpsChoice, 3);
        EXPECT_EQ(record.frameCounter, 0);
        EXPECT_TRUE(redrew());

        setItemText(dialog, IDC_OF_NOISE_POINTS, L"1234567890123");  // cut to its first 9 digits
        EXPECT_EQ(record.noisePointCount, 123456789.0f);
        EXPECT_TRUE(redrew());
        // Restoring "1000" keeps the module-wide text at what the following tests expect.
        setItemText(dialog, IDC_OF_NOISE_POINTS, L"1000");
        EXPECT_EQ(record.noisePointCount, 1000.0f);

        // The preview button is passed to the recorder's toggle together with the dialog window.
        clickButton(dialog, IDC_OF_PREVIEW);
        EXPECT_EQ(preview.toggles, 1);
        EXPECT_EQ(preview.toggledWith, dialog);
        clickButton(dialog, IDOK);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(record.fpsMode, 3);
    EXPECT_EQ(record.tintRed, 255.0f);
}

TEST_F(OldFilmDialog, OkRefusesTooManyNoisePointsAndATintAbove255) {
    const int result = configure([&](HWND dialog) {
        // The typed 10001 is stored at once. OK then refuses, with a box owned by the dialog, and
        // the dialog stays open.
        setItemText(dialog, IDC_OF_NOISE_POINTS, L"10001");
        HWND box = pressOkExpectingBox(dialog, kTooManyNoisePointsCaption);
        ASSERT_NE(box, nullptr) << "no message box";
        EXPECT_TRUE(showsText(box, kTooManyNoisePointsText));
        EXPECT_EQ(GetWindow(box, GW_OWNER), dialog);
        saveScreenshot(box, "dialog-oldfilm-too-many-points");
        closeBox(box);
        EXPECT_TRUE(IsWindow(dialog));
        EXPECT_EQ(record.noisePointCount, 10001.0f);  // the record holds the typed value meanwhile

        setItemText(dialog, IDC_OF_NOISE_POINTS, L"10000");
        // spareFlag is set before the tint refusal and is 0 afterwards, so the refusing path
        // clears it. Unlike the noise-point box, the tint box has no owner.
        record.spareFlag = 1;
        record.tintGreen = 256.0f;  // as only a host can write it
        box = pressOkExpectingBox(dialog, kTintOutOfRangeCaption);
        ASSERT_NE(box, nullptr) << "no message box";
        EXPECT_TRUE(showsText(box, kTintOutOfRangeText));
        EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr);
        closeBox(box);
        EXPECT_TRUE(IsWindow(dialog));
        EXPECT_EQ(record.spareFlag, 0);

        // With green back at 255, OK is accepted and the record keeps the typed 10000.
        record.tintGreen = 255.0f;
        clickButton(dialog, IDOK);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(record.noisePointCount, 10000.0f);
}

TEST_F(OldFilmDialog, CancelRestoresAll84BytesButNotTheNoisePointText) {
    // Preset 7, marked reserved bytes, an arbitrary preview value and a frame counter fill the
    // record. The byte comparison after Cancel then covers every field.
    ASSERT_TRUE(applyPreset(record, 7));
    std::memset(record.reserved9, 0xA5, sizeof(record.reserved9));
    std::memset(record.reserved80, 0x5A, sizeof(record.reserved80));
    record.preview = 0x12345678u;
    record.frameCounter = 4;
    const OldFilmSettings before = record;
    const int result = configure([&](HWND dialog) {
        moveSlider(dialog, IDC_OF_LINE_COUNT, 9);
        selectListEntry(dialog, IDC_OF_PRESET, 0);
        clickButton(dialog, IDC_OF_LAMP_ON);
        setItemText(dialog, IDC_OF_NOISE_POINTS, L"4321");
        EXPECT_EQ(record.noisePointCount, 4321.0f);
        clickButton(dialog, IDCANCEL);
    });
    // Cancel returns 1 and restores the whole record, including the noise-point count the dialog
    // had changed to 4321.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(std::memcmp(&before, &record, sizeof(record)), 0);

    configure([&](HWND dialog) {
        // The text typed before Cancel survives in the module-wide state and appears in the next
        // dialog.
        EXPECT_EQ(itemText(dialog, IDC_OF_NOISE_POINTS), L"4321");
        setItemText(dialog, IDC_OF_NOISE_POINTS, L"1000");
        postCommand(dialog, IDCANCEL);  // as Escape and the close box do
    });
    // A posted cancel restores the record just as the button does.
    EXPECT_EQ(std::memcmp(&before, &record, sizeof(record)), 0);
}
