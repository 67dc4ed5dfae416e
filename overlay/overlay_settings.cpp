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
int32_t itemWidthConstant(OverlayItem item) {
    switch (item) {
        case OverlayItem::CurrentTime: return 119;
        case OverlayItem::FrameNumber: return 84;
        case OverlayItem::TimeCode: return 77;
    }
    return 0;
}

uint32_t colourFrom(const OverlayParamValues& v, int red, int green, int blue) {
    uint32_t r = uint32_t(truncBounded(v[red], 0, 255));
    uint32_t g = uint32_t(truncBounded(v[green], 0, 255));
    uint32_t b = uint32_t(truncBounded(v[blue], 0, 255));
    return (r << 16) | (g << 8) | b;
}
}  // namespace

ItemPosition ItemAnchor(OverlayItem item, int32_t w, int32_t h, int32_t s, double x, double y) {
    double ax = x * w / 800.0 + w / 2.0 - double(s) * itemWidthConstant(item) / 200.0;
    double ay = y * h / 800.0 + h / 2.0 - double(s) * 9 / 200.0;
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
    s.showFrameNumber = v[kParamShowFrameNumber] != 0.0;
    s.showCurrentTime = v[kParamShowCurrentTime] != 0.0;
    s.showTimeCode = v[kParamShowTimeCode] != 0.0;
    s.withBackground = v[kParamWithBackground] != 0.0;
    s.dateStyle = truncBounded(v[kParamDateStyle], INT16_MIN, INT16_MAX);
    s.textColour = colourFrom(v, kParamTextRed, kParamTextGreen, kParamTextBlue);
    s.backgroundColour = colourFrom(v, kParamBackgroundRed, kParamBackgroundGreen, kParamBackgroundBlue);

    int32_t size = truncBounded(v[kParamDigitSize], 0, kMaxDigitSize);
    if (outputWidth > 400) size = std::min(2 * size, kMaxDigitSize);
    s.digitSize = size;
    s.cells = ComputeFontCells(size);

    s.currentTimeAt = ItemAnchor(OverlayItem::CurrentTime, sourceWidth, sourceHeight, size,
                                 v[kParamCurrentTimeX], v[kParamCurrentTimeY]);
    s.frameNumberAt = ItemAnchor(OverlayItem::FrameNumber, sourceWidth, sourceHeight, size,
                                 v[kParamFrameNumberX], v[kParamFrameNumberY]);
    s.timeCodeAt = ItemAnchor(OverlayItem::TimeCode, sourceWidth, sourceHeight, size, v[kParamTimeCodeX],
                              v[kParamTimeCodeY]);
    s.fractionDivisor = fractionDivisor(v[kParamShowMs] != 0.0, frameRate);
    return s;
}

FrameTiming makeFrameTiming(int32_t frameNumber, const HostTime& currentTime, double offsetSeconds) {
    double millis = double(currentTime.frameTime()) + offsetSeconds * 1000.0;
    return FrameTiming{frameNumber, truncBounded(millis, INT32_MIN, INT32_MAX)};
}
