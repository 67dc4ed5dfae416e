/*
 * Fills the tables that the renderer and the configuration dialog share, and writes presets or
 * first-configuration defaults into a settings record. The renderer walks kFpsCycles with the
 * record's frameCounter, rendering new content only where newAt is 1, and applies each grain
 * level's mask and modulus. The dialog lists kFpsModeTexts and kPresets by index, and applyPreset
 * copies the chosen preset's values into the record.
 */
#include "oldfilm/settings.h"

const wchar_t* const kFpsModeTexts[kFpsModeCount] = {
    L"Normal (All FPS)",
    L"Half FPS (1/2 FPS)",
    L"Low FPS (5/12 FPS)",
    L"Third FPS (1/3 FPS)",
};

// Only the first length entries of newAt are read. Mode 2 runs 5 positions with new content at 0
// and 2, so 2 of every 5 frames are new; mode 3 gives 1 of every 3.
const FpsCycle kFpsCycles[kFpsModeCount] = {
    {1, {1, 0, 0, 0, 0}},
    {2, {1, 0, 0, 0, 0}},
    {5, {1, 0, 1, 0, 0}},
    {3, {1, 0, 0, 0, 0}},
};

// Each mask clears just the low bits its modulus can fill: 0xFC leaves the two low bits 0, and a
// modulus of 4 adds 0..3.
const GrainLevel kGrainLevels[kGrainLevelCount] = {
    {0xFF, 1},
    {0xFC, 4},
    {0xF0, 16},
};

namespace {
// Each preset's tint is copied from one of these two colours; the warm one equals the
// first-configuration defaults.
constexpr float kWhite[3] = {255.0f, 255.0f, 255.0f};
constexpr float kWarm[3] = {247.0f, 223.0f, 181.0f};
}  // namespace

// clang-format off
const OldFilmPreset kPresets[kPresetCount] = {
    // name                                      fps tint                              grain lines: count chance frames clear  spots: count chance clarity  ampl  text    count    tracks     shiver lamp noise spots spare
    {L"Black & White cinema",                     0, kWhite[0], kWhite[1], kWhite[2], 0,  3, 30, 10, 30,  10, 40, 12,  12, L"1000", 1000.0f,  70, 15,  1, 1, 1, 1, true},
    {L"Real old cinema",                          0, kWarm[0], kWarm[1], kWarm[2],    1,  3, 30, 10, 30,  10, 40, 12,  12, L"1000", 1000.0f,  70, 15,  1, 1, 1, 1, false},
    {L"Real old cinema with Half FPS",            1, kWarm[0], kWarm[1], kWarm[2],    1,  3, 30, 10, 30,  10, 40, 12,  12, L"1000", 1000.0f,  70, 15,  1, 1, 1, 1, false},
    {L"Cinema without noise",                     0, kWarm[0], kWarm[1], kWarm[2],    1,  0,  0,  0,  0,   0,  0,  0,   0, L"0",       0.0f,   0,  0,  1, 1, 0, 0, false},
    {L"Only noise without lines",                 0, kWarm[0], kWarm[1], kWarm[2],    1,  0,  0,  0, 30,   7, 50,  9,  12, L"1000", 1000.0f,  70, 15,  1, 1, 1, 1, false},
    {L"Cimena with optimal noise",                0, kWarm[0], kWarm[1], kWarm[2],    1,  3, 30,  7, 30,   4, 34, 12,   8, L"2000", 2000.0f,  70, 15,  1, 0, 1, 1, false},
    {L"Black & White cinema 1/3 FPS for BBC",     3, kWhite[0], kWhite[1], kWhite[2], 0,  3, 30, 10, 30,  10, 40, 12,  12, L"1000", 1000.0f,  70, 15,  1, 1, 1, 1, true},
    {L"Low noise",                                0, kWarm[0], kWarm[1], kWarm[2],    1,  0, 30,  5, 30,  10, 33, 14,  10, L"2000", 2000.0f,  75, 15,  1, 0, 1, 1, false},
    {L"Optimal noise",                            0, kWarm[0], kWarm[1], kWarm[2],    1,  2, 11,  5, 17,  10, 34, 14,  10, L"1000", 1000.0f,  77, 16,  1, 0, 1, 1, false},
    {L"Optimal noise with Half FPS",              1, kWarm[0], kWarm[1], kWarm[2],    1,  2, 11,  5, 17,  10, 34, 14,  10, L"1000", 1000.0f,  77, 16,  1, 0, 1, 1, false},
};
// clang-format on

bool applyPreset(OldFilmSettings& s, int index) {
    if (index < 0 || index >= kPresetCount) return false;
    const OldFilmPreset& p = kPresets[index];
    s.presetChoice = static_cast<uint8_t>(index);
    s.fpsChoice = p.fps;
    s.fpsMode = p.fps;
    s.tintRed = p.tintRed;
    s.tintGreen = p.tintGreen;
    s.tintBlue = p.tintBlue;
    s.grainLevel = p.grainLevel;
    s.lineCount = p.lineCount;
    s.lineChance = p.lineChance;
    s.lineFrames = p.lineFrames;
    s.lineClearness = p.lineClearness;
    s.spotCount = p.spotCount;
    s.spotChance = p.spotChance;
    s.spotClarity = p.spotClarity;
    s.noiseAmplitude = p.noiseAmplitude;
    s.noisePointCount = p.noisePointCount;
    s.trackCount = p.trackCount;
    s.trackClarity = p.trackClarity;
    s.shiverOn = p.shiverOn;
    s.lampOn = p.lampOn;
    s.noisePointsOn = p.noisePointsOn;
    s.spotsOn = p.spotsOn;
    // Presets without the flag leave spareValue as it was.
    if (p.setsSpareValue) s.spareValue = 12;
    // Position 0 has new content in every mode's cycle, so the first frame after a preset is
    // always a new one.
    s.frameCounter = 0;
    return true;
}

// Writes the four switches, the line, spot, noise and track values and the warm tint; the
// frame-rate mode, grain level and noise-point count keep their values.
void applyFirstConfigurationDefaults(OldFilmSettings& s) {
    s.shiverOn = 1;
    s.lampOn = 1;
    s.noisePointsOn = 1;
    s.spotsOn = 1;
    s.spareFlag = 0;
    s.spotCount = 10;
    s.lineChance = 50;
    s.tintRed = 247.0f;
    s.tintGreen = 223.0f;
    s.tintBlue = 181.0f;
    s.lineCount = 3;
    s.lineFrames = 10;
    s.noiseAmplitude = 10;
    s.spotClarity = 12;
    s.lineClearness = 30;
    s.spotChance = 30;
    s.trackCount = 70;
    s.trackClarity = 15;
    s.spareValue = 12;
}
