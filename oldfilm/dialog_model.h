#pragma once
// What the old-film configuration dialog does with the settings record, apart from the windows:
// the slider table, the noise-point text and the checks made on "OK". Portable: no Windows headers.
#include <cstddef>

#include "oldfilm/settings.h"

// One slider, the record field it edits, and the read-only box that shows the field.
struct DialogSlider {
    int slider;                            // control id
    int box;                               // control id of the value box
    int maximum;                           // the range is 0..maximum
    int (*get)(const OldFilmSettings&);    // the field as the slider shows it (tints truncated)
    bool (*store)(OldFilmSettings&, int);  // stores a position; false when the field already held it
};
// In the order in which the dialog sets them up (the preview button is handed over between the
// sixth and the seventh).
inline constexpr int kDialogSliderCount = 13;
inline constexpr int kSlidersBeforePreviewButton = 6;
extern const DialogSlider kDialogSliders[kDialogSliderCount];
const DialogSlider* findDialogSlider(int slider);  // null for another control

// The noise-point box keeps at most this many characters (the module-wide text holds 10 with the
// terminator).
inline constexpr size_t kNoisePointTextChars = 9;
// The count a noise-point text stands for: its leading decimal digits (none give 0).
float noisePointCountOf(const wchar_t* text);
// Copies at most kNoisePointTextChars characters of `text` into the module-wide text and sets the
// record's count from it.
void takeNoisePointText(OldFilmConfigState& state, OldFilmSettings& s, const wchar_t* text);

enum class OkCheck { Accept, TooManyNoisePoints, TintOutOfRange };
// What "OK" finds: too many noise points first, then a tint (blue, green, red) of 256 or more.
OkCheck checkOnOk(const OldFilmSettings& s);

inline constexpr const wchar_t* kTooManyNoisePointsText = L"Please enter bright from range [0..10000]";
inline constexpr const wchar_t* kTooManyNoisePointsCaption = L"Try again.";
inline constexpr const wchar_t* kTintOutOfRangeText = L"Please enter data from range [0..255]";
inline constexpr const wchar_t* kTintOutOfRangeCaption = L"Error!!!";
