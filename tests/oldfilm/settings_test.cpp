// The settings record, presets, frame-rate modes, grain levels and first-configuration defaults.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "oldfilm/settings.h"

namespace {

// Fills every byte of the record with one value so a test can tell written fields from untouched
// ones. For example, filled(0x5A) leaves a 32-bit field reading 0x5A5A5A5A unless the code under
// test writes it.
OldFilmSettings filled(uint8_t byte) {
    OldFilmSettings s;
    std::memset(&s, byte, sizeof s);
    return s;
}

// Compares the preset names and the four frame-rate mode texts with fixed wide strings, index by
// index and spelling included, so reordering or rewording either table fails here.
TEST(OldFilmPresets, ListTextsInOrder) {
    const wchar_t* expected[kPresetCount] = {L"Black & White cinema",
                                             L"Real old cinema",
                                             L"Real old cinema with Half FPS",
                                             L"Cinema without noise",
                                             L"Only noise without lines",
                                             L"Cimena with optimal noise",
                                             L"Black & White cinema 1/3 FPS for BBC",
                                             L"Low noise",
                                             L"Optimal noise",
                                             L"Optimal noise with Half FPS"};
    // The index is streamed into the failure message so that a mismatch names the preset slot.
    for (int i = 0; i < kPresetCount; ++i) EXPECT_EQ(std::wstring(kPresets[i].name), expected[i]) << i;
    EXPECT_EQ(std::wstring(kFpsModeTexts[0]), L"Normal (All FPS)");
    EXPECT_EQ(std::wstring(kFpsModeTexts[1]), L"Half FPS (1/2 FPS)");
    EXPECT_EQ(std::wstring(kFpsModeTexts[2]), L"Low FPS (5/12 FPS)");
    EXPECT_EQ(std::wstring(kFpsModeTexts[3]), L"Third FPS (1/3 FPS)");
}

TEST(OldFilmPresets, CinemaWithoutNoiseKeepsShiverLampAndGrainOnly) {
    // With 0x55 in every byte, a field that preset 3 left alone could not read 0 or 1, so each
    // check below proves the preset writes that field.
    OldFilmSettings s = filled(0x55);
    ASSERT_TRUE(applyPreset(s, 3));
    EXPECT_EQ(s.presetChoice, 3);
    EXPECT_EQ(s.shiverOn, 1);
    EXPECT_EQ(s.lampOn, 1);
    EXPECT_EQ(s.grainLevel, 1);
    EXPECT_EQ(s.noisePointsOn, 0);
    EXPECT_EQ(s.spotsOn, 0);
    EXPECT_EQ(s.lineCount, 0);
    EXPECT_EQ(s.trackCount, 0);
    EXPECT_EQ(s.spotCount, 0);
    EXPECT_EQ(s.noisePointCount, 0.0f);
    // The noise-point count's text is read from the preset table itself rather than from the
    // record.
    EXPECT_EQ(std::wstring(kPresets[3].noisePointText), L"0");
}

TEST(OldFilmPresets, BlackAndWhitePresetsArePureGreyWithoutGrain) {
    // Presets 0 and 6 start from a zeroed record. Both must set all three tint channels to 255.0,
    // set grain to 0 and write 12 into spareValue.
    for (int preset : {0, 6}) {
        OldFilmSettings s = filled(0);
        ASSERT_TRUE(applyPreset(s, preset));
        EXPECT_EQ(s.tintRed, 255.0f);
        EXPECT_EQ(s.tintGreen, 255.0f);
        EXPECT_EQ(s.tintBlue, 255.0f);
        EXPECT_EQ(s.grainLevel, 0);
        EXPECT_EQ(s.spareValue, 12) << "presets 0 and 6 also write spareValue";
    }
    OldFilmSettings s = filled(0);
    // spareValue is set to 99 first, so that preset 1 can be seen to leave it unchanged.
    s.spareValue = 99;
    applyPreset(s, 1);
    EXPECT_EQ(s.spareValue, 99) << "other presets keep spareValue";
}

// Presets 2, 6 and 9 differ from 1, 0 and 8 only in the frame rate (and presetChoice).
TEST(OldFilmPresets, FrameRateVariantsDifferOnlyInFrameRate) {
    // Each pair holds a base preset followed by its reduced-frame-rate variant.
    const int pairs[3][2] = {{1, 2}, {0, 6}, {8, 9}};
    for (const auto& pair : pairs) {
        // Both records start from the same 0x11 fill, so fields and padding that neither preset
        // writes compare equal in the memcmp below.
        OldFilmSettings a = filled(0x11), b = filled(0x11);
        applyPreset(a, pair[0]);
        applyPreset(b, pair[1]);
        EXPECT_NE(a.fpsMode, b.fpsMode);
        // The three fields allowed to differ are copied from b into a. The memcmp then proves that
        // every other byte matches.
        a.fpsMode = b.fpsMode;
        a.fpsChoice = b.fpsChoice;
        a.presetChoice = b.presetChoice;
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << pair[0] << " vs " << pair[1];
    }
}

TEST(OldFilmPresets, ApplyingPutsTheFrameRateIntoEffectAndRestartsTheCycle) {
    OldFilmSettings s = filled(0);
    // A nonzero frameCounter shows that applying a preset restarts the frame cycle at 0.
    s.frameCounter = 3;
    ASSERT_TRUE(applyPreset(s, 2));
    EXPECT_EQ(s.fpsChoice, 1);
    EXPECT_EQ(s.fpsMode, 1);
    EXPECT_EQ(s.frameCounter, 0);
    // A second preset applied over the first must replace fpsMode. Preset 6 selects mode 3, the
    // "Third FPS" entry of kFpsModeTexts.
    ASSERT_TRUE(applyPreset(s, 6));
    EXPECT_EQ(s.fpsMode, 3);
}

TEST(OldFilmPresets, IndexOutsideTheListChangesNothing) {
    // -1 and 10 lie just outside indices 0 to 9, and 255 lies far beyond them. Each must return
    // false and leave every byte exactly as filled.
    for (int index : {-1, 10, 255}) {
        OldFilmSettings s = filled(0x33), before = s;
        EXPECT_FALSE(applyPreset(s, index));
        EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);
    }
}

