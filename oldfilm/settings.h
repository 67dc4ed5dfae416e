#pragma once
// The old-film filter's per-instance settings record and the tables that the renderer and the
// configuration dialog share: presets, frame-rate modes, grain levels, first-configuration defaults.
// Portable: no Windows headers.
#include <cstddef>
#include <cstdint>

// The filter's instance data: 84 bytes, 32-bit layout, addressed by byte offset by hosts and
// descriptors. `preview` is the host's IFilterPreview pointer as a 32-bit value; only the Win32 glue
// converts it (the record keeps its 32-bit layout in the 64-bit native build too).
struct OldFilmSettings {
    uint32_t preview;
    uint8_t shiverOn;
    uint8_t lampOn;
    uint8_t noisePointsOn;
    uint8_t spotsOn;
    uint8_t spareFlag;
    uint8_t reserved9[3];
    float tintRed;
    float tintGreen;
    float tintBlue;
    float noisePointCount;
    int32_t lineCount;
    int32_t spotCount;
    int32_t lineFrames;
    int32_t lineChance;
    int32_t spotChance;
    int32_t noiseAmplitude;
    int32_t spotClarity;
    int32_t lineClearness;
    int32_t trackCount;
    int32_t trackClarity;
    int32_t spareValue;
    int32_t frameCounter;
    uint8_t fpsChoice;
    uint8_t presetChoice;
    uint8_t fpsMode;
    uint8_t grainLevel;
    uint8_t reserved80[4];
};
static_assert(sizeof(OldFilmSettings) == 84, "the filter's instance data is 84 bytes");
static_assert(offsetof(OldFilmSettings, shiverOn) == 4);
static_assert(offsetof(OldFilmSettings, lampOn) == 5);
static_assert(offsetof(OldFilmSettings, noisePointsOn) == 6);
static_assert(offsetof(OldFilmSettings, spotsOn) == 7);
static_assert(offsetof(OldFilmSettings, spareFlag) == 8);
static_assert(offsetof(OldFilmSettings, tintRed) == 12);
static_assert(offsetof(OldFilmSettings, tintGreen) == 16);
static_assert(offsetof(OldFilmSettings, tintBlue) == 20);
static_assert(offsetof(OldFilmSettings, noisePointCount) == 24);
static_assert(offsetof(OldFilmSettings, lineCount) == 28);
static_assert(offsetof(OldFilmSettings, spotCount) == 32);
static_assert(offsetof(OldFilmSettings, lineFrames) == 36);
static_assert(offsetof(OldFilmSettings, lineChance) == 40);
static_assert(offsetof(OldFilmSettings, spotChance) == 44);
static_assert(offsetof(OldFilmSettings, noiseAmplitude) == 48);
static_assert(offsetof(OldFilmSettings, spotClarity) == 52);
static_assert(offsetof(OldFilmSettings, lineClearness) == 56);
static_assert(offsetof(OldFilmSettings, trackCount) == 60);
static_assert(offsetof(OldFilmSettings, trackClarity) == 64);
static_assert(offsetof(OldFilmSettings, spareValue) == 68);
static_assert(offsetof(OldFilmSettings, frameCounter) == 72);
static_assert(offsetof(OldFilmSettings, fpsChoice) == 76);
static_assert(offsetof(OldFilmSettings, presetChoice) == 77);
static_assert(offsetof(OldFilmSettings, fpsMode) == 78);
static_assert(offsetof(OldFilmSettings, grainLevel) == 79);

// The largest value of each field that the configuration dialog can set (its slider ranges, and its
// check of the noise-point count on "OK"); the smallest is 0 for all of them. The renderer bounds
// every count that sets its work per frame to these, so that a record from a damaged project costs
// no more than the dialog's worst.
inline constexpr int32_t kMaxLineChance = 100;
inline constexpr int32_t kMaxTint = 255;
inline constexpr int32_t kMaxLineCount = 10;
inline constexpr int32_t kMaxLineFrames = 20;
inline constexpr int32_t kMaxSpotCount = 30;
inline constexpr int32_t kMaxSpotChance = 100;
inline constexpr int32_t kMaxNoiseAmplitude = 15;
inline constexpr int32_t kMaxSpotClarity = 16;
inline constexpr int32_t kMaxLineClearness = 100;
inline constexpr int32_t kMaxTrackCount = 300;
inline constexpr int32_t kMaxTrackClarity = 40;
inline constexpr float kMaxNoisePoints = 10000.0f;

// Frame-rate modes: the list texts, and the cycle of each mode with the positions that get new content.
inline constexpr int kFpsModeCount = 4;
extern const wchar_t* const kFpsModeTexts[kFpsModeCount];

struct FpsCycle {
    int length;        // 1 for mode 0: every frame is new and the counter is not touched
    uint8_t newAt[5];  // 1 where the position gets new content
};
extern const FpsCycle kFpsCycles[kFpsModeCount];

// Grain levels: the mask applied to each tinted channel and the range of the grain value added.
struct GrainLevel {
    uint32_t mask;
    uint32_t modulus;  // grain value = draw mod modulus (a power of two)
};
inline constexpr int kGrainLevelCount = 3;
extern const GrainLevel kGrainLevels[kGrainLevelCount];

// The ten presets, in list order.
struct OldFilmPreset {
    const wchar_t* name;
    uint8_t fps;  // fpsChoice and fpsMode
    float tintRed, tintGreen, tintBlue;
    uint8_t grainLevel;
    int32_t lineCount, lineChance, lineFrames, lineClearness;
    int32_t spotCount, spotChance, spotClarity;
    int32_t noiseAmplitude;
    const wchar_t* noisePointText;  // also the count, as the "Number noise point" box shows it
    float noisePointCount;
    int32_t trackCount, trackClarity;
    uint8_t shiverOn, lampOn, noisePointsOn, spotsOn;
    bool setsSpareValue;  // presets 0 and 6 also write spareValue = 12
};
inline constexpr int kPresetCount = 10;
extern const OldFilmPreset kPresets[kPresetCount];

// Writes preset `index` into the record (presetChoice included), puts its frame-rate mode into effect
// and restarts the frame-rate cycle. Fields the preset does not name keep their values.
// Returns false, changing nothing, for an index outside 0..9.
bool applyPreset(OldFilmSettings& settings, int index);

// The values the first configuration dialog of a process writes into its instance's record.
void applyFirstConfigurationDefaults(OldFilmSettings& settings);

// What the configuration side keeps for the whole process (shared by all instances).
struct OldFilmConfigState {
    bool firstConfiguration = true;        // no dialog opened yet in this process
    wchar_t noisePointText[10] = L"1000";  // text of the "Number noise point" box
};
