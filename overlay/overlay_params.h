#pragma once
// The overlay effect's 21 host parameters: their indexes, and the table they are created from.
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

// In the order the parameters are created (the host shows them in this order).
extern const OverlayParamSpec kOverlayParams[kOverlayParamCount];

// One frame's parameter values, addressed by index; a value that cannot be read is 0.0.
using OverlayParamValues = std::array<double, kOverlayParamCount>;

// The defaults of the table, by index.
OverlayParamValues overlayDefaults();
