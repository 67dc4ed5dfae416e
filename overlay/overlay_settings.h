#pragma once
// One frame's settings of the overlay, built afresh from the parameter values in every frame, and
// the frame's timing. Values from the host are bounded here, so nothing downstream overflows.
#include <array>
#include <cstdint>

#include "foundation/host_time.h"
#include "overlay/font.h"
#include "overlay/overlay_items.h"
#include "overlay/overlay_params.h"

struct ItemPosition {
    int32_t x = 0;  // column of cell 0, from the left edge
    int32_t y = 0;  // line of cell 0, from the bottom edge
};

// One item in this frame.
struct ItemSettings {
    bool shown = false;  // its switch
    ItemPosition at;
    uint32_t textColour = 0;  // 0x00RRGGBB
};

struct OverlaySettings {
    std::array<ItemSettings, kOverlayItemCount> items;  // by row of kOverlayItems
    bool withBackground = false;
    int32_t dateStyle = 0;          // 16-bit range
    uint32_t backgroundColour = 0;  // 0x00RRGGBB
    int32_t digitSize = 0;          // hundredths of a pixel per cell, 0 ... kMaxDigitSize
    FontCells cells;
    int32_t fractionDivisor = 0;  // 0 when the frame rate gives none: the fraction then shows 00

    const ItemSettings& item(OverlayItem i) const { return items[size_t(i)]; }
    ItemSettings& item(OverlayItem i) { return items[size_t(i)]; }
};

struct FrameTiming {
    int32_t frameNumber = 0;
    int32_t clipMillis = 0;  // clip time in milliseconds, time offset included
};

inline constexpr int32_t kMaxDigitSize = 32767;
// On an output image wider than this the digit size is doubled.
inline constexpr int32_t kDigitSizeDoublingWidth = 400;
inline constexpr int32_t kMaxAnchor = 1 << 24;  // anchors are bounded to +-this; beyond it nothing is visible

// The anchor (cell 0) of an item: x = X*W/800 + W/2 - s*K/200 with K = 7 * the item's width in
// cells, y = Y*H/800 + H/2 - s*9/200, in double precision, truncated toward zero; W and H are the
// source image's size, s the digit size. The item's middle lies at the picture's middle when X and
// Y are 0 (overlay_settings.cpp says where the numbers come from).
ItemPosition ItemAnchor(OverlayItem item, int32_t sourceWidth, int32_t sourceHeight, int32_t digitSize, double x,
                        double y);

// 1000 / frame rate truncated, or 10 with "Show ms"; 0 when the rate gives no usable divisor
// (0, negative, not finite, or a divisor outside 1 ... 32767).
int32_t fractionDivisor(bool showMs, double frameRate);

OverlaySettings makeOverlaySettings(const OverlayParamValues& values, int32_t outputWidth, int32_t sourceWidth,
                                    int32_t sourceHeight, double frameRate);

// Whether a shown item needs the computer's date and time in this frame.
bool readsClock(const OverlaySettings& settings);

// Clip time: the current time as a frame time in milliseconds plus the offset in seconds, truncated.
FrameTiming makeFrameTiming(int32_t frameNumber, const HostTime& currentTime, double offsetSeconds);

// A host double truncated toward zero and bounded to [lo, hi]; NaN gives 0 (bounded).
int32_t truncBounded(double value, int32_t lo, int32_t hi);