TEST(OldFilmPresets, NamedFieldsOnlyAreWritten) {
    // After preset 4, preview, spareFlag and reserved80 still hold the 0x5A fill, while the line
    // and spot fields hold the preset's values. This shows the preset writes only its own list of
    // fields.
    OldFilmSettings s = filled(0x5A);
    applyPreset(s, 4);
    EXPECT_EQ(s.preview, 0x5A5A5A5Au);
    EXPECT_EQ(s.spareFlag, 0x5A);
    EXPECT_EQ(s.reserved80[0], 0x5A);
    EXPECT_EQ(s.lineClearness, 30);
    EXPECT_EQ(s.spotCount, 7);
    EXPECT_EQ(s.spotChance, 50);
    EXPECT_EQ(s.spotClarity, 9);
}

TEST(OldFilmSettingsDefaults, FirstConfigurationWritesItsListAndLeavesTheRest) {
    // The 0x77 fill lets the checks below separate fields the defaults write from those they leave
    // alone.
    OldFilmSettings s = filled(0x77);
    applyFirstConfigurationDefaults(s);
    // The four on-switches are checked through their sum.
    EXPECT_EQ(s.shiverOn + s.lampOn + s.noisePointsOn + s.spotsOn, 4);
    EXPECT_EQ(s.spareFlag, 0);
    EXPECT_EQ(s.spotCount, 10);
    EXPECT_EQ(s.lineChance, 50);
    EXPECT_EQ(s.tintRed, 247.0f);
    EXPECT_EQ(s.tintGreen, 223.0f);
    EXPECT_EQ(s.tintBlue, 181.0f);
    EXPECT_EQ(s.lineCount, 3);
    EXPECT_EQ(s.lineFrames, 10);
    EXPECT_EQ(s.noiseAmplitude, 10);
    EXPECT_EQ(s.spotClarity, 12);
    EXPECT_EQ(s.lineClearness, 30);
    EXPECT_EQ(s.spotChance, 30);
    EXPECT_EQ(s.trackCount, 70);
    EXPECT_EQ(s.trackClarity, 15);
    EXPECT_EQ(s.spareValue, 12);
    // Left as they were.
    EXPECT_EQ(s.frameCounter, 0x77777777);
    EXPECT_EQ(s.fpsChoice, 0x77);
    EXPECT_EQ(s.presetChoice, 0x77);
    EXPECT_EQ(s.fpsMode, 0x77);
    EXPECT_EQ(s.grainLevel, 0x77);
    EXPECT_EQ(s.preview, 0x77777777u);
}

TEST(OldFilmSettingsDefaults, ConfigurationStateStartsUnconfiguredWithText1000) {
    // A default-constructed configuration state reports a first configuration and carries "1000"
    // as its noise-point text.
    OldFilmConfigState state;
    EXPECT_TRUE(state.firstConfiguration);
    EXPECT_EQ(std::wstring(state.noisePointText), L"1000");
}

}  // namespace
