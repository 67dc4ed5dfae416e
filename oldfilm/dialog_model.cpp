/*
 * Binds each dialog slider and its value box to one settings field through a getter and a store
 * function made from a member pointer, so one loop can move any field between record and control.
 * Float tints are read truncated and stored as whole numbers. The noise-point text's leading
 * digits become the record's count, and checkOnOk decides whether OK may close.
 */
#include "oldfilm/dialog_model.h"

#include <initializer_list>

#include "oldfilm/resource.h"

namespace {

template <int OldFilmSettings::*F>
int getInt(const OldFilmSettings& s) {
    return s.*F;
}
template <int OldFilmSettings::*F>
bool storeInt(OldFilmSettings& s, int v) {
    if (s.*F == v) return false;
    s.*F = v;
    return true;
}
template <float OldFilmSettings::*F>
int getFloat(const OldFilmSettings& s) {
    const float v = s.*F;
    // Truncated toward zero; values a host may have written outside the int range are cut.
    return v >= 2147483520.0f ? 2147483520 : v <= -2147483520.0f ? -2147483520 : v != v ? 0 : int(v);
}
template <float OldFilmSettings::*F>
bool storeFloat(OldFilmSettings& s, int v) {
    // Compared in float: a tint of 12.5 against position 12 differs, so the field becomes 12.0 and
    // true comes back.
    if (s.*F == float(v)) return false;
    s.*F = float(v);
    return true;
}

}  // namespace

#define INT_FIELD(f) getInt<&OldFilmSettings::f>, storeInt<&OldFilmSettings::f>
#define FLOAT_FIELD(f) getFloat<&OldFilmSettings::f>, storeFloat<&OldFilmSettings::f>

// Kept in the dialog's setup order; kSlidersBeforePreviewButton counts into this array.
const DialogSlider kDialogSliders[kDialogSliderCount] = {
    {IDC_OF_LINE_CHANCE, IDC_OF_LINE_CHANCE_BOX, kMaxLineChance, INT_FIELD(lineChance)},
    {IDC_OF_TINT_RED, IDC_OF_TINT_RED_BOX, kMaxTint, FLOAT_FIELD(tintRed)},
    {IDC_OF_TINT_GREEN, IDC_OF_TINT_GREEN_BOX, kMaxTint, FLOAT_FIELD(tintGreen)},
    {IDC_OF_TINT_BLUE, IDC_OF_TINT_BLUE_BOX, kMaxTint, FLOAT_FIELD(tintBlue)},
    {IDC_OF_LINE_COUNT, IDC_OF_LINE_COUNT_BOX, kMaxLineCount, INT_FIELD(lineCount)},
    {IDC_OF_LINE_FRAMES, IDC_OF_LINE_FRAMES_BOX, kMaxLineFrames, INT_FIELD(lineFrames)},
    {IDC_OF_SPOT_COUNT, IDC_OF_SPOT_COUNT_BOX, kMaxSpotCount, INT_FIELD(spotCount)},
    {IDC_OF_SPOT_CHANCE, IDC_OF_SPOT_CHANCE_BOX, kMaxSpotChance, INT_FIELD(spotChance)},
    {IDC_OF_NOISE_AMPLITUDE, IDC_OF_NOISE_AMPLITUDE_BOX, kMaxNoiseAmplitude, INT_FIELD(noiseAmplitude)},
    {IDC_OF_SPOT_CLARITY, IDC_OF_SPOT_CLARITY_BOX, kMaxSpotClarity, INT_FIELD(spotClarity)},
    {IDC_OF_LINE_CLEARNESS, IDC_OF_LINE_CLEARNESS_BOX, kMaxLineClearness, INT_FIELD(lineClearness)},
    {IDC_OF_TRACK_COUNT, IDC_OF_TRACK_COUNT_BOX, kMaxTrackCount, INT_FIELD(trackCount)},
    {IDC_OF_TRACK_CLARITY, IDC_OF_TRACK_CLARITY_BOX, kMaxTrackClarity, INT_FIELD(trackClarity)},
};

const DialogSlider* findDialogSlider(int slider) {
    for (const DialogSlider& s : kDialogSliders)
        if (s.slider == slider) return &s;
    return nullptr;
}

float noisePointCountOf(const wchar_t* text) {
    long long n = 0;
    // Stops at the first non-digit, the terminator or the ninth character: "12a5" gives 12, null
    // text 0; nine digits stay far inside the long long range.
    for (size_t i = 0; text && i < kNoisePointTextChars && text[i] >= L'0' && text[i] <= L'9'; ++i)
        n = n * 10 + (text[i] - L'0');
    return float(n);
}

void takeNoisePointText(OldFilmConfigState& state, OldFilmSettings& s, const wchar_t* text) {
    size_t i = 0;
    for (; text && i < kNoisePointTextChars && text[i] != L'\0'; ++i) state.noisePointText[i] = text[i];
    // i is at most 9 here, so the terminator lands inside the 10-character text; longer input is
    // cut.
    state.noisePointText[i] = L'\0';
    // The count comes from the stored copy, so it agrees with the cut text.
    s.noisePointCount = noisePointCountOf(state.noisePointText);
}

OkCheck checkOnOk(const OldFilmSettings& s) {
    if (s.noisePointCount > kMaxNoisePoints) return OkCheck::TooManyNoisePoints;
    // Only the upper bound is tested here.
    for (float tint : {s.tintBlue, s.tintGreen, s.tintRed})
        if (tint >= 256.0f) return OkCheck::TintOutOfRange;
    return OkCheck::Accept;
}
