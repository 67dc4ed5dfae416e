#include "overlay/overlay_settings.h"

#include <algorithm>
#include <cmath>

int32_t truncBounded(double value, int32_t lo, int32_t hi) {
    if (std::isnan(value)) return std::clamp<int32_t>(0, lo, hi);
    if (value <= double(lo)) return lo;
    if (value >= double(hi)) return hi;
    return int32_t(value);
}

namespace {
uint32_t colourFrom(const OverlayParamValues& v, const ColourParams& colour) {
    uint32_t r = uint32_t(truncBounded(v[colour.red], 0, 255));
    uint32_t g = uint32_t(truncBounded(v[colour.green], 0, 255));
    uint32_t b = uint32_t(truncBounded(v[colour.blue], 0, 255));
    return (r << 16) | (g << 8) | b;
}
}  // namespace

// The numbers of the anchor's formula:
// - 800 is twice kItemPlaceLimit: a position of +-400 moves the anchor by half the width or height;
// - a character is kAdvanceCells (7) font cells wide and a font cell s / 100 pixels, so
//   s * 7 * widthCells / 200 is half the item's width in pixels (K = 7 * widthCells: 119 for the
//   current time, 84 for the frame number, 77 for the time code);
// - a line is kLineCells (9) font cells high, so s * 9 / 200 is half a line's height.
ItemPosition ItemAnchor(OverlayItem item, int32_t w, int32_t h, int32_t s, double x, double y) {
    const int32_t k = kAdvanceCells * overlayItem(item).widthCells;
    const double halfWidth = double(s) * k / (2.0 * kDigitSizePerPixel);
    const double halfLine = double(s) * kLineCells / (2.0 * kDigitSizePerPixel);
    double ax = x * w / (2 * kItemPlaceLimit) + w / 2.0 - halfWidth;
    double ay = y * h / (2 * kItemPlaceLimit) + h / 2.0 - halfLine;
    return ItemPosition{truncBounded(ax, -kMaxAnchor, kMaxAnchor), truncBounded(ay, -kMaxAnchor, kMaxAnchor)};
}

int32_t fractionDivisor(bool showMs, double frameRate) {
    if (showMs) return 10;
    if (!(frameRate > 0.0) || !std::isfinite(frameRate)) return 0;
    double d = 1000.0 / frameRate;
    if (!(d >= 1.0) || d >= 32768.0) return 0;
    return int32_t(d);
}

OverlaySettings makeOverlaySettings(const OverlayParamValues& v, int32_t outputWidth, int32_t sourceWidth,
                                    int32_t sourceHeight, double frameRate) {
    OverlaySettings s;
    s.withBackground = v[kParamWithBackground] != 0.0;
    s.dateStyle = truncBounded(v[kParamDateStyle], INT16_MIN, INT16_MAX);
    s.backgroundColour = colourFrom(v, ColourParams{kParamBackgroundRed, kParamBackgroundGreen, kParamBackgroundBlue});

    int32_t size = truncBounded(v[kParamDigitSize], 0, kMaxDigitSize);
    if (outputWidth > kDigitSizeDoublingWidth) size = std::min(2 * size, kMaxDigitSize);
    s.digitSize = size;
    s.cells = ComputeFontCells(size);

    for (size_t i = 0; i < kOverlayItemCount; ++i) {
        const OverlayItemRow& row = kOverlayItems[i];
        ItemSettings& item = s.items[i];
        item.shown = v[row.shown.index] != 0.0;
        item.at = ItemAnchor(OverlayItem(i), sourceWidth, sourceHeight, size, v[row.x.index], v[row.y.index]);
        item.textColour = colourFrom(v, row.colour);
    }
    s.fractionDivisor = fractionDivisor(v[kParamShowMs] != 0.0, frameRate);
    return s;
}

bool readsClock(const OverlaySettings& s) {
    for (size_t i = 0; i < kOverlayItemCount; ++i)
        if (kOverlayItems[i].usesClock && s.items[i].shown) return true;
    return false;
}

FrameTiming makeFrameTiming(int32_t frameNumber, const HostTime& currentTime, double offsetSeconds) {
    double millis = double(currentTime.frameTime()) + offsetSeconds * 1000.0;
    return FrameTiming{frameNumber, truncBounded(millis, INT32_MIN, INT32_MAX)};
}
