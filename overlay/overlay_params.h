#pragma once
// The overlay effect's 21 host parameters: their ids, and the table they are created from.
//
// A parameter's id is what the host stores its value under in a saved project: an id never changes
// and is never given to another parameter; a new parameter takes the next free id. The ids run
// from 0 to kOverlayParamCount - 1, each given once.
#include <array>
#include <cstdint>

enum OverlayParamIndex : int32_t {
    kParamShowFrameNumber = 0,
    kParamFrameNumberX = 1,
    kParamFrameNumberY = 2,
    kParamShowCurrentTime = 3,
    kParamCurrentTimeX = 4,
    kParamCurrentTimeY = 5,
    kParamShowTimeCode = 6,
    kParamTimeCodeX = 7,
    kParamTimeCodeY = 8,
    kParamWithBackground = 9,
    kParamDigitSize = 10,
    kParamDateStyle = 11,
    kParamTextRed = 12,
    kParamTextGreen = 13,
    kParamTextBlue = 14,
    kParamBackgroundRed = 15,
    kParamBackgroundGreen = 16,
    kParamBackgroundBlue = 17,
    kParamShowMs = 18,
    kParamTimeOffset = 19,
    kParamLogfile = 20,
};
inline constexpr int kOverlayParamCount = 21;

struct OverlayParamSpec {
    const wchar_t* name;
    int32_t index;
    double value;  // default
    double minimum;
    double maximum;
};

// In the order the parameters are created, which is the order the host shows them in. The order
// may change without harm to saved projects; the ids may not. The items' switches and positions
// come from their rows in overlay_items.h.
extern const std::array<OverlayParamSpec, kOverlayParamCount> kOverlayParams;

// One frame's parameter values, addressed by index; a value that cannot be read is 0.0.
using OverlayParamValues = std::array<double, kOverlayParamCount>;

// The defaults of the table, by index.
OverlayParamValues overlayDefaults();
